#include "fonts/outline_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "font_files.hpp"
#include "fonts/stroke_font.hpp"

namespace {

using fonts_test::kDejaVu;

// DejaVu Sans: 2048 units per em, capitals 1493 high, A advances 1401 and V 1401.
constexpr double kCap = 1493 * 1000.0 / 2048;
constexpr double kA = 1401 * 1000.0 / 2048;

const fonts::FaceRef& sans() {
  static const fonts::FaceRef f{fonts_test::read_file(kDejaVu / "DejaVuSans.ttf"), 0};
  return f;
}

TEST(OutlineText, WidthsFromTheRealFont) {
  EXPECT_DOUBLE_EQ(*fonts::text_width(sans(), "A", 10, 1), kA * 10 / kCap);
  EXPECT_DOUBLE_EQ(*fonts::text_width(sans(), "AA", 10, 0.5), kA * 10 / kCap);
  EXPECT_EQ(*fonts::text_width(sans(), "", 10, 1), 0.0);
  EXPECT_EQ(*fonts::text_width(sans(), "\u200B\u2060", 10, 1), 0.0);
  EXPECT_DOUBLE_EQ(*fonts::text_width(sans(), "A", 10, NAN), kA * 10 / kCap);
  EXPECT_DOUBLE_EQ(*fonts::text_width(sans(), "A", 10, -1), -kA * 10 / kCap);
  EXPECT_DOUBLE_EQ(*fonts::text_width(sans(), "A", -2, 1), -2 * kA / kCap);  // the height as given
  EXPECT_FALSE(fonts::text_width({std::make_shared<const fonts::FontBytes>(4, 0), 0}, "A", 1, 1));
}

TEST(OutlineText, LayoutPlacesFilledGlyphs) {
  const auto l = fonts::layout_outline_text(sans(), "A A", 10, 1, 0, fonts::Direction::LeftToRight);
  ASSERT_TRUE(l);
  ASSERT_EQ(l->fills.size(), 2u);  // the space advances without a fill
  ASSERT_EQ(l->glyphs.size(), 2u);
  EXPECT_EQ(l->glyphs[1].fill, 1u);
  EXPECT_EQ(l->glyphs[0].glyph_id, 36u);
  EXPECT_EQ(l->glyphs[0].code_point, U'A');
  const double s = 10 / kCap, space = fonts::glyph_outline(sans(), false, U' ')->advance * s;
  EXPECT_DOUBLE_EQ(l->glyphs[1].origin.x, kA * s + space);
  EXPECT_DOUBLE_EQ(l->glyphs[0].y_axis.y, 1000 * s);
  EXPECT_DOUBLE_EQ(l->width, 2 * kA * s + space);
  EXPECT_TRUE(l->strokes.empty());
  // The top of A sits at the cap height: the text height.
  double top = 0;
  for (const auto& contour : l->fills[0])
    for (auto p : contour) top = std::max(top, p.y);
  EXPECT_NEAR(top, 10.0, 1e-9);

  // An oblique near 90 degrees shears by 10; NaN height lays out at 1; underline over the run.
  const auto sheared = fonts::layout_outline_text(sans(), "%%uAB", NAN, 1, 89.9 * std::numbers::pi / 180,
                                                  fonts::Direction::Automatic);
  ASSERT_TRUE(sheared);
  EXPECT_DOUBLE_EQ(sheared->glyphs[0].y_axis.x, 10 * 1000 / kCap);
  ASSERT_EQ(sheared->strokes.size(), 1u);
  EXPECT_DOUBLE_EQ(sheared->strokes[0][1].x, sheared->width);
  EXPECT_DOUBLE_EQ(sheared->strokes[0][0].y, -0.2);

  const auto empty = fonts::layout_outline_text(sans(), "", 10, 1, 0, fonts::Direction::LeftToRight);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->fills.empty());
  EXPECT_EQ(empty->width, 0.0);
  const auto mirrored = fonts::layout_outline_text(sans(), "A", 10, -1, 0, fonts::Direction::LeftToRight);
  EXPECT_DOUBLE_EQ(mirrored->width, -kA * s);
}

TEST(OutlineText, StrokeFontBorrowsFallbackGlyphs) {
  // Cyrillic is not in the stroke font: it is drawn from an installed face, scaled to the height.
  const auto g = fonts::fallback_glyph(0x416);
  ASSERT_TRUE(g);
  const double k = 6.0 / (*g)->cap_height;
  const auto l = fonts::stroke_font::layout_text("A\u0416", 6, 1, 0, fonts::Direction::LeftToRight);
  ASSERT_EQ(l.fills.size(), 1u);
  ASSERT_EQ(l.glyphs.size(), 1u);
  EXPECT_DOUBLE_EQ(l.glyphs[0].origin.x, 5.6);
  EXPECT_DOUBLE_EQ(l.width, 5.6 + k * (*g)->advance);  // no letter spacing after an outline glyph
  EXPECT_DOUBLE_EQ(fonts::stroke_font::text_width("A\u0416", 6, 1), l.width);
  EXPECT_DOUBLE_EQ(fonts::stroke_font::advance(0x416, 6, 2), 2 * k * (*g)->advance);
}

}  // namespace
