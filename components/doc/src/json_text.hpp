#pragma once
// JSON text parsed with its duplicate keys noted: a parsed value keeps only one member per key, so
// a reader that must refuse a key given twice has to see it while the text is read.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace doc::json_text {

struct Parsed {
  nlohmann::json root;
  std::optional<std::string> duplicate_key;  // the first key given twice in one object
};

// The parsed value, or the JSON reader's own message for bad syntax (it names the position).
std::expected<Parsed, std::string> parse(std::string_view text);

}  // namespace doc::json_text
