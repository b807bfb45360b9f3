#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace doc {

// The 64-bit handle of an entity or object; 0 is never allocated.
struct Handle {
  std::uint64_t value = 0;

  constexpr Handle() = default;
  constexpr explicit Handle(std::uint64_t v) : value(v) {}
  friend constexpr auto operator<=>(const Handle&, const Handle&) = default;

  // Trimmed hexadecimal text, leading zeros allowed, no sign or prefix, at most 64 bits.
  static std::optional<Handle> parse_hex(std::string_view text);
  // Upper-case hexadecimal without leading zeros.
  std::string to_hex() const;
  // "Handle(<decimal>)".
  std::string debug() const;
};

}  // namespace doc

template <>
struct std::hash<doc::Handle> {
  std::size_t operator()(doc::Handle h) const noexcept { return std::hash<std::uint64_t>{}(h.value); }
};
