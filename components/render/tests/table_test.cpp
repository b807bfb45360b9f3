#include <gtest/gtest.h>

#include <cmath>

#include "render/scene.hpp"
#include "render/table.hpp"
#include "scene_fixture.hpp"

namespace {

using namespace render::table;

// Title, Header and Data cell styles told apart by their fill colours 1, 2 and 3.
doc::Drawing styled_drawing() {
  doc::Drawing d = doc::Drawing::new_();
  doc::TableStyle ts = doc::TableStyle::standard();
  ts.name = "Coloured";
  std::uint8_t colour = 1;
  for (const char* name : {"Title", "Header", "Data"}) {
    doc::CellStyle cs = ts.cell_style(name);
    cs.name = name;
    cs.fill = doc::Color::from_index(colour++);
    ts.set_cell_style(cs);
  }
  d.table_styles.push_back(ts);
  return d;
}

doc::Table grid(std::size_t rows, std::size_t cols) {
  doc::Table t;
  t.style = "coloured";  // found whatever the case
  t.insert = {0, 10, 0};
  t.col_widths.assign(cols, 2.0);
  t.row_heights.assign(rows, 1.0);
  t.cells.assign(rows, std::vector<doc::TableCell>(cols));
  t.title = t.header = true;
  return t;
}

std::vector<int> fill_colours(const TableGraphics& g) {
  std::vector<int> out;
  for (const auto& f : g.fills) out.push_back(f.color.index);
  return out;
}

TEST(TableLayout, RowsTakeTitleHeaderAndDataStyles) {
  const doc::Drawing d = styled_drawing();
  doc::Table t = grid(3, 2);
  EXPECT_EQ(fill_colours(layout(d, t)), (std::vector<int>{1, 1, 2, 2, 3, 3}));
  t.title = false;
  EXPECT_EQ(fill_colours(layout(d, t)), (std::vector<int>{2, 2, 3, 3, 3, 3}));
  t.row_styles = {"", " data "};
  EXPECT_EQ(fill_colours(layout(d, t)), (std::vector<int>{2, 2, 3, 3, 3, 3}));
}

TEST(TableLayout, MergedTitleSpansTheTable) {
  const doc::Drawing d = styled_drawing();
  doc::Table t = grid(3, 2);
  t.cells[0][0].merged = std::pair{1u, 2u};
  t.cells[0][0].text = "Title";
  t.cells[0][1].text = "covered";
  const TableGraphics g = layout(d, t);
  EXPECT_EQ(fill_colours(g), (std::vector<int>{1, 2, 2, 3, 3}));
  ASSERT_EQ(g.texts.size(), 1u);
  EXPECT_NEAR(g.texts[0].anchor.x, 2.0, 1e-12);  // centred across the whole width (align 2 or 5 or 8)
  // No vertical line inside the title row.
  for (const auto& l : g.lines) {
    const bool vertical_inside = l.start.x == 2.0 && l.end.x == 2.0 && std::max(l.start.y, l.end.y) > 9.0;
    EXPECT_FALSE(vertical_inside);
  }
  // The outer top edge is one joined line across both columns.
  const bool joined = std::ranges::any_of(g.lines, [](const TableLine& l) {
    return l.start == geom::Vec2{0, 10} && l.end == geom::Vec2{4, 10};
  });
  EXPECT_TRUE(joined);
}

TEST(TableLayout, LimitsAndEdges) {
  const doc::Drawing d = styled_drawing();
  doc::Table t = grid(3, 2);
  t.cells[2][1].merged = std::pair{5u, 5u};  // past the table: clipped
  EXPECT_EQ(layout(d, t).fills.size(), 6u);
  EXPECT_TRUE(layout(d, grid(0, 3)).lines.empty());
  doc::Table huge = grid(2000, 600);
  huge.cells.clear();
  const TableGraphics outline = layout(d, huge);
  EXPECT_EQ(outline.lines.size(), 4u);
  EXPECT_TRUE(outline.fills.empty());
  EXPECT_EQ(offsets({1.0, NAN, 2.0}, 3), (std::vector<double>{0, 1, 1, 3}));

  t = grid(3, 2);
  t.text_height = 0.36;  // twice the style's height: texts and margins double
  t.cells[2][0].text = "x";
  const TableGraphics g = layout(d, t);
  ASSERT_EQ(g.texts.size(), 1u);
  EXPECT_NEAR(g.texts[0].height, 2 * doc::TableStyle::standard().cell_style("Data").text_height, 1e-12);
}

TEST(TableDraw, TablesAppearInScenesWithTheirTexts) {
  doc::Drawing d = styled_drawing();
  doc::Table t = grid(3, 2);
  t.cells[1][0].text = "Head";
  d.add_entity(std::nullopt, render::scene::testing::on_layer("0"), t);
  const auto s = render::scene::build(d, std::nullopt, {}, false);
  ASSERT_TRUE(s);
  EXPECT_EQ(render::scene::testing::count_kind(*s, render::scene::PrimKind::Fill), 6u);  // stroke-font text adds no fills
  EXPECT_NEAR(s->bounds.max.x, 4.0, 1e-9);
  EXPECT_NEAR(s->bounds.min.y, 7.0, 1e-9);
  render::scene::SceneSettings no_fills;
  no_fills.show_fills = 0;
  const auto lines_only = render::scene::build(d, std::nullopt, no_fills, false);
  EXPECT_EQ(render::scene::testing::count_kind(*lines_only, render::scene::PrimKind::Fill), 0u);
}

}  // namespace
