#pragma once
// The dimension style record, its JSON form and the DIMxxx variable names of its fields.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/color.hpp"

namespace doc {

struct Dimension;

struct DimStyle {
  std::string name = "Standard";
  double scale = 1.0;
  double arrow_size = 0.18;
  double ext_offset = 0.0625;
  double ext_extend = 0.18;
  double text_height = 0.18;
  double text_gap = 0.09;
  std::uint8_t decimals = 4;
  std::uint8_t angular_decimals = 0;
  double linear_factor = 1.0;
  std::uint8_t text_above = 0;
  bool text_inside_horizontal = true;
  bool text_outside_horizontal = true;
  std::string arrow_block;
  double tick_size = 0.0;
  Color dim_line_color = Color::by_block();
  Color ext_line_color = Color::by_block();
  Color text_color = Color::by_block();
  std::uint8_t text_fill = 0;
  Color text_fill_color = Color::by_block();
  std::string text_style = "Standard";
  std::string post;
  double center_mark = 0.09;
  std::uint8_t zero_suppression = 0;
  std::uint8_t linear_unit = 2;
  bool tolerance = false;
  double tol_plus = 0.0;
  double tol_minus = 0.0;
  double baseline_spacing = 0.38;
  bool annotative = false;
  std::string arrow_block1;
  std::string arrow_block2;
  double dim_line_extend = 0.0;
  std::uint8_t text_just = 0;
  double round = 0.0;
  std::string decimal_separator = ".";
  std::uint8_t fraction_format = 0;
  bool limits = false;
  std::uint8_t tol_decimals = 4;
  double tol_scale = 1.0;
  std::uint8_t tol_zero_suppression = 0;
  bool alt = false;
  double alt_factor = 25.4;
  std::uint8_t alt_decimals = 2;
  std::string alt_post;
  double alt_round = 0.0;
  std::uint8_t alt_unit = 2;
  std::uint8_t alt_zero_suppression = 0;
  std::uint8_t angular_unit = 0;
  bool suppress_ext1 = false;
  bool suppress_ext2 = false;
  bool suppress_dim1 = false;
  bool suppress_dim2 = false;
  std::uint8_t fit = 3;
  bool text_inside = false;
  bool suppress_outside_arrows = false;
  bool force_line_inside = false;
  std::uint8_t text_move = 0;
  double text_vertical_pos = 0.0;
  std::uint8_t tol_just = 1;
  std::uint8_t angular_zero_suppression = 0;
  std::uint8_t arc_symbol = 0;
  std::string leader_arrow_block;
  std::string dim_linetype;
  std::string ext_linetype1;
  std::string ext_linetype2;
  std::int16_t dim_lineweight = -2;  // DXF lineweight code: -1 ByLayer, -2 ByBlock, -3 Default
  std::int16_t ext_lineweight = -2;
  bool fixed_ext = false;
  double fixed_ext_length = 1.0;
  double jog_angle = 45.0;  // degrees

  // The built-in "Standard" style; also the value of every field a JSON object leaves out.
  static DimStyle standard();
  // The built-in metric "ISO-25" style.
  static DimStyle iso25();

  // Applies a patch of field keys or DIMxxx names, coercing loose values; returns the keys not applied.
  std::vector<std::string> apply_json(const nlohmann::json& patch);
  // A copy with a dimension's overrides applied; overrides that cannot apply are ignored.
  DimStyle with_overrides(const nlohmann::json& overrides) const;
  DimStyle with_overrides(const std::map<std::string, nlohmann::json>& overrides) const;
  // Places the text of a linear or aligned dimension left at its default place (not moved by the
  // user): midway along the dimension line, offset by the text height, gap and vertical placement,
  // scaled by this style's scale, else by `dimscale` when that is positive, else 1. Other kinds, and
  // styles whose text moves on its own (textMove not 0), are left as they are.
  void place_text(Dimension& dim, double dimscale) const;

  friend bool operator==(const DimStyle&, const DimStyle&) = default;
};

// The JSON object form with all 71 keys (non-finite reals as null).
nlohmann::json dim_style_to_json(const DimStyle& s);
// Reads the object or positional array form; absent fields keep their "Standard" values.
std::expected<DimStyle, std::string> dim_style_from_json(const nlohmann::json& j);

namespace dimstyle {

struct DimName {
  const char* dim;  // "DIMASZ"
  const char* key;  // "arrowSize"
};

// The 69 DIMxxx variables in their walk order.
std::span<const DimName> dim_names();
// The 71 field keys in field order.
std::span<const char* const> field_keys();
// The field key for a DIMxxx name or a field key (ASCII case ignored), or none.
std::optional<std::string_view> field_key(std::string_view name);

}  // namespace dimstyle

}  // namespace doc
