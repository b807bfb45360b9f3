#include "io/char_code.hpp"

namespace io {

std::optional<std::string> char_text(std::int64_t c) {
  if (c < 32 || c > 0x10FFFF || (c >= 127 && c <= 159) || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  auto u = static_cast<std::uint32_t>(c);
  std::string s;
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | (u >> 6));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (u >> 18));
    s += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

std::uint32_t first_code_point(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(s[0]);
  auto cont = [&](std::size_t i) -> std::uint32_t {
    return i < s.size() ? static_cast<unsigned char>(s[i]) & 0x3Fu : 0u;
  };
  if (c < 0x80) return c;
  if (c >= 0xF0) return ((c & 0x07u) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
  if (c >= 0xE0) return ((c & 0x0Fu) << 12) | (cont(1) << 6) | cont(2);
  if (c >= 0xC0) return ((c & 0x1Fu) << 6) | cont(1);
  return c;
}

}  // namespace io
