#include "engine/cmd/props/builder.hpp"

#include <array>
#include <cmath>
#include <unordered_set>

#include "doc/color.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/inquiry.hpp"
#include "engine/cmd/props/kind_groups.hpp"

namespace engine::props {

namespace {

struct GeneralRow {
  const char* key;
  const char* label;
  PropertyKind kind;
  nlohmann::json (*value)(const doc::Entity&);
};

const std::array<GeneralRow, 6> kGeneral = {{
    {"color", "Color", PropertyKind::Color,
     [](const doc::Entity& e) { return nlohmann::json(doc::color_display_name(e.common.color)); }},
    {"layer", "Layer", PropertyKind::Layer, [](const doc::Entity& e) { return nlohmann::json(e.common.layer); }},
    {"linetype", "Linetype", PropertyKind::Linetype,
     [](const doc::Entity& e) { return nlohmann::json(e.common.linetype); }},
    {"ltscale", "Linetype scale", PropertyKind::Number,
     [](const doc::Entity& e) {
       return std::isfinite(e.common.ltscale) ? nlohmann::json(e.common.ltscale) : nlohmann::json();
     }},
    {"lineweight", "Lineweight", PropertyKind::Lineweight,
     [](const doc::Entity& e) { return nlohmann::json(e.common.lineweight.label()); }},
    {"transparency", "Transparency", PropertyKind::Transparency,
     [](const doc::Entity& e) { return transparency_value(e.common.transparency); }},
}};

bool annotative_value(const doc::Entity& e) {
  const bool kind = std::holds_alternative<doc::Text>(e.kind) || std::holds_alternative<doc::MText>(e.kind) ||
                    std::holds_alternative<doc::Insert>(e.kind) || std::holds_alternative<doc::Dimension>(e.kind) ||
                    std::holds_alternative<doc::MLeader>(e.kind) || std::holds_alternative<doc::Hatch>(e.kind);
  return kind && !e.common.anno_scales.empty();
}

template <class T>
bool all_of_kind(std::span<const doc::EntityPtr> es) {
  for (const auto& e : es)
    if (!std::holds_alternative<T>(e->kind)) return false;
  return true;
}

}  // namespace

std::string_view type_name(const doc::EntityKind& kind) { return cmd::entity_kind_display_name(kind); }

nlohmann::json transparency_value(const doc::Transparency& t) {
  switch (t.kind) {
    case doc::Transparency::Kind::ByLayer:
      return "ByLayer";
    case doc::Transparency::Kind::ByBlock:
      return "ByBlock";
    case doc::Transparency::Kind::Percent:
      break;
  }
  return t.percent;
}

std::pair<std::string, std::string> split_at_placeholder(std::string_view post) {
  const auto at = post.find("<>");
  if (at == std::string_view::npos) return {std::string(), std::string(post)};
  return {std::string(post.substr(0, at)), std::string(post.substr(at + 2))};
}

void fill_row(PropertyRow& row, const DisplayUnits& units, std::span<const nlohmann::json> values) {
  row.varies = false;
  row.value = nullptr;
  for (std::size_t i = 1; i < values.size(); ++i)
    if (!property_values_equal(values[0], values[i])) {
      row.varies = true;
      row.display = std::string(kVaries);
      return;
    }
  if (!values.empty()) row.value = values[0];
  row.display = display_property_value(units, row.kind, row.value, row.options);
}

PropertyRow row_from_values(const DisplayUnits& units, std::string_view key, std::string_view label,
                            PropertyKind kind, std::span<const nlohmann::json> values) {
  PropertyRow row;
  row.key = key;
  row.label = label;
  row.kind = kind;
  fill_row(row, units, values);
  return row;
}

PropertyRow annotative_row(std::span<const doc::EntityPtr> entities) {
  PropertyRow row;
  row.key = "annotative";
  row.label = "Annotative";
  row.kind = PropertyKind::Bool;
  row.quick = true;
  std::vector<nlohmann::json> values;
  values.reserve(entities.size());
  for (const auto& e : entities) values.emplace_back(annotative_value(*e));
  fill_row(row, DisplayUnits{}, values);
  return row;
}

PropertySheet build_property_sheet(const doc::Drawing& drawing, std::span<const doc::Handle> handles,
                                   std::optional<std::string_view> filter) {
  PropertySheet sheet;
  std::vector<doc::EntityPtr> resolved;
  std::unordered_set<doc::Handle> seen;
  for (const doc::Handle h : handles) {
    if (!seen.insert(h).second) continue;
    if (doc::EntityPtr e = drawing.entity(h)) resolved.push_back(std::move(e));
  }
  for (const auto& e : resolved) {
    const std::string_view name = type_name(e->kind);
    auto it = std::find_if(sheet.types.begin(), sheet.types.end(), [&](const TypeCount& t) { return t.type == name; });
    if (it != sheet.types.end()) ++it->count;
    else sheet.types.push_back({std::string(name), 1});
  }
  if (filter) {
    const std::string_view f = doc::trim(*filter);
    for (const auto& t : sheet.types)
      if (doc::iequals(t.type, f)) {
        sheet.filter = t.type;
        break;
      }
  }
  std::vector<doc::EntityPtr> kept;
  for (auto& e : resolved)
    if (!sheet.filter || type_name(e->kind) == *sheet.filter) kept.push_back(e);
  sheet.count = kept.size();
  if (kept.empty()) return sheet;
  const DisplayUnits units = DisplayUnits::of(drawing);

  PropertyGroup general{"General", {}};
  std::vector<nlohmann::json> values;
  for (const auto& g : kGeneral) {
    values.clear();
    for (const auto& e : kept) values.push_back(g.value(*e));
    PropertyRow row = row_from_values(units, g.key, g.label, g.kind, values);
    row.quick = std::string_view(g.key) == "layer";
    general.rows.push_back(std::move(row));
  }
  sheet.groups.push_back(std::move(general));

  std::vector<PropertyGroup> more;
  if (all_of_kind<doc::Text>(kept)) more = text_groups(units, kept);
  else if (all_of_kind<doc::MText>(kept)) more = mtext_groups(units, kept);
  else if (all_of_kind<doc::Dimension>(kept)) more = dimension_groups(units, kept);
  for (auto& g : more) sheet.groups.push_back(std::move(g));
  return sheet;
}

}  // namespace engine::props
