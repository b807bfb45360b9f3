#include "io/char_code.hpp"

#include "quill_dxf/utf8.hpp"

namespace io {

std::optional<std::string> char_text(std::int64_t c) {
  if (c < 32 || c > 0x10FFFF || (c >= 127 && c <= 159) || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  std::string s;
  quill_dxf::utf8::append(s, static_cast<char32_t>(c));
  return s;
}

std::uint32_t first_code_point(std::string_view s) {
  if (s.empty()) return 0;
  std::size_t i = 0;
  return static_cast<std::uint32_t>(quill_dxf::utf8::next(s, i));
}

}  // namespace io
