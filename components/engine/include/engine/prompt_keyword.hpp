#pragma once
// Which option keyword of a prompt a typed text selects ("LAyer": "la", "lay"... select it).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct KeywordForms {
  std::string full;  // lower-cased
  std::string keys;  // the capitals and digits, lower-cased; else the first character
  std::size_t required = 1;  // bytes up to and including the last capital or digit
};

KeywordForms keyword_forms(std::string_view keyword);

// The keyword as written in the list, or none. Text typed on a Greek keyboard layout is read as the
// Latin keys it was typed on.
std::optional<std::string> match_prompt_keyword(const std::vector<std::string>& keywords, std::string_view text);

}  // namespace engine
