// The Text and Geometry groups of single-line and multiline texts.
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "doc/drawing.hpp"
#include "engine/cmd/props/builder.hpp"
#include "engine/cmd/props/kind_groups.hpp"
#include "engine/cmd/props/text_just.hpp"

namespace engine::props {

namespace {

constexpr double kRadToDeg = 57.29577951308232;

using H = doc::HAlign;
using V = doc::VAlign;

struct Fixed {
  std::string_view value;
  std::string_view label;
};

constexpr std::array<Fixed, 15> kTextJustify = {{
    {"Left", "Left"},         {"Center", "Center"},        {"Right", "Right"},         {"Align", "Align"},
    {"Middle", "Middle"},     {"Fit", "Fit"},              {"TL", "Top left"},         {"TC", "Top center"},
    {"TR", "Top right"},      {"ML", "Middle left"},       {"MC", "Middle center"},    {"MR", "Middle right"},
    {"BL", "Bottom left"},    {"BC", "Bottom center"},     {"BR", "Bottom right"},
}};

constexpr std::array<Fixed, 9> kAttach = {{
    {"TL", "Top left"},    {"TC", "Top center"},    {"TR", "Top right"},
    {"ML", "Middle left"}, {"MC", "Middle center"}, {"MR", "Middle right"},
    {"BL", "Bottom left"}, {"BC", "Bottom center"}, {"BR", "Bottom right"},
}};

constexpr std::array<Fixed, 2> kLineSpacingStyle = {{{"atLeast", "At least"}, {"exactly", "Exactly"}}};

template <std::size_t N>
std::vector<PropertyOption> fixed_options(const std::array<Fixed, N>& table) {
  std::vector<PropertyOption> out;
  for (const auto& f : table) out.push_back({std::string(f.value), std::string(f.label)});
  return out;
}

nlohmann::json number(double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(); }

std::string_view text_justify_value(const doc::Text& t) {
  switch (t.halign) {
    case H::Aligned: return "Align";
    case H::Middle: return "Middle";
    case H::Fit: return "Fit";
    default: break;
  }
  static constexpr std::string_view kGrid[3][4] = {{"Left", "BL", "ML", "TL"},
                                                   {"Center", "BC", "MC", "TC"},
                                                   {"Right", "BR", "MR", "TR"}};
  return kGrid[static_cast<int>(t.halign)][static_cast<int>(t.valign)];
}

// One row over the payloads: `value` reads each one.
template <class T, class F>
PropertyRow row(const DisplayUnits& u, std::span<const T* const> items, std::string_view key, std::string_view label,
                PropertyKind kind, F value, std::vector<PropertyOption> options = {}, bool editable = true,
                bool quick = false) {
  PropertyRow r;
  r.key = key;
  r.label = label;
  r.kind = kind;
  r.options = std::move(options);
  r.editable = editable;
  r.quick = quick;
  std::vector<nlohmann::json> values;
  values.reserve(items.size());
  for (const T* t : items) values.push_back(value(*t));
  fill_row(r, u, values);
  return r;
}

template <class T>
std::vector<const T*> payloads(std::span<const doc::EntityPtr> es) {
  std::vector<const T*> out;
  for (const auto& e : es) out.push_back(&std::get<T>(e->kind));
  return out;
}

}  // namespace

std::vector<PropertyOption> text_style_options(const doc::Drawing& d) {
  std::vector<PropertyOption> out;
  for (const auto& s : d.text_styles) out.push_back({s.name, s.name});
  return out;
}

std::optional<std::vector<geom::Vec3>> aligned_text_points(std::span<const doc::Text* const> texts) {
  std::vector<geom::Vec3> out;
  for (const doc::Text* t : texts) {
    if ((t->halign != H::Aligned && t->halign != H::Fit) || !t->align_pt) return std::nullopt;
    out.push_back(*t->align_pt);
  }
  return out;
}

std::vector<PropertyGroup> text_groups(const DisplayUnits& u, std::span<const doc::EntityPtr> entities) {
  const auto owned = payloads<doc::Text>(entities);
  const std::span<const doc::Text* const> ts = owned;
  using K = PropertyKind;
  using T = doc::Text;
  const auto styles = u.drawing ? text_style_options(*u.drawing) : std::vector<PropertyOption>{};
  PropertyGroup text{"Text", {}};
  auto& rows = text.rows;
  rows.push_back(row(u, ts, "text", "Contents", K::Text, [](const T& t) { return nlohmann::json(t.value); }, {}, true, true));
  rows.push_back(row(u, ts, "style", "Style", K::TextStyle, [](const T& t) { return nlohmann::json(t.style); }, styles, true, true));
  rows.push_back(annotative_row(entities));
  rows.push_back(row(u, ts, "justify", "Justification", K::Choice,
                     [](const T& t) { return nlohmann::json(text_justify_value(t)); }, fixed_options(kTextJustify), true, true));
  rows.push_back(row(u, ts, "height", "Height", K::Distance, [](const T& t) { return number(t.height); }, {}, true, true));
  rows.push_back(row(u, ts, "rotation", "Rotation", K::Direction, [](const T& t) { return number(t.rotation * kRadToDeg); }, {}, true, true));
  rows.push_back(row(u, ts, "widthFactor", "Width factor", K::Number, [](const T& t) { return number(t.width_factor); }));
  rows.push_back(row(u, ts, "oblique", "Obliquing", K::Angle, [](const T& t) { return number(t.oblique * kRadToDeg); }));
  if (aligned_text_points(ts)) {
    rows.push_back(row(u, ts, "alignmentX", "Text alignment X", K::Distance, [](const T& t) { return number(t.align_pt->x); }));
    rows.push_back(row(u, ts, "alignmentY", "Text alignment Y", K::Distance, [](const T& t) { return number(t.align_pt->y); }));
  }
  PropertyGroup geometry{"Geometry", {}};
  geometry.rows.push_back(row(u, ts, "positionX", "Position X", K::Distance, [](const T& t) { return number(text_position_point(t).x); }));
  geometry.rows.push_back(row(u, ts, "positionY", "Position Y", K::Distance, [](const T& t) { return number(text_position_point(t).y); }));
  geometry.rows.push_back(row(u, ts, "positionZ", "Position Z", K::Distance, [](const T& t) { return number(t.insert.z); }));
  return {std::move(text), std::move(geometry)};
}

std::vector<PropertyGroup> mtext_groups(const DisplayUnits& u, std::span<const doc::EntityPtr> entities) {
  const auto owned = payloads<doc::MText>(entities);
  const std::span<const doc::MText* const> ms = owned;
  using K = PropertyKind;
  using M = doc::MText;
  const auto styles = u.drawing ? text_style_options(*u.drawing) : std::vector<PropertyOption>{};
  PropertyGroup text{"Text", {}};
  auto& rows = text.rows;
  rows.push_back(row(u, ms, "text", "Contents", K::Contents, [](const M& m) { return nlohmann::json(m.contents); }, {}, true, true));
  rows.push_back(row(u, ms, "style", "Style", K::TextStyle, [](const M& m) { return nlohmann::json(m.style); }, styles, true, true));
  rows.push_back(annotative_row(entities));
  rows.push_back(row(u, ms, "justify", "Justification", K::Choice,
                     [](const M& m) {
                       const std::size_t i = m.attach >= 1 && m.attach <= 9 ? m.attach - 1u : 0u;
                       return nlohmann::json(kAttach[i].value);
                     },
                     fixed_options(kAttach), true, true));
  rows.push_back(row(u, ms, "height", "Text height", K::Distance, [](const M& m) { return number(m.height); }, {}, true, true));
  rows.push_back(row(u, ms, "rotation", "Rotation", K::Direction, [](const M& m) { return number(m.rotation * kRadToDeg); }, {}, true, true));
  rows.push_back(row(u, ms, "lineSpacing", "Line space factor", K::Number, [](const M& m) { return number(m.line_spacing); }));
  rows.push_back(row(u, ms, "lineSpacingDistance", "Line space distance", K::Distance,
                     [](const M& m) { return number(m.line_spacing * m.height * 1.6666666666666667); }));
  rows.push_back(row(u, ms, "lineSpacingStyle", "Line space style", K::Choice,
                     [](const M& m) { return nlohmann::json(m.line_spacing_exact ? "exactly" : "atLeast"); },
                     fixed_options(kLineSpacingStyle)));
  rows.push_back(row(u, ms, "width", "Defined width", K::Distance, [](const M& m) { return number(m.width); }));
  rows.push_back(row(u, ms, "columns", "Columns", K::Text,
                     [](const M& m) {
                       if (!m.columns) return nlohmann::json("None");
                       if (m.columns->type == doc::MTextColumnType::Dynamic) return nlohmann::json("Dynamic");
                       return nlohmann::json(fmt::format("Static ({})", std::max<unsigned>(m.columns->count, 1)));
                     },
                     {}, false));
  PropertyGroup geometry{"Geometry", {}};
  geometry.rows.push_back(row(u, ms, "positionX", "Position X", K::Distance, [](const M& m) { return number(m.insert.x); }));
  geometry.rows.push_back(row(u, ms, "positionY", "Position Y", K::Distance, [](const M& m) { return number(m.insert.y); }));
  geometry.rows.push_back(row(u, ms, "positionZ", "Position Z", K::Distance, [](const M& m) { return number(m.insert.z); }));
  return {std::move(text), std::move(geometry)};
}

}  // namespace engine::props
