#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render/dim_graphics.hpp"
#include "render/scene.hpp"
#include "scene_fixture.hpp"

namespace {

using geom::Vec2;
using namespace render::dim;

doc::Dimension linear(Vec2 a, Vec2 b, Vec2 on_line) {
  doc::Dimension d;
  d.kind.type = doc::DimKind::Type::Linear;
  d.p13 = {a.x, a.y, 0};
  d.p14 = {b.x, b.y, 0};
  d.defpt = {on_line.x, on_line.y, 0};
  return d;
}

TEST(DimRecord, CutGapSplitsKeepsKindsAndIndexLists) {
  DimGraphics g;
  g.push_line({{0, 0}, {10, 0}});
  g.push_extension_line(Polyline{{0, -5}, {10, -5}}, true);
  g.push_text_line({{0, 5}, {2, 5}, {4, 5}});
  g.cut_gap({5, 0}, 1.0, 0);  // dimension lines only
  ASSERT_EQ(g.lines.size(), 4u);
  EXPECT_EQ(g.lines[0], (Polyline{{0, 0}, {4, 0}}));
  EXPECT_EQ(g.lines[1], (Polyline{{6, 0}, {10, 0}}));
  EXPECT_EQ(g.line_kinds, (std::vector<std::uint8_t>{0, 0, 1, 0}));
  EXPECT_EQ(g.second_extension_lines, std::vector<std::size_t>{2});
  EXPECT_EQ(g.text_lines, std::vector<std::size_t>{3});

  g.cut_gap({5, -5}, 1.0, 1);  // the listed extension line leaves both pieces listed
  EXPECT_EQ(g.second_extension_lines, (std::vector<std::size_t>{2, 3}));
  g.cut_gap({2, 5}, 10.0, 2);  // a circle covering a whole line removes it
  EXPECT_TRUE(g.text_lines.empty());
  EXPECT_EQ(g.lines.size(), g.line_kinds.size());
  g.cut_gap({0, 0}, -1.0, 2);  // not a radius: nothing happens
  g.cut_gap({NAN, 0}, 1.0, 2);
  EXPECT_EQ(g.lines.size(), g.line_kinds.size());
  g.push_line({{1, 1}});  // a single point is never a line
  EXPECT_EQ(g.lines.size(), g.line_kinds.size());
}

TEST(DimRecord, ExtensionLines) {
  doc::DimStyle s = doc::DimStyle::standard();
  EXPECT_FALSE(extension_line({1, 1}, {1, 1}, s, 1.0));
  const auto plain = extension_line({0, 0}, {0, 10}, s, 2.0);
  ASSERT_TRUE(plain);
  EXPECT_NEAR((*plain)[0].y, 0.125, 1e-12);
  EXPECT_NEAR((*plain)[1].y, 10.36, 1e-12);
  s.fixed_ext = true;
  s.fixed_ext_length = 0.0;
  const auto fixed0 = extension_line({0, 0}, {0, 10}, s, 1.0);
  EXPECT_NEAR((*fixed0)[0].y, 10.0, 1e-12);
  s.fixed_ext_length = 20.0;  // longer than the line: the usual offset start
  EXPECT_NEAR((*extension_line({0, 0}, {0, 10}, s, 1.0))[0].y, 0.0625, 1e-12);
}

TEST(DimRecord, TextForMtext) {
  EXPECT_EQ(text_for_mtext("50%%"), "50%%%%");
  EXPECT_EQ(text_for_mtext("\u230010"), "%%c10");
  EXPECT_EQ(text_for_mtext("%\u2300"), "%%%%%c");
  EXPECT_EQ(text_for_mtext("45\u00b0 5%"), "45\u00b0 5%");
}

TEST(DimText, LengthFormatting) {
  struct Case {
    double value;
    void (*setup)(doc::DimStyle&);
    const char* want;
  };
  const Case cases[] = {
      {10.0, [](doc::DimStyle&) {}, "10.0000"},
      {0.5, [](doc::DimStyle& s) { s.zero_suppression = 4 | 8; }, ".5"},
      {2.25, [](doc::DimStyle& s) { s.decimals = 2, s.decimal_separator = ","; }, "2,25"},
      {3.0, [](doc::DimStyle& s) { s.decimals = 1, s.post = "<> mm"; }, "3.0 mm"},
      {3.0, [](doc::DimStyle& s) { s.decimals = 0, s.post = "m"; }, "3m"},
      {1.26, [](doc::DimStyle& s) { s.decimals = 2, s.round = 0.25; }, "1.25"},
      {2.5, [](doc::DimStyle& s) { s.linear_unit = 5, s.decimals = 3; }, "2 1/2"},
      {30.5, [](doc::DimStyle& s) { s.linear_unit = 4, s.decimals = 4; }, "2'-6 1/2\""},
      {-0.00001, [](doc::DimStyle& s) { s.decimals = 2; }, "0.00"},
      {1.0, [](doc::DimStyle& s) { s.decimals = 1, s.tolerance = true, s.tol_plus = s.tol_minus = 0.1, s.tol_decimals = 1; },
       "1.0%%p0.1"},
  };
  for (const Case& c : cases) {
    doc::DimStyle s = doc::DimStyle::standard();
    c.setup(s);
    EXPECT_EQ(format_length_text(c.value, s), c.want) << c.want;
  }
  EXPECT_EQ(format_angle_text(std::numbers::pi / 2, 0, 0, 0), "90%%d");
  EXPECT_EQ(format_angle_text(std::numbers::pi / 4, 0, 2, 2), "45%%d");
  EXPECT_EQ(format_angle_text(std::numbers::pi / 2, 2, 1, 0), "100.0g");
  EXPECT_EQ(format_angle_text(0.5 * std::numbers::pi / 180.0, 1, 2, 0), "0%%d30'");
}

TEST(DimBuild, LinearDimension) {
  const doc::Dimension d = linear({0, 0}, {10, 0}, {10, 5});
  const DimGraphics g = build_graphics_default_font(d, doc::DimStyle::standard(), 1.0);
  EXPECT_DOUBLE_EQ(g.measurement, 10.0);
  EXPECT_EQ(g.raw_text, "10.0000");
  EXPECT_EQ(g.text, "10.0000");
  EXPECT_EQ(g.second_extension_lines.size(), 1u);
  EXPECT_EQ(std::count(g.line_kinds.begin(), g.line_kinds.end(), 1), 2);
  EXPECT_EQ(g.fills.size(), 2u);  // two closed filled arrowheads
  EXPECT_NEAR(g.text_position.x, 5.0, 1e-9);
  EXPECT_NEAR(g.text_position.y, 5.0, 1e-9);
  EXPECT_FALSE(g.text_strokes.empty());
  EXPECT_DOUBLE_EQ(g.text_height, 0.18);
  // The text sits on the dimension line, which stops short of it on both sides.
  std::size_t dim_lines_at_5 = 0;
  for (std::size_t i = 0; i < g.lines.size(); ++i) {
    if (g.line_kinds[i] != 0) continue;
    for (const Vec2 p : g.lines[i]) EXPECT_FALSE(std::fabs(p.y - 5.0) < 1e-9 && std::fabs(p.x - 5.0) < 0.2);
    dim_lines_at_5 += std::fabs(g.lines[i].front().y - 5.0) < 1e-9;
  }
  EXPECT_EQ(dim_lines_at_5, 2u);
}

TEST(DimBuild, ScaleFontRotationAndSuppressedText) {
  doc::Dimension d = linear({0, 0}, {10, 0}, {10, 5});
  doc::DimStyle s = doc::DimStyle::standard();
  s.scale = 0.0;
  EXPECT_DOUBLE_EQ(build_graphics_default_font(d, s, 2.5).text_height, 0.18 * 2.5);
  EXPECT_DOUBLE_EQ(build_graphics_default_font(d, s, 0.0).text_height, 0.18);
  EXPECT_DOUBLE_EQ(build_graphics_default_font(d, s, NAN).text_height, 0.18);
  DimTextFont f;
  f.fixed_height = 0.5;
  EXPECT_DOUBLE_EQ(build_graphics(d, s, 3.0, f).text_height, 0.5);

  EXPECT_DOUBLE_EQ(build_graphics_default_font(d, s, 1.0).text_rotation, 0.0);
  d.text_rotation = 0.3;
  EXPECT_DOUBLE_EQ(build_graphics_default_font(d, s, 1.0).text_rotation, 0.3);

  d.text = " ";
  s.text_fill = 1;
  s.text_gap = -0.09;
  d.marks.inspect = doc::Inspection{0, "A", "B"};
  const DimGraphics g = build_graphics_default_font(d, s, 1.0);
  EXPECT_EQ(g.raw_text, "A  B");  // the inspection label and rate without a value
}

TEST(DimBuild, EmptyTextDrawsNoTextParts) {
  doc::Dimension d = linear({0, 0}, {10, 0}, {10, 5});
  d.text = " ";
  doc::DimStyle s = doc::DimStyle::standard();
  s.text_fill = 1;
  s.text_gap = -0.09;
  const DimGraphics g = build_graphics_default_font(d, s, 1.0);
  EXPECT_TRUE(g.raw_text.empty());
  EXPECT_TRUE(g.text.empty());
  EXPECT_TRUE(g.text_lines.empty());
  EXPECT_TRUE(g.text_background.empty());
  EXPECT_TRUE(g.text_strokes.empty());
}

TEST(DimBuild, FramesBoxesAndBackground) {
  doc::Dimension d = linear({0, 0}, {10, 0}, {10, 5});
  doc::DimStyle s = doc::DimStyle::standard();
  s.text_gap = -0.09;
  s.text_fill = 1;
  DimGraphics g = build_graphics_default_font(d, s, 1.0);
  EXPECT_EQ(g.text_lines.size(), 4u);  // the basic dimension's box
  EXPECT_EQ(g.text_background.size(), 4u);

  d.marks.inspect = doc::Inspection{1, "", ""};
  g = build_graphics_default_font(d, s, 1.0);
  EXPECT_EQ(g.text_lines.size(), 4u);  // top, bottom and two pointed ends; no box
  EXPECT_EQ(g.lines[g.text_lines[2]].size(), 3u);
  d.marks.inspect = doc::Inspection{0, "L", "R"};
  g = build_graphics_default_font(d, s, 1.0);
  EXPECT_EQ(g.text_lines.size(), 6u);  // two separators, then the frame
  EXPECT_EQ(g.raw_text, "L  10.0000  R");
  EXPECT_EQ(g.lines[g.text_lines.back()].size(), 13u);
  d.marks.inspect = doc::Inspection{2, "", ""};
  EXPECT_EQ(build_graphics_default_font(d, s, 1.0).text_lines.size(), 4u);  // shape "none": the box again
}

TEST(DimBuild, BreaksCutEveryLineUpToALimit) {
  doc::Dimension d = linear({0, 0}, {10, 0}, {10, 5});
  const std::size_t before = build_graphics_default_font(d, doc::DimStyle::standard(), 1.0).lines.size();
  d.marks.breaks.push_back({{2, 5, 0}, 0.5, false});
  EXPECT_EQ(build_graphics_default_font(d, doc::DimStyle::standard(), 1.0).lines.size(), before + 1);
  d.marks.breaks.assign(1000, {{20, 20, 0}, 0.5, false});
  d.marks.breaks.push_back({{2, 5, 0}, 0.5, false});  // the 1,001st is ignored
  EXPECT_EQ(build_graphics_default_font(d, doc::DimStyle::standard(), 1.0).lines.size(), before);
}

TEST(DimBuild, OtherKindsMeasure) {
  doc::DimStyle s = doc::DimStyle::standard();
  s.decimals = 2;
  doc::Dimension r;
  r.kind.type = doc::DimKind::Type::Radius;
  r.defpt = {0, 0, 0};
  r.p15 = {3, 4, 0};
  r.text_mid = {1.5, 2, 0};
  DimGraphics g = build_graphics_default_font(r, s, 1.0);
  EXPECT_DOUBLE_EQ(g.measurement, 5.0);
  EXPECT_EQ(g.raw_text, "R5.00");
  r.kind.type = doc::DimKind::Type::Diameter;
  r.defpt = {-3, -4, 0};
  g = build_graphics_default_font(r, s, 1.0);
  EXPECT_DOUBLE_EQ(g.measurement, 10.0);
  EXPECT_EQ(g.text, "\u230010.00");

  doc::Dimension a;
  a.kind.type = doc::DimKind::Type::Angular3P;
  a.p15 = {0, 0, 0};
  a.p13 = {5, 0, 0};
  a.p14 = {0, 5, 0};
  a.defpt = {3, 3, 0};
  g = build_graphics_default_font(a, s, 1.0);
  EXPECT_NEAR(g.measurement, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(g.text, "90\u00b0");
  a.defpt = {-3, -3, 0};  // the arc on the other side measures the reflex angle
  EXPECT_NEAR(build_graphics_default_font(a, s, 1.0).measurement, 1.5 * std::numbers::pi, 1e-12);

  doc::Dimension two;  // two lines crossing at the origin, the arc in the first quadrant
  two.kind.type = doc::DimKind::Type::Angular;
  two.p13 = {-5, 0, 0};
  two.p14 = {5, 0, 0};
  two.p15 = {0, -5, 0};
  two.defpt = {0, 5, 0};
  two.p16 = {2, 1, 0};
  EXPECT_NEAR(build_graphics_default_font(two, s, 1.0).measurement, std::numbers::pi / 2, 1e-12);

  doc::Dimension o;
  o.kind.type = doc::DimKind::Type::Ordinate;
  o.kind.x_type = true;
  o.defpt = {1, 1, 0};
  o.p13 = {4, 2, 0};
  o.p14 = {5, 6, 0};
  g = build_graphics_default_font(o, s, 1.0);
  EXPECT_DOUBLE_EQ(g.measurement, 3.0);
  EXPECT_NEAR(g.text_rotation, std::numbers::pi / 2, 1e-12);

  doc::Dimension arc;
  arc.kind.type = doc::DimKind::Type::ArcLength;
  arc.p15 = {0, 0, 0};
  arc.p13 = {2, 0, 0};
  arc.p14 = {0, 2, 0};
  arc.defpt = {2, 2, 0};
  g = build_graphics_default_font(arc, s, 1.0);
  EXPECT_NEAR(g.measurement, std::numbers::pi, 1e-12);
  EXPECT_EQ(g.raw_text, "\u23123.14");
}

TEST(DimScene, DimensionWithoutBlockIsDrawnFromItsGraphics) {
  doc::Drawing dr = doc::Drawing::new_();
  dr.add_entity(std::nullopt, render::scene::testing::on_layer("0"), linear({0, 0}, {10, 0}, {10, 5}));
  render::scene::SceneSettings settings;
  const auto s = render::scene::build(dr, std::nullopt, settings, false);
  ASSERT_TRUE(s) << s.error();
  EXPECT_GT(render::scene::testing::count_kind(*s, render::scene::PrimKind::Fill), 0u);
  EXPECT_NEAR(s->bounds.min.x, -0.0, 0.2);
  EXPECT_NEAR(s->bounds.max.x, 10.0, 0.2);
  EXPECT_NEAR(s->bounds.max.y, 5.18, 0.1);
}

}  // namespace
