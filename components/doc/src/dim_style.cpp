#include "doc/dim_style.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <variant>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "json_msg.hpp"

namespace doc {

namespace {

using Field = std::variant<std::string DimStyle::*, double DimStyle::*, std::uint8_t DimStyle::*, bool DimStyle::*,
                           Color DimStyle::*, std::int16_t DimStyle::*>;

struct FieldDef {
  const char* key;
  Field ptr;
};

// The 71 fields in their fixed order: the order of the JSON form and of the positional array form.
const std::array<FieldDef, 71> kFields = {{
    {"name", &DimStyle::name},
    {"scale", &DimStyle::scale},
    {"arrowSize", &DimStyle::arrow_size},
    {"extOffset", &DimStyle::ext_offset},
    {"extExtend", &DimStyle::ext_extend},
    {"textHeight", &DimStyle::text_height},
    {"textGap", &DimStyle::text_gap},
    {"decimals", &DimStyle::decimals},
    {"angularDecimals", &DimStyle::angular_decimals},
    {"linearFactor", &DimStyle::linear_factor},
    {"textAbove", &DimStyle::text_above},
    {"textInsideHorizontal", &DimStyle::text_inside_horizontal},
    {"textOutsideHorizontal", &DimStyle::text_outside_horizontal},
    {"arrowBlock", &DimStyle::arrow_block},
    {"tickSize", &DimStyle::tick_size},
    {"dimLineColor", &DimStyle::dim_line_color},
    {"extLineColor", &DimStyle::ext_line_color},
    {"textColor", &DimStyle::text_color},
    {"textFill", &DimStyle::text_fill},
    {"textFillColor", &DimStyle::text_fill_color},
    {"textStyle", &DimStyle::text_style},
    {"post", &DimStyle::post},
    {"centerMark", &DimStyle::center_mark},
    {"zeroSuppression", &DimStyle::zero_suppression},
    {"linearUnit", &DimStyle::linear_unit},
    {"tolerance", &DimStyle::tolerance},
    {"tolPlus", &DimStyle::tol_plus},
    {"tolMinus", &DimStyle::tol_minus},
    {"baselineSpacing", &DimStyle::baseline_spacing},
    {"annotative", &DimStyle::annotative},
    {"arrowBlock1", &DimStyle::arrow_block1},
    {"arrowBlock2", &DimStyle::arrow_block2},
    {"dimLineExtend", &DimStyle::dim_line_extend},
    {"textJust", &DimStyle::text_just},
    {"round", &DimStyle::round},
    {"decimalSeparator", &DimStyle::decimal_separator},
    {"fractionFormat", &DimStyle::fraction_format},
    {"limits", &DimStyle::limits},
    {"tolDecimals", &DimStyle::tol_decimals},
    {"tolScale", &DimStyle::tol_scale},
    {"tolZeroSuppression", &DimStyle::tol_zero_suppression},
    {"alt", &DimStyle::alt},
    {"altFactor", &DimStyle::alt_factor},
    {"altDecimals", &DimStyle::alt_decimals},
    {"altPost", &DimStyle::alt_post},
    {"altRound", &DimStyle::alt_round},
    {"altUnit", &DimStyle::alt_unit},
    {"altZeroSuppression", &DimStyle::alt_zero_suppression},
    {"angularUnit", &DimStyle::angular_unit},
    {"suppressExt1", &DimStyle::suppress_ext1},
    {"suppressExt2", &DimStyle::suppress_ext2},
    {"suppressDim1", &DimStyle::suppress_dim1},
    {"suppressDim2", &DimStyle::suppress_dim2},
    {"fit", &DimStyle::fit},
    {"textInside", &DimStyle::text_inside},
    {"suppressOutsideArrows", &DimStyle::suppress_outside_arrows},
    {"forceLineInside", &DimStyle::force_line_inside},
    {"textMove", &DimStyle::text_move},
    {"textVerticalPos", &DimStyle::text_vertical_pos},
    {"tolJust", &DimStyle::tol_just},
    {"angularZeroSuppression", &DimStyle::angular_zero_suppression},
    {"arcSymbol", &DimStyle::arc_symbol},
    {"leaderArrowBlock", &DimStyle::leader_arrow_block},
    {"dimLinetype", &DimStyle::dim_linetype},
    {"extLinetype1", &DimStyle::ext_linetype1},
    {"extLinetype2", &DimStyle::ext_linetype2},
    {"dimLineweight", &DimStyle::dim_lineweight},
    {"extLineweight", &DimStyle::ext_lineweight},
    {"fixedExt", &DimStyle::fixed_ext},
    {"fixedExtLength", &DimStyle::fixed_ext_length},
    {"jogAngle", &DimStyle::jog_angle},
}};

const std::array<dimstyle::DimName, 69> kDimNames = {{
    {"DIMSCALE", "scale"},
    {"DIMASZ", "arrowSize"},
    {"DIMEXO", "extOffset"},
    {"DIMEXE", "extExtend"},
    {"DIMTXT", "textHeight"},
    {"DIMGAP", "textGap"},
    {"DIMDEC", "decimals"},
    {"DIMADEC", "angularDecimals"},
    {"DIMLFAC", "linearFactor"},
    {"DIMTAD", "textAbove"},
    {"DIMTIH", "textInsideHorizontal"},
    {"DIMTOH", "textOutsideHorizontal"},
    {"DIMBLK", "arrowBlock"},
    {"DIMBLK1", "arrowBlock1"},
    {"DIMBLK2", "arrowBlock2"},
    {"DIMTSZ", "tickSize"},
    {"DIMCLRD", "dimLineColor"},
    {"DIMCLRE", "extLineColor"},
    {"DIMCLRT", "textColor"},
    {"DIMTFILL", "textFill"},
    {"DIMTFILLCLR", "textFillColor"},
    {"DIMTXSTY", "textStyle"},
    {"DIMPOST", "post"},
    {"DIMCEN", "centerMark"},
    {"DIMZIN", "zeroSuppression"},
    {"DIMLUNIT", "linearUnit"},
    {"DIMTOL", "tolerance"},
    {"DIMTP", "tolPlus"},
    {"DIMTM", "tolMinus"},
    {"DIMDLI", "baselineSpacing"},
    {"DIMDLE", "dimLineExtend"},
    {"DIMJUST", "textJust"},
    {"DIMRND", "round"},
    {"DIMDSEP", "decimalSeparator"},
    {"DIMFRAC", "fractionFormat"},
    {"DIMLIM", "limits"},
    {"DIMTDEC", "tolDecimals"},
    {"DIMTFAC", "tolScale"},
    {"DIMTZIN", "tolZeroSuppression"},
    {"DIMALT", "alt"},
    {"DIMALTF", "altFactor"},
    {"DIMALTD", "altDecimals"},
    {"DIMAPOST", "altPost"},
    {"DIMALTRND", "altRound"},
    {"DIMALTU", "altUnit"},
    {"DIMALTZ", "altZeroSuppression"},
    {"DIMAUNIT", "angularUnit"},
    {"DIMSE1", "suppressExt1"},
    {"DIMSE2", "suppressExt2"},
    {"DIMSD1", "suppressDim1"},
    {"DIMSD2", "suppressDim2"},
    {"DIMATFIT", "fit"},
    {"DIMTIX", "textInside"},
    {"DIMSOXD", "suppressOutsideArrows"},
    {"DIMTOFL", "forceLineInside"},
    {"DIMTMOVE", "textMove"},
    {"DIMTVP", "textVerticalPos"},
    {"DIMTOLJ", "tolJust"},
    {"DIMAZIN", "angularZeroSuppression"},
    {"DIMARCSYM", "arcSymbol"},
    {"DIMLDRBLK", "leaderArrowBlock"},
    {"DIMLTYPE", "dimLinetype"},
    {"DIMLTEX1", "extLinetype1"},
    {"DIMLTEX2", "extLinetype2"},
    {"DIMLWD", "dimLineweight"},
    {"DIMLWE", "extLineweight"},
    {"DIMFXLON", "fixedExt"},
    {"DIMFXL", "fixedExtLength"},
    {"DIMJOGANG", "jogAngle"},
}};

const std::array<const char*, 71> kFieldKeys = [] {
  std::array<const char*, 71> keys{};
  for (std::size_t i = 0; i < kFields.size(); ++i) keys[i] = kFields[i].key;
  return keys;
}();

nlohmann::json field_to_json(const DimStyle& s, const Field& f) {
  return std::visit(
      [&](auto ptr) -> nlohmann::json {
        using T = std::remove_cvref_t<decltype(s.*ptr)>;
        const T& v = s.*ptr;
        if constexpr (std::is_same_v<T, double>) {
          if (!std::isfinite(v)) return nullptr;
          return v;
        } else if constexpr (std::is_same_v<T, Color>) {
          return color_to_json(v);
        } else {
          return v;
        }
      },
      f);
}

// Sets one field from its JSON value, or returns the reader's error.
std::optional<std::string> field_from_json(DimStyle& s, const Field& f, const nlohmann::json& v) {
  return std::visit(
      [&](auto ptr) -> std::optional<std::string> {
        using T = std::remove_cvref_t<decltype(s.*ptr)>;
        if constexpr (std::is_same_v<T, std::string>) {
          if (!v.is_string()) return json_msg::invalid_type(v, "a string");
          s.*ptr = v.get<std::string>();
        } else if constexpr (std::is_same_v<T, double>) {
          if (!v.is_number()) return json_msg::invalid_type(v, "f64");
          s.*ptr = v.get<double>();
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
          auto i = json_msg::integer_in(v, 0, 255);
          if (!i) return json_msg::int_error(v, "u8");
          s.*ptr = static_cast<std::uint8_t>(*i);
        } else if constexpr (std::is_same_v<T, bool>) {
          if (!v.is_boolean()) return json_msg::invalid_type(v, "a boolean");
          s.*ptr = v.get<bool>();
        } else if constexpr (std::is_same_v<T, Color>) {
          auto c = color_from_json(v);
          if (!c) return c.error();
          s.*ptr = *c;
        } else {
          auto i = json_msg::integer_in(v, -32768, 32767);
          if (!i) return json_msg::int_error(v, "i16");
          s.*ptr = static_cast<std::int16_t>(*i);
        }
        return std::nullopt;
      },
      f);
}

const FieldDef* field_def(std::string_view key) {
  for (const auto& f : kFields) {
    if (key == f.key) return &f;
  }
  return nullptr;
}

}  // namespace

DimStyle DimStyle::standard() { return DimStyle{}; }

DimStyle DimStyle::iso25() {
  DimStyle s;
  s.name = "ISO-25";
  s.arrow_size = 2.5;
  s.ext_offset = 0.625;
  s.ext_extend = 1.25;
  s.text_height = 2.5;
  s.text_gap = 0.625;
  s.decimals = 2;
  s.text_above = 1;
  s.text_inside_horizontal = false;
  s.text_outside_horizontal = false;
  s.center_mark = 2.5;
  s.zero_suppression = 8;
  s.baseline_spacing = 3.75;
  s.force_line_inside = true;
  s.tol_just = 0;
  return s;
}

nlohmann::json dim_style_to_json(const DimStyle& s) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& f : kFields) j[f.key] = field_to_json(s, f.ptr);
  return j;
}

