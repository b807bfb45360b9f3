#include "settings_file.hpp"

#include <set>
#include <vector>

namespace doc::settings_file {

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

std::expected<Read, std::string> read(std::string_view bytes, std::size_t max_bytes, std::string_view marker,
                                      std::string_view what) {
  const std::string kind(what);
  if (bytes.size() > max_bytes) return std::unexpected("the " + kind + " file is too large");
  DuplicateKeys dups;
  Read out;
  try {
    out.root = json::parse(bytes.begin(), bytes.end(), std::ref(dups));
  } catch (const json::exception& e) {
    // Syntax errors and numbers too large for a double; the reader's own message names the position.
    return std::unexpected("not a Vellmore " + kind + ": " + e.what());
  }
  const json& root = out.root;
  const auto m = root.is_object() ? root.find(std::string(marker)) : root.end();
  const bool usable = root.is_object() && m != root.end() &&
                      (m->is_number_unsigned() || (m->is_number_integer() && m->get<std::int64_t>() >= 0));
  if (!usable) return std::unexpected("not a Vellmore " + kind + " (no `" + std::string(marker) + "`)");
  const std::uint64_t version = m->get<std::uint64_t>();
  if (version != 1) {
    return std::unexpected(kind + " format version " + std::to_string(version) + " is newer than this Vellmore reads");
  }
  out.duplicate_key = dups.first;
  return out;
}

std::string write(nlohmann::json object, std::string_view marker) {
  object[std::string(marker)] = 1;
  return object.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace doc::settings_file
