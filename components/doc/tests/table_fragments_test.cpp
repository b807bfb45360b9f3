#include <gtest/gtest.h>

#include <cmath>

#include "doc/table_fragments.hpp"

using namespace doc;

namespace {
using Rows = std::vector<std::uint32_t>;

Table table(std::size_t rows, double row_h = 10.0, std::vector<double> cols = {20.0, 30.0}) {
  Table t;
  t.insert = {100, 200, 0};
  t.col_widths = std::move(cols);
  t.row_heights.assign(rows, row_h);
  return t;
}
TableBreak broken(double height) {
  TableBreak b;
  b.enabled = true;
  b.height = height;
  return b;
}
std::vector<Rows> rows_of(const std::vector<TableFragment>& fs) {
  std::vector<Rows> out;
  for (const auto& f : fs) out.push_back(f.rows);
  return out;
}
}  // namespace

TEST(TableFragments, UnbrokenCases) {
  Table off = table(3);
  Table disabled = table(3);
  disabled.breaks = broken(5);
  disabled.breaks->enabled = false;
  Table zero = table(3);
  zero.breaks = broken(0);
  zero.breaks->heights = {-1, std::nan("")};
  for (const Table* t : {&off, &disabled, &zero}) {
    auto fs = table_fragments(*t);
    ASSERT_EQ(fs.size(), 1u);
    EXPECT_EQ(fs[0].rows, (Rows{0, 1, 2}));
    EXPECT_EQ(fs[0].offset, (Vec2{100, 200}));
    EXPECT_EQ(table_grip_points(*t), (std::vector<Vec2>{{100, 200}}));
  }
  EXPECT_EQ(table_fragments(table(12'000))[0].rows.size(), 10'000u);
}

TEST(TableFragments, LabelRowsRepeatOnTop) {
  Table t = table(5);
  t.title = t.header = true;
  t.breaks = broken(25);  // labels (20) plus one body row (10) exceed it
  t.breaks->repeat_top = true;
  EXPECT_EQ(rows_of(table_fragments(t)), (std::vector<Rows>{{0, 1, 2}, {0, 1, 3}, {0, 1, 4}}));
  t.breaks->repeat_top = false;
  EXPECT_EQ(rows_of(table_fragments(t)), (std::vector<Rows>{{0, 1, 2}, {3, 4}}));
}

TEST(TableFragments, BottomRowRepeat) {
  Table t = table(5);
  t.header = true;
  t.breaks = broken(30);
  t.breaks->repeat_bottom = true;
  // Body rows 1..3, bottom row 4 (10) counted in every fragment.
  EXPECT_EQ(rows_of(table_fragments(t)), (std::vector<Rows>{{0, 1, 4}, {2, 3, 4}}));
  Table small = table(2);
  small.header = true;
  small.breaks = broken(5);
  small.breaks->repeat_bottom = true;  // N <= L + 1: the last row is an ordinary body row
  EXPECT_EQ(rows_of(table_fragments(small)), (std::vector<Rows>{{0, 1}}));
}

TEST(TableFragments, PerFragmentHeightsAndBadRowHeights) {
  Table t = table(8);
  t.breaks = broken(0);
  t.breaks->heights = {50};
  EXPECT_EQ(rows_of(table_fragments(t)), (std::vector<Rows>{{0, 1, 2, 3, 4}, {5, 6, 7}}));
  Table bad = table(4);
  bad.row_heights = {10, -5, std::nan(""), 10};
  bad.breaks = broken(10);
  // Rows of no height fit beside any other; placement counts them as 0 too.
  auto fs = table_fragments(bad);
  EXPECT_EQ(rows_of(fs), (std::vector<Rows>{{0, 1, 2}, {3}}));
  bad.breaks->direction = TableBreakDirection::Down;
  EXPECT_EQ(table_fragments(bad)[1].offset, (Vec2{100, 190}));
}

TEST(TableFragments, PlacementAndOffsets) {
  Table t = table(3);
  t.breaks = broken(10);
  t.breaks->direction = TableBreakDirection::Down;
  t.breaks->spacing = 2;
  t.breaks->offsets = {{5, 0}};
  auto fs = table_fragments(t);
  ASSERT_EQ(fs.size(), 3u);
  EXPECT_EQ(fs[0].offset, (Vec2{100, 200}));
  EXPECT_EQ(fs[1].offset, (Vec2{105, 188}));
  EXPECT_EQ(fs[2].offset, (Vec2{100, 176}));
  EXPECT_EQ(table_grip_points(t), (std::vector<Vec2>{{100, 200}, {105, 188}, {100, 176}}));

  t.breaks->direction = TableBreakDirection::Left;
  t.breaks->offsets = {{std::nan(""), 1}};
  fs = table_fragments(t);
  EXPECT_EQ(fs[1].offset, (Vec2{48, 200}));
  EXPECT_EQ(fs[2].offset, (Vec2{-4, 200}));
}

TEST(TableFragments, FragmentLimit) {
  Table t = table(1500);
  t.breaks = broken(10);
  auto fs = table_fragments(t);
  ASSERT_EQ(fs.size(), 1000u);
  EXPECT_EQ(fs.back().rows.size(), 501u);
}

TEST(TableFragments, CellAtAndExtents) {
  Table t = table(3);
  t.breaks = broken(20);
  t.breaks->spacing = 10;  // fragments {0,1} at x 100, {2} at x 160
  struct Case {
    Vec2 p;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> want;
  };
  const Case cases[] = {
      {{100, 200}, std::make_pair(0u, 0u)},
      {{125, 185}, std::make_pair(1u, 1u)},
      {{165, 195}, std::make_pair(2u, 0u)},
      {{99, 200}, std::nullopt},
      {{100, 201}, std::nullopt},
      {{155, 195}, std::nullopt},  // right of the first fragment, left of the second
      {{165, 185}, std::nullopt},  // below the single row of the second fragment
  };
  for (const auto& c : cases) EXPECT_EQ(table_cell_at(t, c.p), c.want) << c.p.x << "," << c.p.y;
  const auto box = table_extents(t);
  EXPECT_EQ(box.min, (Vec2{100, 180}));
  EXPECT_EQ(box.max, (Vec2{210, 200}));
  Table no_cols = table(2, 10, {});
  EXPECT_EQ(table_cell_at(no_cols, {100, 195}), std::nullopt);
}

TEST(TableFragments, EmptyTable) {
  const Table t = Table::default_();
  EXPECT_TRUE(t.col_widths.empty() && t.row_heights.empty() && t.cells.empty() && t.row_styles.empty());
  EXPECT_EQ(t.style, "Standard");
  EXPECT_EQ(t.text_height, 0.18);
  EXPECT_FALSE(t.title || t.header || t.breaks || t.data_link);
  auto fs = table_fragments(t);
  ASSERT_EQ(fs.size(), 1u);
  EXPECT_TRUE(fs[0].rows.empty());
  const auto box = table_extents(t);
  EXPECT_EQ(box.min, (Vec2{0, 0}));
  EXPECT_EQ(box.max, (Vec2{0, 0}));
}
