#pragma once
#include <string>
#include <string_view>

namespace doc {

// The first `n` characters (Unicode scalar values) of UTF-8 text.
inline std::string cut_chars(std::string_view s, std::size_t n) {
  std::size_t count = 0, i = 0;
  while (i < s.size()) {
    if (count == n) return std::string(s.substr(0, i));
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return std::string(s);
}

}  // namespace doc
