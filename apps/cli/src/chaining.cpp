#include <array>

#include <nlohmann/json.hpp>

#include "subcommands.hpp"

namespace cli {

namespace {

using json = nlohmann::ordered_json;

constexpr std::size_t kMaxHarvestDepth = 16;

void harvest_handle_values(const json& v, std::size_t depth, const engine::Session& s, std::vector<doc::Handle>& out);

void harvest_handles(const json& v, std::size_t depth, const engine::Session& s, std::vector<doc::Handle>& out) {
  if (depth > kMaxHarvestDepth) return;
  if (v.is_array()) {
    for (const auto& e : v) harvest_handles(e, depth + 1, s, out);
  } else if (v.is_object()) {
    // Keys in byte order, as the engine's JSON values keep them.
    const nlohmann::json sorted(v);
    for (const auto& [k, e] : sorted.items()) {
      const json value(e);
      if (is_handle_key(k)) {
        harvest_handle_values(value, depth + 1, s, out);
      } else {
        harvest_handles(value, depth + 1, s, out);
      }
    }
  }
}

void harvest_handle_values(const json& v, std::size_t depth, const engine::Session& s, std::vector<doc::Handle>& out) {
  if (depth > kMaxHarvestDepth) return;
  if (v.is_string()) {
    auto h = doc::Handle::parse_hex(v.get_ref<const std::string&>());
    const engine::OpenDocument* d = s.current();
    if (h && d && d->drawing->entity(*h)) out.push_back(*h);
  } else if (v.is_array()) {
    for (const auto& e : v) harvest_handle_values(e, depth + 1, s, out);
  } else if (v.is_object()) {
    const nlohmann::json sorted(v);
    for (const auto& [k, e] : sorted.items()) {
      const json value(e);
      if (is_handle_key(k)) {
        harvest_handle_values(value, depth + 1, s, out);
      } else {
        harvest_handles(value, depth + 1, s, out);
      }
    }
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
    harvest_handles(result, 0, session, out);
  } else if (result.is_array()) {
    bool all_strings = true;
    for (const auto& e : result) all_strings = all_strings && e.is_string();
    if (all_strings) {
      harvest_handle_values(result, 0, session, out);
    } else {
      harvest_handles(result, 0, session, out);
    }
  } else if (result.is_string()) {
    harvest_handle_values(result, 0, session, out);
  }
  return out;
}

}  // namespace cli
