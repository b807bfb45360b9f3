#include "fonts/settings.hpp"

#include <cstddef>
#include <mutex>

#include "blanks.hpp"

namespace fonts {

namespace {

constexpr std::size_t kMaxChars = 255;
constexpr std::size_t kMaxFallbackNames = 16;

struct FontSettings {
  std::string font_alt;
  std::vector<std::string> font_fallback;
};

// Readers copy under the lock; a setter replaces a whole field at once.
std::mutex& settings_lock() {
  static std::mutex m;
  return m;
}

FontSettings& settings() {
  static FontSettings s;
  return s;
}

// The first `n` characters of UTF-8 text (continuation bytes stay with their character).
std::string first_chars(std::string_view s, std::size_t n) {
  std::size_t chars = 0, i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (chars == n) break;
    ++chars;
  }
  return std::string(s.substr(0, i));
}

}  // namespace

void set_font_alt(std::string_view value) {
  const std::string_view t = trim_blanks(value);
  std::string v = t == "." ? std::string() : first_chars(t, kMaxChars);
  std::lock_guard g(settings_lock());
  settings().font_alt = std::move(v);
}

std::string font_alt() {
  std::lock_guard g(settings_lock());
  return settings().font_alt;
}

void set_font_fallback(std::string_view value) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= value.size() && names.size() < kMaxFallbackNames) {
    const std::size_t end = value.find_first_of(",;", start);
    const std::string_view piece = trim_blanks(value.substr(start, end == std::string_view::npos ? end : end - start));
    if (!piece.empty() && piece != ".") names.push_back(first_chars(piece, kMaxChars));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::lock_guard g(settings_lock());
  settings().font_fallback = std::move(names);
}

std::vector<std::string> font_fallback_names() {
  std::lock_guard g(settings_lock());
  return settings().font_fallback;
}

std::string font_fallback() {
  std::string out;
  for (const auto& name : font_fallback_names()) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

}  // namespace fonts
