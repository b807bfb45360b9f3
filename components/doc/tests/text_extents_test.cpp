#include <gtest/gtest.h>

#include <numbers>

#include "doc/extents.hpp"
#include "drawing_fixtures.hpp"

using namespace doc;
using geom::Extents;
using fixtures::expect_box;

namespace {
Extents box_of(const EntityKind& k) {
  return extents::entity_extents(Drawing::new_(), Entity{Handle{1}, Common{}, k});
}
Text text(std::string value, HAlign h = HAlign::Left, VAlign v = VAlign::Baseline) {
  Text t;
  t.value = std::move(value);
  t.height = 1.0;
  t.halign = h;
  t.valign = v;
  return t;
}
MText mtext(std::string contents, double width, std::uint8_t attach) {
  return MText{.insert = {}, .height = 1.0, .width = width, .attach = attach, .contents = std::move(contents), .columns = std::nullopt};
}
}  // namespace

TEST(TextExtents, SingleLineJustifications) {
  struct Case {
    const char* what;
    Text t;
    double x0, y0, x1, y1;
  };
  Text centred = text("abc", HAlign::Center, VAlign::Middle);
  centred.align_pt = Vec3{10, 10, 0};
  Text bottom = text("abc", HAlign::Left, VAlign::Bottom);
  bottom.align_pt = Vec3{0, 0, 0};
  Text top = bottom;
  top.valign = VAlign::Top;
  Text middle_top = text("abc", HAlign::Middle, VAlign::Top);
  middle_top.align_pt = Vec3{0, 0, 0};
  Text fit = text("abc", HAlign::Fit);
  fit.insert = {1, 2, 0};
  fit.align_pt = Vec3{50, 50, 0};
  Text mirrored = text("abc");
  mirrored.width_factor = -2;
  Text zero_width = text("abc");
  zero_width.width_factor = 0;
  Text rotated = text("ab");
  rotated.rotation = std::numbers::pi / 2;
  Text left_with_align = text("abc");
  left_with_align.align_pt = Vec3{40, 40, 0};
  const Case cases[] = {
      {"left baseline", text("abc"), 0, 0, 2.7, 1},
      {"left baseline ignores the alignment point", left_with_align, 0, 0, 2.7, 1},
      {"centre middle", centred, 8.65, 9.5, 11.35, 10.5},
      {"bottom", bottom, 0, 1.0 / 3, 2.7, 4.0 / 3},
      {"top", top, 0, -1, 2.7, 0},
      {"middle halign is centred vertically whatever valign", middle_top, -1.35, -0.5, 1.35, 0.5},
      {"fit starts at the insertion point", fit, 1, 2, 3.7, 3},
      {"negative width factor", mirrored, 0, 0, 5.4, 1},
      {"zero width factor", zero_width, 0, 0, 0.027, 1},
      {"rotated a quarter turn", rotated, -1, 0, 0, 1.8},
      {"empty text as wide as one character", text(""), 0, 0, 0.9, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_box(extents::text_box(c.t, extents::text_width(c.t.value, 1).second), c.x0, c.y0, c.x1, c.y1);
  }
}

TEST(TextExtents, BlankTextHasNoBox) {
  EXPECT_TRUE(box_of(text("\\~\\~ ")).is_empty());
  EXPECT_TRUE(box_of(text("\t\u3000\u00A0")).is_empty());
  EXPECT_FALSE(box_of(text("\\~a")).is_empty());
  EXPECT_TRUE(box_of(mtext("  ", 0, 1)).is_empty());
  EXPECT_TRUE(extents::is_blank_text(""));
  EXPECT_FALSE(extents::is_blank_text("\xE2\x80\x8B"));  // zero-width space is not white space
}

TEST(TextExtents, PaperOrientedTextIsBoxedUnrotated) {
  Text t = text("ab");
  t.rotation = std::numbers::pi / 2;
  Common c;
  c.xdata = {{1001, "AcadAnnoPO"}, {1070, "1"}};
  expect_box(extents::text_kind_box(Entity{Handle{1}, c, t}, t), 0, 0, 1.8, 1);
}

TEST(TextExtents, MultilineText) {
  struct Case {
    const char* what;
    MText m;
    double x0, y0, x1, y1;
  };
  MText cols = mtext("ab", 2, 1);
  cols.columns = MTextColumns{};
  cols.columns->count = 3;
  cols.columns->gutter = 0.5;
  MText heights = cols;
  heights.columns->heights = {4, 6};
  MText fixed_height = cols;
  fixed_height.columns->height = 5;
  const Case cases[] = {
      {"two lines, no width", mtext("ab\\Pabcd", 0, 1), 0, -3.32, 3.2, 0},
      {"width caps the estimate", mtext("ab\\Pabcd", 2, 1), 0, -3.32, 2, 0},
      {"middle centre", mtext("abcd", 0, 5), -1.6, -0.83, 1.6, 0.83},
      {"bottom right", mtext("abcd", 0, 9), -3.2, 0, 0, 1.66},
      {"columns", cols, 0, -1.66, 7, 0},
      {"column heights", heights, 0, -6, 7, 0},
      {"fixed column height", fixed_height, 0, -5, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Extents b = extents::mtext_box(c.m);
    expect_box(b, c.x0, c.y0, c.x1, c.y1);
  }
}

TEST(TextExtents, AttributeDefinitionIsAsWideAsItsTag) {
  Attrib a;
  a.tag = "TAG";
  a.text.height = 1;
  expect_box(box_of(a), 0, 0, 2.7, 1);
}

TEST(ClipBoundary, Polygon) {
  const double nan = std::nan("");
  ClipBoundary two{{{5, 1}, {2, 4}}};
  EXPECT_EQ(ClipBoundary::polygon(two), (std::vector<Vec2>{{2, 1}, {5, 1}, {5, 4}, {2, 4}}));
  ClipBoundary big;
  big.points.assign(4096, Vec2{1, 1});
  EXPECT_EQ(ClipBoundary::polygon(big).size(), 4096u);
  big.points.push_back({1, 1});
  EXPECT_TRUE(ClipBoundary::polygon(big).empty());
  EXPECT_FALSE(ClipBoundary::is_active(big));
  EXPECT_TRUE(ClipBoundary::polygon(ClipBoundary{{{0, 0}, {nan, 1}, {2, 2}}}).empty());
  EXPECT_TRUE(ClipBoundary::is_active(ClipBoundary{{{3, 3}, {3, 3}}}));
  EXPECT_FALSE(ClipBoundary::is_active(ClipBoundary{{{3, 3}}}));
  ClipBoundary off = two;
  off.enabled = false;
  EXPECT_FALSE(ClipBoundary::is_active(off));
}

TEST(Wipeout, BoundaryClosingAndVertexMoves) {
  const Vec2 A{0, 0}, B{1, 0}, C{1, 1}, P{5, 5};
  EXPECT_EQ(Wipeout::closed_boundary({A, B, C}), (std::vector<Vec2>{A, B, C, A}));
  EXPECT_EQ(Wipeout::closed_boundary({A, B, C, A}), (std::vector<Vec2>{A, B, C, A}));
  std::vector<Vec2> closed{A, B, C, A};
  EXPECT_TRUE(Wipeout::set_boundary_point(closed, 0, P.x, P.y));
  EXPECT_EQ(closed, (std::vector<Vec2>{P, B, C, P}));
  std::vector<Vec2> open{A, B, C};
  EXPECT_TRUE(Wipeout::set_boundary_point(open, 2, A.x, A.y));
  EXPECT_EQ(open, (std::vector<Vec2>{A, B, A, A}));
  std::vector<Vec2> unchanged{A, B, C, A};
  EXPECT_FALSE(Wipeout::set_boundary_point(unchanged, 1, std::nan(""), 0));
  EXPECT_FALSE(Wipeout::set_boundary_point(unchanged, 3, 9, 9));
  EXPECT_EQ(unchanged, (std::vector<Vec2>{A, B, C, A}));
}
