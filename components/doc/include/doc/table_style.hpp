#pragma once
// Table styles and their cell styles.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/color.hpp"
#include "doc/entity_kinds.hpp"

namespace doc {

struct CellBorder {
  Lineweight lineweight = Lineweight::by_block();
  Color color = Color::by_block();
  bool visible = true;
  friend bool operator==(const CellBorder&, const CellBorder&) = default;
};

enum class CellFormat : std::uint8_t { General, Decimal, Percent, Text };

struct CellStyle {
  // Border order: top, insideH, bottom, left, insideV, right.
  enum BorderIndex : std::size_t { Top, InsideH, Bottom, Left, InsideV, Right };

  std::string name = "Data";
  std::string text_style = "Standard";
  double text_height = 0.18;
  Color text_color = Color::by_block();
  std::optional<Color> fill;
  std::uint8_t align = 4;  // 1..9: top left .. bottom right
  double margin_h = 0.06;
  double margin_v = 0.06;
  std::array<CellBorder, 6> borders{};
  CellFormat format = CellFormat::General;
  std::uint8_t precision = 2;
  bool merge = false;

  static CellStyle default_();
  // Clamps sizes, align and precision; trims and cuts the name; a blank text style becomes "Standard".
  CellStyle normalized() const;
  // "data", "title" or "header" in any ASCII case (not trimmed).
  static bool is_builtin_name(std::string_view name);
  // The text a cell of this style shows for a number.
  std::string format_number(double v) const;

  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// "data", "title" or "header" in any ASCII case.
bool is_builtin_cell_style_name(std::string_view name);

struct TableStyle {
  static constexpr std::size_t kMaxCellStyles = 64;

  std::string name = "Standard";
  double text_height = 0.18;
  double margin = 0.06;
  bool title = true;
  bool header = true;
  std::vector<CellStyle> cell_styles;

  static TableStyle standard();
  // "Standard" sized for a metric drawing.
  static TableStyle metric_standard();

  std::optional<CellStyle> builtin_cell_style(std::string_view name) const;
  // Stored, then built-in, then stored Data, then built-in Data.
  CellStyle cell_style(std::string_view name) const;
  std::vector<std::string> cell_style_names() const;
  void set_cell_style(CellStyle style);

  friend bool operator==(const TableStyle&, const TableStyle&) = default;
};

nlohmann::ordered_json cell_style_to_json(const CellStyle& s);
nlohmann::ordered_json table_style_to_json(const TableStyle& s);

}  // namespace doc
