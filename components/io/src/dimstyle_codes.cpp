#include "io/dimstyle_codes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "doc/color.hpp"
#include "doc/dim_style.hpp"
#include "doc/text_util.hpp"
#include "io/char_code.hpp"

namespace io::dimstyle {

namespace {

using K = DimValueKind;

constexpr std::array<CodeField, 69> kTable{{
    {"post", 3, K::Text},
    {"altPost", 4, K::Text},
    {"scale", 40, K::Real},
    {"arrowSize", 41, K::Real},
    {"extOffset", 42, K::Real},
    {"baselineSpacing", 43, K::Real},
    {"extExtend", 44, K::Real},
    {"round", 45, K::Real},
    {"dimLineExtend", 46, K::Real},
    {"tolPlus", 47, K::Real},
    {"tolMinus", 48, K::Real},
    {"textHeight", 140, K::Real},
    {"centerMark", 141, K::Real},
    {"tickSize", 142, K::Real},
    {"altFactor", 143, K::Real},
    {"linearFactor", 144, K::Real},
    {"tolScale", 146, K::Real},
    {"textGap", 147, K::Real},
    {"altRound", 148, K::Real},
    {"tolerance", 71, K::Boolean},
    {"limits", 72, K::Boolean},
    {"textInsideHorizontal", 73, K::Boolean},
    {"textOutsideHorizontal", 74, K::Boolean},
    {"suppressExt1", 75, K::Boolean},
    {"suppressExt2", 76, K::Boolean},
    {"textAbove", 77, K::Integer},
    {"zeroSuppression", 78, K::Integer},
    {"alt", 170, K::Boolean},
    {"altDecimals", 171, K::Integer},
    {"dimLineColor", 176, K::Color},
    {"extLineColor", 177, K::Color},
    {"textColor", 178, K::Color},
    {"angularDecimals", 179, K::Integer},
    {"decimals", 271, K::Integer},
    {"tolDecimals", 272, K::Integer},
    {"altUnit", 273, K::Integer},
    {"angularUnit", 275, K::Integer},
    {"fractionFormat", 276, K::Integer},
    {"linearUnit", 277, K::Integer},
    {"decimalSeparator", 278, K::Character},
    {"textJust", 280, K::Integer},
    {"tolZeroSuppression", 284, K::Integer},
    {"altZeroSuppression", 285, K::Integer},
    {"textStyle", 340, K::TextStyleRef},
    {"arrowBlock", 342, K::BlockRef},
    {"arrowBlock1", 343, K::BlockRef},
    {"arrowBlock2", 344, K::BlockRef},
    {"fixedExtLength", 49, K::Real},
    {"jogAngle", 50, K::Angle},
    {"textFill", 69, K::Integer},
    {"textFillColor", 70, K::Color},
    {"angularZeroSuppression", 79, K::Integer},
    {"arcSymbol", 90, K::Integer},
    {"textVerticalPos", 145, K::Real},
    {"forceLineInside", 172, K::Boolean},
    {"textInside", 174, K::Boolean},
    {"suppressOutsideArrows", 175, K::Boolean},
    {"textMove", 279, K::Integer},
    {"suppressDim1", 281, K::Boolean},
    {"suppressDim2", 282, K::Boolean},
    {"tolJust", 283, K::Integer},
    {"fit", 289, K::Integer},
    {"fixedExt", 290, K::Boolean},
    {"leaderArrowBlock", 341, K::BlockRef},
    {"dimLinetype", 345, K::LinetypeRef},
    {"extLinetype1", 346, K::LinetypeRef},
    {"extLinetype2", 347, K::LinetypeRef},
    {"dimLineweight", 371, K::Integer},
    {"extLineweight", 372, K::Integer},
}};

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;

double round9(double x) { return std::round(x * 1e9) / 1e9; }

std::optional<std::string> lookup(const NameMap& map, const std::string& key) {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

std::uint8_t nearest_index(doc::Rgb c) {
  const auto& pal = doc::index_palette();
  std::uint8_t best = 1;
  long best_d = std::numeric_limits<long>::max();
  for (int i = 1; i <= 255; ++i) {
    long dr = long(pal[i].r) - c.r, dg = long(pal[i].g) - c.g, db = long(pal[i].b) - c.b;
    long d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = static_cast<std::uint8_t>(i);
    }
  }
  return best;
}

}  // namespace

std::span<const CodeField> code_table() { return kTable; }

std::optional<CodeField> code_field(std::int64_t code) {
  for (const auto& row : kTable) {
    if (row.code == code) return row;
  }
  return std::nullopt;
}

std::optional<nlohmann::json> value_from_tag(DimValueKind kind, const DxfTag& tag, const NameMap& style_names,
                                             const NameMap& block_record_names, const NameMap& linetype_names) {
  const DxfValue& v = tag.value;
  switch (kind) {
    case K::Real:
      return nlohmann::json(value_real(v));
    case K::Integer:
      return nlohmann::json(v.as_int());
    case K::Boolean:
      return nlohmann::json(v.as_int() != 0);
    case K::Text:
      return nlohmann::json(v.to_text());
    case K::Color: {
      std::int64_t n = v.as_int();
      if (n < std::numeric_limits<std::int16_t>::min() || n > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
      doc::Color c = n == 0 ? doc::Color::by_block()
                     : (n >= 1 && n <= 255) ? doc::Color::from_index(static_cast<std::uint8_t>(n))
                                            : doc::Color::by_layer();
      return doc::color_to_json(c);
    }
    case K::Character: {
      auto text = char_text(v.as_int());
      if (!text) return std::nullopt;
      return nlohmann::json(*text);
    }
    case K::TextStyleRef: {
      std::string h = doc::ascii_upper(v.to_text());
      if (h.empty()) return std::nullopt;
      auto name = lookup(style_names, h);
      if (!name) return std::nullopt;
      return nlohmann::json(*name);
    }
    case K::BlockRef:
    case K::LinetypeRef: {
      std::string h = doc::ascii_upper(v.to_text());
      if (h.empty() || h == "0") return nlohmann::json("");
      auto name = lookup(kind == K::BlockRef ? block_record_names : linetype_names, h);
      if (!name) return std::nullopt;
      return nlohmann::json(*name);
    }
    case K::Angle: {
      double deg = round9(value_real(v) * kRadToDeg);
      if (!std::isfinite(deg)) return std::nullopt;
      return nlohmann::json(deg);
    }
  }
  return std::nullopt;
}

std::optional<TagValue> value_to_tag(DimValueKind kind, const nlohmann::json& value, const HandleLookup& text_style,
                                     const HandleLookup& block, const HandleLookup& linetype) {
  switch (kind) {
    case K::Integer:
      if (value.is_number_integer()) {
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
        return TagValue{value.get<std::int64_t>()};
      }
      return std::nullopt;
    case K::Boolean:
      if (value.is_boolean()) return TagValue{std::int64_t{value.get<bool>() ? 1 : 0}};
      return std::nullopt;
    case K::Text:
      if (value.is_string()) return TagValue{value.get<std::string>()};
      return std::nullopt;
    case K::Color: {
      auto c = doc::color_from_json(value);
      if (!c) return std::nullopt;
      switch (c->kind) {
        case doc::Color::Kind::ByLayer:
          return TagValue{std::int64_t{256}};
        case doc::Color::Kind::ByBlock:
          return TagValue{std::int64_t{0}};
        case doc::Color::Kind::Index:
          return TagValue{std::int64_t{c->index}};
        case doc::Color::Kind::True:
          return TagValue{std::int64_t{nearest_index(c->rgb)}};
      }
      return std::nullopt;
    }
    case K::Character: {
      if (!value.is_string()) return std::nullopt;
      const auto& s = value.get_ref<const std::string&>();
      return TagValue{std::int64_t{s.empty() ? 46 : static_cast<std::int64_t>(first_code_point(s))}};
    }
    case K::TextStyleRef: {
      if (!value.is_string() || !text_style) return std::nullopt;
      auto h = text_style(value.get_ref<const std::string&>());
      if (!h) return std::nullopt;
      return TagValue{HandleText{*h}};
    }
    case K::BlockRef: {
      if (!value.is_string()) return std::nullopt;
      const auto& s = value.get_ref<const std::string&>();
      if (s.empty()) return TagValue{HandleText{"0"}};
      if (!block) return std::nullopt;
      auto h = block(s);
      if (!h) return std::nullopt;
      return TagValue{HandleText{*h}};
    }
    case K::LinetypeRef: {
      if (!value.is_string()) return std::nullopt;
      const auto& s = value.get_ref<const std::string&>();
      if (s.empty() || !linetype) return std::nullopt;
      auto h = linetype(s);
      if (!h) return std::nullopt;
      return TagValue{HandleText{*h}};
    }
    case K::Angle: {
      if (!value.is_number()) return std::nullopt;
      double r = value.get<double>() * kDegToRad;
      if (!std::isfinite(r)) return std::nullopt;
      return TagValue{r};
    }
    case K::Real: {
      if (!value.is_number()) return std::nullopt;
      double r = value.get<double>();
      if (!std::isfinite(r)) return std::nullopt;
      return TagValue{r};
    }
  }
  return std::nullopt;
}

std::optional<nlohmann::json> canonical_value(std::string_view variable, const nlohmann::json& value) {
  auto key = doc::dimstyle::field_key(variable);
  if (!key) return std::nullopt;
  doc::DimStyle style = doc::DimStyle::standard();
  nlohmann::json patch = nlohmann::json::object();
  patch[std::string(*key)] = value;
  auto refused = style.apply_json(patch);
  for (const auto& r : refused) {
    if (r == *key) return std::nullopt;
  }
  nlohmann::json form = doc::dim_style_to_json(style);
  if (!form.is_object()) return std::nullopt;
  auto it = form.find(std::string(*key));
  if (it == form.end()) return std::nullopt;
  return *it;
}

HandleLookup upper_name_lookup(const std::map<std::string, std::string>& handles) {
  return [&handles](std::string_view name) -> std::optional<std::string> {
    auto it = handles.find(doc::ascii_upper(name));
    if (it == handles.end()) return std::nullopt;
    return it->second;
  };
}

std::map<std::string, nlohmann::json> read_dimvars_list(Tags list, const NameMap& style_names,
                                                        const NameMap& block_record_names,
                                                        const NameMap& linetype_names) {
  std::map<std::string, nlohmann::json> out;
  // Every value is applied to one style, whose JSON form then gives the canonical values: the same as
  // canonical_value per value, with one conversion of the whole style per list instead of per value.
  doc::DimStyle style = doc::DimStyle::standard();
  std::vector<std::string_view> applied;
  std::size_t n = std::min<std::size_t>(list.size(), 8192);
  for (std::size_t i = 0; i < n; ++i) {
    if (list[i].code != 1070) continue;
    std::int64_t code = list[i].value.as_int();
    if (i + 1 >= n) break;
    const DxfTag& value_tag = list[i + 1];
    ++i;
    if (code < std::numeric_limits<std::int32_t>::min() || code > std::numeric_limits<std::int32_t>::max()) continue;
    auto field = code_field(code);
    if (!field) continue;
    auto value = value_from_tag(field->kind, value_tag, style_names, block_record_names, linetype_names);
    if (!value) continue;
    auto key = doc::dimstyle::field_key(field->key);
    if (!key) continue;
    nlohmann::json patch = nlohmann::json::object();
    patch[std::string(*key)] = std::move(*value);
    auto refused = style.apply_json(patch);
    if (std::find(refused.begin(), refused.end(), *key) != refused.end()) continue;
    applied.push_back(*key);
  }
  if (applied.empty()) return out;
  nlohmann::json form = doc::dim_style_to_json(style);
  for (std::string_view key : applied)
    if (auto it = form.find(std::string(key)); it != form.end()) out[std::string(key)] = *it;
  return out;
}

}  // namespace io::dimstyle