std::expected<DimStyle, std::string> dim_style_from_json(const nlohmann::json& j) {
  DimStyle s = DimStyle::standard();
  if (j.is_object()) {
    for (const auto& [key, value] : j.items()) {
      const FieldDef* f = field_def(key);
      if (!f) continue;
      if (auto err = field_from_json(s, f->ptr, value)) return std::unexpected(*err);
    }
    return s;
  }
  if (j.is_array()) {
    if (j.size() > kFields.size()) return std::unexpected(json_msg::invalid_length(j.size(), "fewer elements in array"));
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (auto err = field_from_json(s, kFields[i].ptr, j[i])) return std::unexpected(*err);
    }
    return s;
  }
  return std::unexpected(json_msg::invalid_type(j, "struct DimStyle"));
}

namespace dimstyle {

std::span<const DimName> dim_names() { return kDimNames; }
std::span<const char* const> field_keys() { return kFieldKeys; }

std::optional<std::string_view> field_key(std::string_view name) {
  for (const auto& row : kDimNames) {
    if (iequals(name, row.dim) || iequals(name, row.key)) return std::string_view(row.key);
  }
  if (iequals(name, "name")) return std::string_view(kFields[0].key);
  if (iequals(name, "annotative")) return std::string_view(field_def("annotative")->key);
  return std::nullopt;
}

}  // namespace dimstyle

}  // namespace doc
