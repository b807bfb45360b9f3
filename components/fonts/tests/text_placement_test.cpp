#include "fonts/text_placement.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "fonts/stroke_font.hpp"

namespace {

using namespace fonts::text_placement;
const fonts::FontFace kStroke = fonts::StrokeFace{};

double top_of(const fonts::TextLayout& l) {
  double top = -1e300;
  for (const auto& line : l.strokes)
    for (auto p : line) top = std::max(top, p.y);
  return top;
}

TEST(TextPlacement, AlignmentsAnchorsAndMirrors) {
  // "A" at height 15 in the stroke font is 10 wide.
  TextPlacement p;
  p.height = 15;
  p.insertion_point = {5, 5};
  p.alignment_point = geom::Vec2{100, 0};
  // Left, baseline: at the insertion point even with an alignment point stored.
  auto left = layout_text_entity(kStroke, "A", p);
  EXPECT_DOUBLE_EQ(left.layout.strokes[0][0].x, 5.0);
  EXPECT_DOUBLE_EQ(left.layout.strokes[0][0].y, 5.0);
  EXPECT_EQ(start_point(kStroke, "A", p), (geom::Vec2{5, 5}));

  p.halign = HAlign::Right;
  auto right = layout_text_entity(kStroke, "A", p);
  EXPECT_DOUBLE_EQ(right.layout.strokes[0][0].x, 90.0);
  EXPECT_DOUBLE_EQ(right.layout.strokes[0][0].y, 0.0);
  const geom::Vec2 start = start_point(kStroke, "A", p);
  EXPECT_DOUBLE_EQ(start.x, 90.0);
  EXPECT_DOUBLE_EQ(start.y, 0.0);

  // Bottom alignment in the stroke font raises the baseline by a third of the height.
  p.halign = HAlign::Left;
  p.valign = VAlign::Bottom;
  EXPECT_DOUBLE_EQ(layout_text_entity(kStroke, "A", p).layout.strokes[0][0].y, 5.0);

  // Backwards at the origin: x from −W to 0.
  TextPlacement b;
  b.height = 15;
  b.backwards = true;
  const auto back = layout_text_entity(kStroke, "A", b);
  EXPECT_DOUBLE_EQ(back.min.x, -10.0);
  EXPECT_DOUBLE_EQ(back.max.x, 0.0);
  EXPECT_DOUBLE_EQ(back.min.y, -5.0);  // the descent
  EXPECT_DOUBLE_EQ(back.max.y, 15.0);
}

TEST(TextPlacement, FitAlignedAndMiddle) {
  TextPlacement p;
  p.height = 15;
  p.insertion_point = {0, 0};
  p.alignment_point = geom::Vec2{0, 20};  // 20 away, straight up
  p.halign = HAlign::Fit;
  const auto fit = layout_text_entity(kStroke, "A", p);
  EXPECT_NEAR(fit.layout.width, 20.0, 1e-9);
  EXPECT_NEAR(fit.layout.strokes[0][1].x, -15.0, 1e-9);  // the apex, rotated a quarter turn
  p.halign = HAlign::Aligned;
  p.alignment_point = geom::Vec2{20, 0};
  const auto aligned = layout_text_entity(kStroke, "A", p);
  EXPECT_NEAR(top_of(aligned.layout), 30.0, 1e-9);

  // Middle centres on what is drawn: underscores sit one grid unit below the baseline.
  TextPlacement m;
  m.height = 6;
  m.halign = HAlign::Middle;
  m.alignment_point = geom::Vec2{0, 0};
  const auto under = layout_text_entity(kStroke, "___", m);
  EXPECT_NEAR(under.layout.strokes[0][0].y, 0.0, 1e-12);
  const auto empty = fonts::stroke_font::layout_text("", 6, 1, 0, fonts::Direction::LeftToRight);
  EXPECT_EQ(alignment_offset(kStroke, empty, 6, HAlign::Middle, VAlign::Baseline), (geom::Vec2{0, -3}));
  EXPECT_EQ(alignment_offset(kStroke, empty, 6, HAlign::Left, VAlign::Top), (geom::Vec2{0, -6}));
}

}  // namespace
