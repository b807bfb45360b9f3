#include "fonts/alternates.hpp"

#include <mutex>
#include <vector>

namespace fonts {

namespace {

std::mutex g_mutex;
std::string g_alt;
std::vector<std::string> g_fallback;

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The first `count` characters (not bytes) of UTF-8 text.
std::string_view first_chars(std::string_view s, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (chars++ == count) return s.substr(0, i);
  }
  return s;
}

}  // namespace

std::string font_alt() {
  std::lock_guard lock(g_mutex);
  return g_alt;
}

void set_font_alt(std::string_view name) {
  const std::string_view t = trim(name);
  std::lock_guard lock(g_mutex);
  g_alt = t == "." ? std::string() : std::string(first_chars(t, 255));
}

std::string font_fallback() {
  std::lock_guard lock(g_mutex);
  std::string out;
  for (const auto& n : g_fallback) out += (out.empty() ? "" : ", ") + n;
  return out;
}

void set_font_fallback(std::string_view names) {
  std::vector<std::string> list;
  std::size_t start = 0;
  while (start <= names.size()) {
    std::size_t end = names.find_first_of(",;", start);
    if (end == std::string_view::npos) end = names.size();
    if (const auto n = trim(names.substr(start, end - start)); !n.empty()) list.emplace_back(n);
    start = end + 1;
  }
  std::lock_guard lock(g_mutex);
  g_fallback = std::move(list);
}

}  // namespace fonts
