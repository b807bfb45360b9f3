#pragma once
// What a table shows: cell fills, border lines and cell texts, computed from its grid, merges and
// cell styles, for every fragment of a broken table. The scene draws it; the DXF writer can build a
// table's block from it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/table_style.hpp"
#include "geom/types.hpp"

namespace render::table {

inline constexpr std::size_t kMaxAxis = 10'000;
inline constexpr std::size_t kMaxCells = 1'000'000;

struct TableFill {
  std::array<geom::Vec2, 4> corners;  // lower-left, lower-right, upper-right, upper-left
  doc::Color color;
};
struct TableLine {
  geom::Vec2 start, end;
  doc::Color color;
  doc::Lineweight lineweight;
};
struct TableText {
  std::string text_style;
  std::string text;
  std::uint32_t row = 0, column = 0;
  geom::Vec2 anchor;
  double height = 0.0;
  doc::Color color;
  std::uint8_t align = 1;
};

struct TableGraphics {
  std::vector<TableFill> fills;
  std::vector<TableLine> lines;
  std::vector<TableText> texts;
  // The four edges of a rectangle hanging down from its top-left corner (x, y), ByBlock.
  void add_outline(double x, double y, double width, double height);
};

struct CoveredCells {
  bool complete = true;
  std::vector<std::vector<bool>> covered;  // rows × columns
};

doc::TableStyle style_for(const doc::Drawing& drawing, const doc::Table& table);
// count + 1 running sums of the first `count` sizes; sizes that are not finite count 0.
std::vector<double> offsets(const std::vector<double>& sizes, std::size_t count);
CoveredCells covered_cells(const doc::Table& table);
// One unbroken table laid out at its insertion point.
TableGraphics layout(const doc::Drawing& drawing, const doc::Table& table);
// Every fragment of the table laid out; texts carry the table's own row numbers.
TableGraphics graphics(const doc::Drawing& drawing, const doc::Table& table);

}  // namespace render::table
