#include "corvenna/handle.hpp"

#include <charconv>

namespace corvenna {

std::string handle_text(Handle h) {
  char buf[17];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, h, 16);
  (void)ec;
  std::string s(buf, p);
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::optional<Handle> parse_handle(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
    t.remove_suffix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.size() > 16) return std::nullopt;
  Handle h = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), h, 16);
  if (ec != std::errc{} || p != t.data() + t.size()) return std::nullopt;
  return h;
}

}  // namespace corvenna
