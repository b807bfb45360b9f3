#include "engine/cmd/props/display.hpp"

#include <array>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "doc/color.hpp"
#include "doc/drawing.hpp"
#include "doc/text_util.hpp"
#include "engine/units.hpp"

namespace engine::props {

namespace {

constexpr double kDegToRad = 0.017453292519943295;

std::int64_t whole_or(const doc::HeaderVars& h, std::string_view name, std::int64_t def) {
  const doc::HeaderValue* v = h.get(name);
  if (v == nullptr) return def;
  return v->as_int().value_or(def);
}

const PropertyOption* matching_option(const nlohmann::json& value, std::span<const PropertyOption> options) {
  for (const auto& o : options)
    if (o.value == value) return &o;
  return nullptr;
}

constexpr std::array<ArrowheadName, 20> kArrowheads = {{
    {"", "Closed filled"},
    {"_CLOSEDBLANK", "Closed blank"},
    {"_CLOSED", "Closed"},
    {"_DOT", "Dot"},
    {"_ARCHTICK", "Architectural tick"},
    {"_OBLIQUE", "Oblique"},
    {"_OPEN", "Open arrow"},
    {"_ORIGIN", "Origin indicator"},
    {"_ORIGIN2", "Origin indicator 2"},
    {"_OPEN90", "Right angle"},
    {"_OPEN30", "Open 30"},
    {"_DOTSMALL", "Dot small"},
    {"_DOTBLANK", "Dot blank"},
    {"_SMALL", "Small"},
    {"_BOXBLANK", "Box blank"},
    {"_BOXFILLED", "Box filled"},
    {"_DATUMBLANK", "Datum triangle"},
    {"_DATUMFILLED", "Datum triangle filled"},
    {"_INTEGRAL", "Integral"},
    {"_NONE", "None"},
}};

constexpr std::array<int, 24> kLineweights = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,
                                              53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

}  // namespace

DisplayUnits DisplayUnits::of(const doc::Drawing& drawing) {
  DisplayUnits u;
  const doc::HeaderVars& h = drawing.header;
  u.lunits = whole_or(h, "LUNITS", 2);
  u.luprec = whole_or(h, "LUPREC", 4);
  u.aunits = whole_or(h, "AUNITS", 0);
  u.auprec = whole_or(h, "AUPREC", 0);
  const AngleSettings a = units::angle_settings_from_header(h);
  u.angbase = a.angbase;
  u.clockwise = a.clockwise;
  u.drawing = &drawing;
  return u;
}

std::string display_property_value(const DisplayUnits& u, PropertyKind kind, const nlohmann::json& value,
                                   std::span<const PropertyOption> options) {
  const bool number = value.is_number();
  switch (kind) {
    case PropertyKind::Number:
      return number ? units::format_fixed(value.get<double>(), 4) : std::string();
    case PropertyKind::Distance:
      return number ? units::format_distance(value.get<double>(), u.lunits, u.luprec) : std::string();
    case PropertyKind::Angle:
      return number ? units::format_angle(value.get<double>() * kDegToRad, u.aunits, u.auprec) : std::string();
    case PropertyKind::Direction: {
      if (!number) return {};
      const double r = value.get<double>() * kDegToRad;
      constexpr double turn = 2.0 * std::numbers::pi;
      double shown = std::fmod(u.clockwise ? u.angbase - r : r - u.angbase, turn);
      if (shown < 0) shown += turn;
      return units::format_angle(shown, u.aunits, u.auprec);
    }
    case PropertyKind::Bool:
      return value.is_boolean() && value.get<bool>() ? "Yes" : "No";
    case PropertyKind::Choice:
      if (value.is_null()) return {};
      if (const PropertyOption* o = matching_option(value, options)) return o->label;
      return value.is_string() ? value.get<std::string>() : value.dump();
    default:
      if (value.is_null()) return {};
      return value.is_string() ? value.get<std::string>() : value.dump();
  }
}

std::span<const ArrowheadName> arrowhead_table() { return kArrowheads; }

std::vector<PropertyOption> lineweight_options() {
  std::vector<PropertyOption> out = {{-2, "ByBlock"}, {-1, "ByLayer"}, {-3, "Default"}};
  for (const int w : kLineweights) out.push_back({w, fmt::format("{}.{:02} mm", w / 100, w % 100)});
  return out;
}

std::vector<PropertyOption> precision_options() {
  std::vector<PropertyOption> out;
  for (int n = 0; n <= 8; ++n) out.push_back({n, n == 0 ? std::string("0") : "0." + std::string(n, '0')});
  return out;
}

std::vector<PropertyOption> dimension_field_options(const DimStyleField& field) {
  switch (field.type) {
    case DimFieldType::Choice: {
      std::vector<PropertyOption> out;
      for (const auto& c : field.choices) out.push_back({c.value, std::string(c.label)});
      return out;
    }
    case DimFieldType::Precision:
      return precision_options();
    case DimFieldType::Lineweight:
      return lineweight_options();
    case DimFieldType::Arrowhead: {
      std::vector<PropertyOption> out;
      for (const auto& a : kArrowheads) out.push_back({std::string(a.block), std::string(a.label)});
      return out;
    }
    case DimFieldType::DecimalSeparator:
      return {{".", "Period"}, {",", "Comma"}, {" ", "Space"}};
    default:
      return {};
  }
}

std::string normalize_arrow_name(std::string_view text) {
  std::string_view t = doc::trim(text);
  while (!t.empty() && t.front() == '_') t.remove_prefix(1);
  std::string out;
  for (const char c : t) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z')) out.push_back(c);
    else if (u >= 'A' && u <= 'Z') out.push_back(static_cast<char>(u - 'A' + 'a'));
  }
  return out;
}

std::string canonical_arrow_name(std::string_view text) {
  const std::string n = normalize_arrow_name(text);
  for (const auto& a : kArrowheads)
    if (normalize_arrow_name(a.block) == n) return std::string(a.block);
  if (n == normalize_arrow_name(kArrowheads[0].label)) return {};
  return std::string(text);
}

nlohmann::json dimension_field_value(const DimStyleField& field, const nlohmann::json& style_values) {
  nlohmann::json v;
  if (style_values.is_object()) {
    auto it = style_values.find(std::string(field.key));
    if (it != style_values.end()) v = *it;
  }
  switch (field.type) {
    case DimFieldType::Color: {
      auto c = doc::color_from_json(v);
      return c ? nlohmann::json(doc::color_display_name(*c)) : nlohmann::json();
    }
    case DimFieldType::Linetype:
      return v.is_string() && !v.get_ref<const std::string&>().empty() ? v : nlohmann::json("ByBlock");
    case DimFieldType::Arrowhead: {
      std::optional<std::string> name;
      if (v.is_string()) name = v.get<std::string>();
      if (!name || (name->empty() && (field.key == "arrowBlock1" || field.key == "arrowBlock2"))) {
        name = std::string();
        if (style_values.is_object()) {
          auto it = style_values.find("arrowBlock");
          if (it != style_values.end() && it->is_string()) name = it->get<std::string>();
        }
      }
      return canonical_arrow_name(*name);
    }
    default:
      return v;
  }
}

}  // namespace engine::props
