#include "engine/prompt_keyword.hpp"

#include "doc/text_util.hpp"
#include "engine/cmdline.hpp"

namespace engine {

namespace {

bool is_key(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string lower(std::string_view s) { return doc::ascii_lower(s); }

// The Greek-layout reading with every final sigma read as sigma, else the reading as typed.
std::optional<std::string> greek_mapping(std::string_view text) {
  if (auto m = greek_layout_to_latin(final_sigma_as_sigma(text))) return m;
  return greek_layout_to_latin(text);
}

std::optional<std::string> ordinary_match(const std::vector<std::string>& keywords, std::string_view text) {
  const std::string t = lower(text);
  for (const auto& k : keywords) {
    const KeywordForms f = keyword_forms(k);
    if (f.full == t || f.keys == t) return k;
  }
  for (const auto& k : keywords) {
    const KeywordForms f = keyword_forms(k);
    if (t.size() >= f.required && f.full.starts_with(t)) return k;
  }
  return std::nullopt;
}

}  // namespace

KeywordForms keyword_forms(std::string_view keyword) {
  KeywordForms f;
  f.full = lower(keyword);
  std::size_t last = 0;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    if (!is_key(keyword[i])) continue;
    f.keys += static_cast<char>(keyword[i] >= 'A' && keyword[i] <= 'Z' ? keyword[i] - 'A' + 'a' : keyword[i]);
    last = i + 1;
  }
  if (f.keys.empty()) {
    if (!keyword.empty()) f.keys = lower(keyword.substr(0, 1));
    f.required = 1;
  } else {
    f.required = last;
  }
  return f;
}

std::optional<std::string> match_prompt_keyword(const std::vector<std::string>& keywords, std::string_view text) {
  const std::string_view t = doc::trim(text);
  if (t.empty()) return std::nullopt;
  if (auto mapped = greek_mapping(t)) {
    for (const auto& k : keywords)
      if (auto km = greek_mapping(k); km && *km == *mapped) return k;
    for (const auto& k : keywords)
      if (auto km = greek_mapping(k); km && km->starts_with(*mapped)) return k;
    if (auto as_typed = greek_layout_to_latin(t)) return ordinary_match(keywords, *as_typed);
    return ordinary_match(keywords, *mapped);
  }
  return ordinary_match(keywords, t);
}

}  // namespace engine
