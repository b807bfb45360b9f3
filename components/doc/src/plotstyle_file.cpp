// The JSON form of plot-style tables and their settings file.
#include <array>

#include <nlohmann/json.hpp>

#include "doc/plotstyle.hpp"
#include "json_msg.hpp"
#include "json_record.hpp"
#include "settings_file.hpp"

namespace doc {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxFileBytes = 4'194'304;
constexpr const char* kMarker = "vellmorePlotStyleTable";

constexpr std::array<std::string_view, 2> kKindNames = {"colorDependent", "named"};
constexpr std::array<std::string_view, 5> kEndNames = {"object", "butt", "square", "round", "diamond"};
constexpr std::array<std::string_view, 5> kJoinNames = {"object", "miter", "bevel", "round", "diamond"};
constexpr std::array<std::string_view, 10> kFillNames = {"object",       "solid",     "checkerboard",   "crosshatch",
                                                         "diamonds",     "horizontalBars", "slantLeft", "slantRight",
                                                         "squareDots",   "verticalBars"};

using json_record::read_enum;
using json_record::read_string;

std::optional<std::string> read_style_field(std::size_t field, const json& v, PlotStyle& s) {
  switch (field) {
    case 0: return read_string(v, s.name);
    case 1: return read_string(v, s.description);
    case 2: {
      auto c = optional_hex_color_from_json(v);
      if (!c) return c.error();
      s.color = *c;
      return std::nullopt;
    }
    case 3:
      if (!v.is_boolean()) return json_msg::invalid_type(v, "a boolean");
      s.grayscale = v.get<bool>();
      return std::nullopt;
    case 4: {
      auto i = json_msg::integer_in(v, 0, 255);
      if (!i) return json_msg::int_error(v, "u8");
      s.screening = static_cast<std::uint8_t>(*i);
      return std::nullopt;
    }
    case 5:
      if (v.is_null()) {
        s.linetype.reset();
        return std::nullopt;
      }
      if (!v.is_string()) return json_msg::invalid_type(v, "a string");
      s.linetype = v.get<std::string>();
      return std::nullopt;
    case 6: {
      if (v.is_null()) {
        s.lineweight.reset();
        return std::nullopt;
      }
      auto i = json_msg::integer_in(v, 0, 65535);
      if (!i) return json_msg::int_error(v, "u16");
      s.lineweight = static_cast<std::uint16_t>(*i);
      return std::nullopt;
    }
    case 7: return read_enum(v, kEndNames, s.end);
    case 8: return read_enum(v, kJoinNames, s.join);
    default: return read_enum(v, kFillNames, s.fill);
  }
}

constexpr std::array<std::string_view, 10> kStyleKeys = {"name",     "description", "color", "grayscale", "screening",
                                                         "linetype", "lineweight",  "end",   "join",      "fill"};
constexpr std::array<std::string_view, 4> kTableKeys = {"name", "description", "kind", "styles"};

std::expected<PlotStyle, std::string> read_style(const json& j) {
  return json_record::read<PlotStyle>(j, kStyleKeys, read_style_field, "struct PlotStyle");
}

std::optional<std::string> read_table_field(std::size_t field, const json& v, PlotStyleTable& t) {
  switch (field) {
    case 0: return read_string(v, t.name);
    case 1: return read_string(v, t.description);
    case 2: return read_enum(v, kKindNames, t.kind);
    default: break;
  }
  if (!v.is_array()) return json_msg::invalid_type(v, "a sequence");
  t.styles.clear();
  t.styles.reserve(v.size());
  for (const auto& e : v) {
    auto s = read_style(e);
    if (!s) return s.error();
    t.styles.push_back(std::move(*s));
  }
  return std::nullopt;
}

json style_to_json(const PlotStyle& s) {
  json j = json::object();
  j["name"] = s.name;
  if (!s.description.empty()) j["description"] = s.description;
  if (s.color) j["color"] = hex_color_text(*s.color);
  if (s.grayscale) j["grayscale"] = true;
  if (s.screening <= 99) j["screening"] = s.screening;
  if (s.linetype) j["linetype"] = *s.linetype;
  if (s.lineweight) j["lineweight"] = *s.lineweight;
  if (s.end != EndStyle::Object) j["end"] = kEndNames[static_cast<std::size_t>(s.end)];
  if (s.join != JoinStyle::Object) j["join"] = kJoinNames[static_cast<std::size_t>(s.join)];
  if (s.fill != FillStyle::Object) j["fill"] = kFillNames[static_cast<std::size_t>(s.fill)];
  return j;
}

}  // namespace

json plot_style_table_to_json(const PlotStyleTable& t) {
  json j = json::object();
  j["name"] = t.name;
  j["description"] = t.description;
  j["kind"] = kKindNames[static_cast<std::size_t>(t.kind)];
  json styles = json::array();
  for (const auto& s : t.styles) styles.push_back(style_to_json(s));
  j["styles"] = std::move(styles);
  return j;
}

std::expected<PlotStyleTable, std::string> plot_style_table_from_json(const json& j) {
  return json_record::read<PlotStyleTable>(j, kTableKeys, read_table_field, "struct PlotStyleTable");
}

std::expected<PlotStyleTable, std::string> PlotStyleTable::from_json_bytes(std::string_view bytes) {
  auto file = settings_file::read(bytes, kMaxFileBytes, kMarker, "plot style table");
  if (!file) return std::unexpected(file.error());
  if (file->duplicate_key) return std::unexpected("bad plot style table: " + json_msg::duplicate_field(*file->duplicate_key));
  auto table = plot_style_table_from_json(file->root);
  if (!table) return std::unexpected("bad plot style table: " + table.error());
  return table->normalized();
}

std::string PlotStyleTable::to_json_text() const { return settings_file::write(plot_style_table_to_json(*this), kMarker); }

}  // namespace doc
