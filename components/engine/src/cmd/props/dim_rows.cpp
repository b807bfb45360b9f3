// The Misc group and the dimension style field groups of a sheet of dimensions.
#include <array>
#include <cmath>

#include "doc/dim_style.hpp"
#include "doc/drawing.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/props/builder.hpp"
#include "engine/cmd/props/kind_groups.hpp"
#include "engine/units.hpp"

namespace engine::props {

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr std::array<std::string_view, 6> kGroups = {"Lines & Arrows", "Text",           "Fit",
                                                     "Primary Units",  "Alternate Units", "Tolerances"};

struct Resolved {
  doc::DimStyle style;
  nlohmann::json values;
  std::optional<std::pair<std::string, double>> fixed_height;
};

nlohmann::json number(double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(); }

PropertyKind kind_of(DimFieldType t) {
  switch (t) {
    case DimFieldType::Distance: return PropertyKind::Distance;
    case DimFieldType::Number: return PropertyKind::Number;
    case DimFieldType::Angle: return PropertyKind::Angle;
    case DimFieldType::OnOff: return PropertyKind::Bool;
    case DimFieldType::Color: return PropertyKind::Color;
    case DimFieldType::TextStyle: return PropertyKind::TextStyle;
    case DimFieldType::Linetype: return PropertyKind::Linetype;
    default: return PropertyKind::Choice;
  }
}

bool overrides_field(const doc::Dimension& d, std::string_view key) {
  for (const auto& [name, v] : d.overrides)
    if (doc::dimstyle::field_key(name) == key) return true;
  return false;
}

Resolved resolve(const doc::Drawing& drawing, const doc::Dimension& d) {
  Resolved r;
  const doc::DimStyle* named = drawing.dim_style(d.style);
  r.style = (named ? *named : doc::DimStyle::standard()).with_overrides(d.overrides);
  r.values = doc::dim_style_to_json(r.style);
  if (const doc::TextStyle* ts = drawing.text_style(r.style.text_style); ts && std::isfinite(ts->height) && ts->height > 0)
    r.fixed_height = std::pair{ts->name, ts->height};
  return r;
}

void text_height_rule(PropertyRow& row, const DisplayUnits& u, const std::vector<Resolved>& rs) {
  const auto fixed = std::count_if(rs.begin(), rs.end(), [](const Resolved& r) { return r.fixed_height.has_value(); });
  if (fixed == 0) return;
  const bool same = std::all_of(rs.begin(), rs.end(), [&](const Resolved& r) { return r.fixed_height == rs[0].fixed_height; });
  if (static_cast<std::size_t>(fixed) == rs.size() && same) {
    row.value = rs[0].fixed_height->second;
    row.varies = false;
    row.display = units::format_distance(rs[0].fixed_height->second, u.lunits, u.luprec);
    row.editable = false;
    row.note = "Set by text style \"" + rs[0].fixed_height->first +
               "\", which has a fixed height. Give the style a height of 0 to use the dimension text height.";
    return;
  }
  auto effective = [](const Resolved& r) { return r.fixed_height ? r.fixed_height->second : r.style.text_height; };
  const double first = effective(rs[0]);
  const bool equal = std::all_of(rs.begin(), rs.end(), [&](const Resolved& r) { return effective(r) == first; });
  row.varies = !equal;
  row.value = equal ? nlohmann::json(first) : nlohmann::json();
  row.display = equal ? units::format_distance(first, u.lunits, u.luprec) : std::string(kVaries);
  row.editable = static_cast<std::size_t>(fixed) < rs.size();
  row.note = "Some of these dimensions take their text height from a fixed-height text style.";
}

}  // namespace

