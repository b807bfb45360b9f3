#include <array>

#include <nlohmann/json.hpp>

#include "subcommands.hpp"

namespace cli {

namespace {

using json = nlohmann::ordered_json;

constexpr std::size_t kMaxHarvestDepth = 16;

// Collects the handles of existing entities from the texts of `v` that stand under a handle key
// (`under_handle_key`), walking arrays and objects; keys in byte order, as the engine's JSON values keep them.
void harvest(const json& v, std::size_t depth, bool under_handle_key, const engine::Session& s,
             std::vector<doc::Handle>& out) {
  if (depth > kMaxHarvestDepth) return;
  if (v.is_string()) {
    if (!under_handle_key) return;
    auto h = doc::Handle::parse_hex(v.get_ref<const std::string&>());
    const engine::OpenDocument* d = s.current();
    if (h && d && d->drawing->entity(*h)) out.push_back(*h);
  } else if (v.is_array()) {
    for (const auto& e : v) harvest(e, depth + 1, under_handle_key, s, out);
  } else if (v.is_object()) {
    const nlohmann::json sorted(v);
    for (const auto& [k, e] : sorted.items()) harvest(json(e), depth + 1, is_handle_key(k), s, out);
  }
}

}  // namespace

bool is_handle_key(std::string_view key) {
  static constexpr std::array<std::string_view, 18> kKeys = {
      "arc",      "clip",    "refs",    "line",    "parts",    "handle",   "insert",   "source",    "blocks",
      "handles",  "members", "objects", "matches", "viewport", "boundary", "entities", "viewports", "selection"};
  for (auto k : kKeys)
    if (k == key) return true;
  return false;
}

std::optional<json> substitute_last(const json& params, const std::optional<doc::Handle>& last) {
  if (params.is_string()) {
    if (params.get_ref<const std::string&>() != "{last}") return params;
    if (!last) return std::nullopt;
    return json(last->to_hex());
  }
  if (params.is_array()) {
    json out = json::array();
    for (const auto& e : params) {
      auto s = substitute_last(e, last);
      if (!s) return std::nullopt;
      out.push_back(std::move(*s));
    }
    return out;
  }
  if (params.is_object()) {
    json out = json::object();
    for (const auto& [k, e] : params.items()) {
      auto s = substitute_last(e, last);
      if (!s) return std::nullopt;
      out[k] = std::move(*s);
    }
    return out;
  }
  return params;
}

std::vector<doc::Handle> harvest_result(const json& result, const engine::Session& session) {
  std::vector<doc::Handle> out;
  if (result.is_object()) {
    harvest(result, 0, false, session, out);
  } else if (result.is_array()) {
    bool all_strings = true;
    for (const auto& e : result) all_strings = all_strings && e.is_string();
    harvest(result, 0, all_strings, session, out);
  } else if (result.is_string()) {
    harvest(result, 0, true, session, out);
  }
  return out;
}

}  // namespace cli
