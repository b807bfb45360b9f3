#include "fonts/font_settings.hpp"

#include <mutex>

namespace fonts {

namespace {

std::mutex g_lock;
std::optional<std::string> g_fontalt;
std::vector<std::string> g_fallback;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r'))) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || (s.back() >= '\t' && s.back() <= '\r'))) s.remove_suffix(1);
  return s;
}

// The first `n` characters of UTF-8 text, never cutting a character in two.
std::string first_chars(std::string_view s, std::size_t n) {
  std::size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return std::string(s.substr(0, i));
}

}  // namespace

void set_fontalt(std::string_view text) {
  const std::string_view t = trim(text);
  std::lock_guard guard(g_lock);
  if (t.empty() || t == ".") {
    g_fontalt.reset();
  } else {
    g_fontalt = first_chars(t, 255);
  }
}

std::optional<std::string> fontalt() {
  std::lock_guard guard(g_lock);
  return g_fontalt;
}

void set_fontfallback(std::string_view text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= text.size() && names.size() < 16) {
    const std::size_t cut = text.find_first_of(",;", start);
    const std::string_view name = trim(text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
    if (!name.empty()) names.emplace_back(name);
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  std::lock_guard guard(g_lock);
  g_fallback = std::move(names);
}

std::vector<std::string> fontfallback() {
  std::lock_guard guard(g_lock);
  return g_fallback;
}

}  // namespace fonts
