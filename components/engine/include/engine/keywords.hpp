#pragma once
// Which option keyword a typed answer selects. A keyword shows its abbreviation in capitals
// ("SIngle": "si" selects it, and so does any prefix of "single" at least as long as "si").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct KeywordOption {
  std::string name;      // ASCII letters lower-cased
  std::string key;       // its capitals and digits lower-cased; else its first character lower-cased
  std::string written;   // as written
};
KeywordOption parse_keyword_option(std::string_view keyword);

// The keyword as written that the (lower-cased) text selects, or none: an exact name or key first,
// over every keyword, then a long enough prefix of a name.
std::optional<std::string> match_keyword_option(const std::vector<std::string>& keywords, std::string_view text);

}  // namespace engine
