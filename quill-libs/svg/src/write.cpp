#include "svg/write.hpp"

#include <fmt/format.h>

#include <cmath>
#include <iterator>

namespace svg {

void append(std::string& out, SvgNumber n) {
  const double v = std::isfinite(n.value) ? n.value : 0.0;
  // fmt rounds the exact binary value to nearest, ties to even, and keeps the sign of negative zero.
  fmt::format_to(std::back_inserter(out), "{:.{}f}", v, static_cast<int>(n.decimals));
}

std::string to_string(SvgNumber n) {
  std::string out;
  append(out, n);
  return out;
}

void write::escape_attribute_value(std::string& out, std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    if (n == 9 || s.size() - i <= n) {  // not UTF-8: dropped
      ++i;
      continue;
    }
    std::uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      ok = ok && (b & 0xC0) == 0x80;
      cp = cp << 6 | (b & 0x3F);
    }
    if (!ok) {
      ++i;
      continue;
    }
    const std::string_view seq = s.substr(i, n + 1);
    i += n + 1;
    switch (cp) {
      case '\t': out += "&#9;"; continue;
      case '\n': out += "&#10;"; continue;
      case '\r': out += "&#13;"; continue;
      case '"': out += "&quot;"; continue;
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      default: break;
    }
    const bool allowed = (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) || (cp > 0xFFFF && cp <= 0x10FFFF);
    if (allowed) out += seq;
  }
}

void write::attribute(std::string& tag, std::string_view name, std::string_view value) {
  tag += ' ';
  tag += name;
  tag += "=\"";
  escape_attribute_value(tag, value);
  tag += '"';
}

}  // namespace svg
