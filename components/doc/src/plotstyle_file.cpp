// The JSON form of plot-style tables and their settings file.
#include <array>
#include <set>

#include <nlohmann/json.hpp>

#include "doc/plotstyle.hpp"
#include "json_msg.hpp"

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

template <std::size_t N>
std::string variants_error(std::string_view got, const std::array<std::string_view, N>& names) {
  std::string list;
  for (auto n : names) {
    if (!list.empty()) list += ", ";
    list += "`" + std::string(n) + "`";
  }
  return "unknown variant `" + std::string(got) + "`, expected one of " + list;
}

// An enumeration value: its name, or an object whose only key is the name and whose value is null.
template <class E, std::size_t N>
std::optional<std::string> read_enum(const json& v, const std::array<std::string_view, N>& names, E& out) {
  std::string name;
  if (v.is_string()) {
    name = v.get<std::string>();
  } else if (v.is_object() && v.size() == 1 && v.begin().value().is_null()) {
    name = v.begin().key();
  } else {
    return json_msg::invalid_type(v, "enum");
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) {
      out = static_cast<E>(i);
      return std::nullopt;
    }
  }
  return variants_error(name, names);
}

std::optional<std::string> read_string(const json& v, std::string& out) {
  if (!v.is_string()) return json_msg::invalid_type(v, "a string");
  out = v.get<std::string>();
  return std::nullopt;
}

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
  PlotStyle s;
  if (j.is_object()) {
    for (std::size_t f = 0; f < kStyleKeys.size(); ++f) {
      auto it = j.find(std::string(kStyleKeys[f]));
      if (it == j.end()) continue;
      if (auto err = read_style_field(f, *it, s)) return std::unexpected(*err);
    }
    return s;
  }
  if (j.is_array()) {
    if (j.size() > kStyleKeys.size()) return std::unexpected(json_msg::invalid_length(j.size(), "fewer elements in array"));
    for (std::size_t f = 0; f < j.size(); ++f) {
      if (auto err = read_style_field(f, j[f], s)) return std::unexpected(*err);
    }
    return s;
  }
  return std::unexpected(json_msg::invalid_type(j, "struct PlotStyle"));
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
  PlotStyleTable t;
  if (j.is_object()) {
    for (std::size_t f = 0; f < kTableKeys.size(); ++f) {
      auto it = j.find(std::string(kTableKeys[f]));
      if (it == j.end()) continue;
      if (auto err = read_table_field(f, *it, t)) return std::unexpected(*err);
    }
    return t;
  }
  if (j.is_array()) {
    if (j.size() > kTableKeys.size()) return std::unexpected(json_msg::invalid_length(j.size(), "fewer elements in array"));
    for (std::size_t f = 0; f < j.size(); ++f) {
      if (auto err = read_table_field(f, j[f], t)) return std::unexpected(*err);
    }
    return t;
  }
  return std::unexpected(json_msg::invalid_type(j, "struct PlotStyleTable"));
}

std::expected<PlotStyleTable, std::string> PlotStyleTable::from_json_bytes(std::string_view bytes) {
  if (bytes.size() > kMaxFileBytes) return std::unexpected(std::string("the plot style table file is too large"));
  DuplicateKeys dups;
  json root;
  try {
    root = json::parse(bytes.begin(), bytes.end(), std::ref(dups));
  } catch (const json::parse_error& e) {
    return std::unexpected(std::string("not a Vellmore plot style table: ") + e.what());
  }
  const auto marker = root.is_object() ? root.find(kMarker) : root.end();
  const bool usable = root.is_object() && marker != root.end() &&
                      (marker->is_number_unsigned() || (marker->is_number_integer() && marker->get<std::int64_t>() >= 0));
  if (!usable) return std::unexpected(std::string("not a Vellmore plot style table (no `vellmorePlotStyleTable`)"));
  const std::uint64_t version = marker->get<std::uint64_t>();
  if (version != 1) {
    return std::unexpected("plot style table format version " + std::to_string(version) +
                           " is newer than this Vellmore reads");
  }
  if (dups.first) return std::unexpected("bad plot style table: " + json_msg::duplicate_field(*dups.first));
  auto table = plot_style_table_from_json(root);
  if (!table) return std::unexpected("bad plot style table: " + table.error());
  return table->normalized();
}

std::string PlotStyleTable::to_json_text() const {
  json j = plot_style_table_to_json(*this);
  j[kMarker] = 1;
  return j.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace doc
