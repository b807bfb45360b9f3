#include "engine/keywords.hpp"

namespace engine {

namespace {
bool is_upper_or_digit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

KeywordOption parse_keyword_option(std::string_view kw) {
  KeywordOption o;
  o.written = std::string(kw);
  for (const char c : kw) {
    o.name.push_back(lower(c));
    if (is_upper_or_digit(c)) o.key.push_back(lower(c));
  }
  if (o.key.empty() && !kw.empty()) o.key.push_back(lower(kw.front()));
  return o;
}

std::optional<std::string> match_keyword_option(const std::vector<std::string>& keywords, std::string_view t) {
  for (const auto& k : keywords) {
    const auto o = parse_keyword_option(k);
    if (o.name == t || o.key == t) return k;
  }
  for (const auto& k : keywords) {
    const auto o = parse_keyword_option(k);
    std::size_t required = 0;
    for (std::size_t i = 0; i < k.size(); ++i)
      if (is_upper_or_digit(k[i])) required = i + 1;
    if (t.size() >= required && !t.empty() && o.name.starts_with(t)) return k;
  }
  return std::nullopt;
}

}  // namespace engine
