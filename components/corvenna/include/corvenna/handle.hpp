#pragma once
// 64-bit handles of the drawing-file library: 0 means none or not yet assigned.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvenna {

using Handle = std::uint64_t;

// Upper-case hexadecimal without leading zeros ("1A2"; "0" for 0).
std::string handle_text(Handle h);
// Trimmed text: an optional "+", then 1 to 16 hexadecimal digits of either case; none otherwise.
std::optional<Handle> parse_handle(std::string_view text);

// Old handle to new handle; a reference not in the map keeps its value.
struct HandleRemap {
  std::unordered_map<Handle, Handle> map;
  Handle operator()(Handle h) const {
    auto it = map.find(h);
    return it == map.end() ? h : it->second;
  }
  bool empty() const { return map.empty(); }
};

}  // namespace corvenna