std::vector<PropertyGroup> dimension_groups(const DisplayUnits& u, std::span<const doc::EntityPtr> entities) {
  std::vector<const doc::Dimension*> dims;
  for (const auto& e : entities) dims.push_back(&std::get<doc::Dimension>(e->kind));
  static const doc::Drawing empty = doc::Drawing::new_();
  const doc::Drawing& drawing = u.drawing ? *u.drawing : empty;
  std::vector<Resolved> rs;
  for (const auto* d : dims) rs.push_back(resolve(drawing, *d));
  std::vector<nlohmann::json> values;
  auto each = [&](auto f) {
    values.clear();
    for (std::size_t i = 0; i < dims.size(); ++i) values.push_back(f(*dims[i], rs[i]));
    return std::span<const nlohmann::json>(values);
  };

  std::vector<PropertyGroup> out;
  PropertyGroup misc{"Misc", {}};
  PropertyRow style;
  style.key = "dimStyle";
  style.label = "Dim style";
  style.kind = PropertyKind::DimStyle;
  style.quick = true;
  for (const auto& s : drawing.dim_styles) style.options.push_back({s.name, s.name});
  fill_row(style, u, each([](const doc::Dimension& d, const Resolved&) { return nlohmann::json(d.style); }));
  misc.rows.push_back(std::move(style));
  misc.rows.push_back(annotative_row(entities));
  out.push_back(std::move(misc));

  auto affix_rows = [&](std::vector<PropertyRow>& rows, std::string_view field, std::string_view pre_key,
                        std::string_view pre_label, std::string_view suf_key, std::string_view suf_label,
                        std::string_view pre_before, std::string_view suf_before) {
    const bool overridden =
        std::any_of(dims.begin(), dims.end(), [&](const doc::Dimension* d) { return overrides_field(*d, field); });
    auto post = [&](const Resolved& r) { return split_at_placeholder(field == "post" ? r.style.post : r.style.alt_post); };
    PropertyRow pre = row_from_values(u, pre_key, pre_label, PropertyKind::Text,
                                      each([&](const doc::Dimension&, const Resolved& r) { return nlohmann::json(post(r).first); }));
    PropertyRow suf = row_from_values(u, suf_key, suf_label, PropertyKind::Text,
                                      each([&](const doc::Dimension&, const Resolved& r) { return nlohmann::json(post(r).second); }));
    pre.overridden = suf.overridden = overridden;
    auto insert_before = [&](PropertyRow r, std::string_view before) {
      auto it = std::find_if(rows.begin(), rows.end(), [&](const PropertyRow& x) { return x.key == before; });
      rows.insert(before.empty() ? rows.end() : it, std::move(r));
    };
    insert_before(std::move(pre), pre_before);
    insert_before(std::move(suf), suf_before);
  };

  for (const std::string_view g : kGroups) {
    PropertyGroup group{std::string(g), {}};
    for (const auto& f : dim_style_fields()) {
      if (f.group != g || !f.shown) continue;
      PropertyRow r;
      r.key = f.key;
      r.label = f.label;
      r.kind = kind_of(f.type);
      r.options = f.type == DimFieldType::TextStyle ? text_style_options(drawing) : dimension_field_options(f);
      fill_row(r, u, each([&](const doc::Dimension&, const Resolved& x) { return dimension_field_value(f, x.values); }));
      r.overridden = std::any_of(dims.begin(), dims.end(), [&](const doc::Dimension* d) { return overrides_field(*d, f.key); });
      if (f.key == "textHeight") text_height_rule(r, u, rs);
      group.rows.push_back(std::move(r));
    }
    if (g == "Primary Units") affix_rows(group.rows, "post", "prefix", "Dim prefix", "suffix", "Dim suffix", "round", "linearUnit");
    if (g == "Alternate Units") affix_rows(group.rows, "altPost", "altPrefix", "Alt prefix", "altSuffix", "Alt suffix", "", "");
    if (g == "Text") {
      // Without generated display geometry, the stored text position and measurement stand in.
      group.rows.push_back(row_from_values(u, "textPositionX", "Text position X", PropertyKind::Distance,
                                           each([](const doc::Dimension& d, const Resolved&) { return number(d.text_mid.x); })));
      group.rows.push_back(row_from_values(u, "textPositionY", "Text position Y", PropertyKind::Distance,
                                           each([](const doc::Dimension& d, const Resolved&) { return number(d.text_mid.y); })));
      PropertyRow rot = row_from_values(u, "textRotation", "Text rotation", PropertyKind::Angle,
                                        each([](const doc::Dimension& d, const Resolved&) { return number(d.text_rotation * kRadToDeg); }));
      group.rows.push_back(std::move(rot));
      PropertyRow m = row_from_values(u, "measurement", "Measurement", PropertyKind::Number,
                                      each([](const doc::Dimension& d, const Resolved&) {
                                        const bool angular = d.kind.type == doc::DimKind::Type::Angular ||
                                                             d.kind.type == doc::DimKind::Type::Angular3P;
                                        return number(angular ? d.measurement * kRadToDeg : d.measurement);
                                      }));
      m.editable = false;
      m.quick = true;
      group.rows.push_back(std::move(m));
      PropertyRow over = row_from_values(u, "textOverride", "Text override", PropertyKind::Text,
                                         each([](const doc::Dimension& d, const Resolved&) { return nlohmann::json(d.text); }));
      over.quick = true;
      group.rows.push_back(std::move(over));
    }
    out.push_back(std::move(group));
  }
  return out;
}

}  // namespace engine::props
