#include "engine/cmd/props/sheet.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

namespace engine::props {

namespace {

std::string twelve_digits(const nlohmann::json& n) {
  double v = n.get<double>();
  if (std::fabs(v) < 1e-12) v = 0.0;
  return fmt::format("{:.11e}", v);
}

}  // namespace

std::string_view kind_text(PropertyKind kind) {
  static constexpr std::array<std::string_view, 15> kTexts = {
      "text", "contents", "number",   "distance",   "angle",        "direction", "bool",    "choice",
      "color", "layer",   "linetype", "lineweight", "transparency", "textStyle", "dimStyle"};
  return kTexts[static_cast<std::size_t>(kind)];
}

bool property_values_equal(const nlohmann::json& a, const nlohmann::json& b) {
  if (a.is_number() && b.is_number()) return twelve_digits(a) == twelve_digits(b);
  return a == b;
}

nlohmann::ordered_json to_json(const PropertyRow& row) {
  nlohmann::ordered_json j;
  j["key"] = row.key;
  j["label"] = row.label;
  j["kind"] = kind_text(row.kind);
  j["value"] = row.value;
  j["varies"] = row.varies;
  j["display"] = row.display;
  j["editable"] = row.editable;
  if (row.note) j["note"] = *row.note;
  if (row.overridden) j["overridden"] = true;
  if (!row.options.empty()) {
    auto& opts = j["options"] = nlohmann::ordered_json::array();
    for (const auto& o : row.options) opts.push_back({{"value", o.value}, {"label", o.label}});
  }
  if (row.quick) j["quick"] = true;
  return j;
}

nlohmann::ordered_json to_json(const PropertySheet& sheet) {
  nlohmann::ordered_json j;
  auto& types = j["types"] = nlohmann::ordered_json::array();
  for (const auto& t : sheet.types) types.push_back({{"type", t.type}, {"count", t.count}});
  if (sheet.filter) j["filter"] = *sheet.filter;
  j["count"] = sheet.count;
  auto& groups = j["groups"] = nlohmann::ordered_json::array();
  for (const auto& g : sheet.groups) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const auto& r : g.rows) rows.push_back(to_json(r));
    groups.push_back({{"name", g.name}, {"rows", std::move(rows)}});
  }
  return j;
}

}  // namespace engine::props
