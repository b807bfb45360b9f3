#include "json_text.hpp"

#include <set>
#include <vector>

namespace doc::json_text {

namespace {

using nlohmann::json;

// Notes the first key given twice in one object while the text is parsed; the parsed value keeps one.
struct DuplicateKeys {
  std::vector<std::set<std::string>> open;
  std::optional<std::string> first;

  bool operator()(int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start: open.emplace_back(); break;
      case json::parse_event_t::object_end:
        if (!open.empty()) open.pop_back();
        break;
      case json::parse_event_t::key:
        if (!open.empty() && !open.back().insert(parsed.get<std::string>()).second && !first) {
          first = parsed.get<std::string>();
        }
        break;
      default: break;
    }
    return true;
  }
};

}  // namespace

std::expected<Parsed, std::string> parse(std::string_view text) {
  DuplicateKeys dups;
  Parsed out;
  try {
    out.root = json::parse(text.begin(), text.end(), std::ref(dups));
  } catch (const json::exception& e) {
    // Syntax errors and numbers too large for a double.
    return std::unexpected(std::string(e.what()));
  }
  out.duplicate_key = std::move(dups.first);
  return out;
}

}  // namespace doc::json_text
