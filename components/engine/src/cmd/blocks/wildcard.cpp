#include "engine/cmd/blocks/wildcard.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace doc {
// Full Unicode lower-casing of UTF-8 text, kept by the drawing model.
std::string unicode_lower(std::string_view s);
}  // namespace doc

namespace engine::blocks {

namespace {

// The first `cap` code points of the text, as UTF-8 byte-sequence boundaries cut there.
std::string_view first_chars(std::string_view s, std::size_t cap) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (n == cap) return s.substr(0, i);
      ++n;
    }
  }
  return s;
}

std::vector<char32_t> code_points(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < len && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view text) {
  const auto p = code_points(doc::unicode_lower(first_chars(pattern, 1024)));
  const auto t = code_points(doc::unicode_lower(first_chars(text, 4096)));
  std::size_t pi = 0, ti = 0;
  std::optional<std::pair<std::size_t, std::size_t>> star;
  while (ti < t.size()) {
    if (pi < p.size() && ((p[pi] == U'#' && t[ti] >= U'0' && t[ti] <= U'9') || p[pi] == U'?' ||
                          (p[pi] != U'*' && p[pi] != U'#' && p[pi] == t[ti]))) {
      ++pi;
      ++ti;
    } else if (pi < p.size() && p[pi] == U'*') {
      star = {pi, ti};
      ++pi;
    } else if (star) {
      ti = ++star->second;
      pi = star->first + 1;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}

}  // namespace engine::blocks
