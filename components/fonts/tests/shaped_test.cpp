#include "fonts/shaped.hpp"

#include <gtest/gtest.h>

#include "font_files.hpp"
#include "fonts/outline_text.hpp"
#include "fonts/stroke_font.hpp"

namespace {

using fonts::Direction;

TEST(Shaped, RightToLeftRunsAndBrackets) {
  // Without a primary face: brackets from the stroke font, Hebrew letters from a fallback face.
  const auto l = fonts::layout_shaped(std::nullopt, "\u05D0(\u05D1)", 6, 1, 0, Direction::Automatic);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->fills.size(), 2u);
  EXPECT_TRUE(l->glyphs.empty());  // right-to-left glyphs carry no code point
  // The leftmost character is the closing bracket, drawn mirrored: "(" at the pen 0.
  ASSERT_FALSE(l->strokes.empty());
  EXPECT_DOUBLE_EQ(l->strokes[0][0].x, 2.0);
  EXPECT_DOUBLE_EQ(l->strokes[0][0].y, 6.0);
  // The stroke layout hands such lines over, and measures them the same way.
  const auto via_stroke = fonts::stroke_font::layout_text("\u05D0(\u05D1)", 6, 1, 0, Direction::LeftToRight);
  EXPECT_DOUBLE_EQ(via_stroke.width, l->width);
  EXPECT_DOUBLE_EQ(fonts::stroke_font::text_width("\u05D0(\u05D1)", 6, 1), l->width);
  // The line ends with an outline glyph on the right: no letter spacing is taken off.
  EXPECT_GT(l->width, 0.0);
}

TEST(Shaped, LatinOrderKeptAroundHebrew) {
  const fonts::FaceRef sans{fonts_test::read_file(fonts_test::kDejaVu / "DejaVuSans.ttf"), 0};
  const auto l = fonts::layout_outline_text(sans, "ab \u05D0\u05D1 cd", 10, 1, 0, Direction::LeftToRight);
  ASSERT_TRUE(l);
  // Latin glyphs keep their code points and logical order; Hebrew ones have none.
  std::u32string latin;
  double last_x = -1;
  for (const auto& g : l->glyphs) {
    latin += static_cast<char32_t>(g.code_point);
    EXPECT_GT(g.origin.x, last_x);
    last_x = g.origin.x;
  }
  EXPECT_EQ(latin, U"abcd");
  EXPECT_EQ(l->fills.size(), 6u);
  EXPECT_DOUBLE_EQ(*fonts::text_width(sans, "ab \u05D0\u05D1 cd", 10, 1), l->width);
}

TEST(Shaped, RefusalsAndZeroWidth) {
  EXPECT_FALSE(fonts::layout_shaped(std::nullopt, "", 6, 1, 0, Direction::Automatic));
  EXPECT_FALSE(fonts::layout_shaped(std::nullopt, std::string(10'001, 'a'), 6, 1, 0, Direction::Automatic));
  EXPECT_TRUE(fonts::layout_shaped(std::nullopt, std::string(10'000, 'a'), 6, 1, 0, Direction::Automatic));
  const auto zw = fonts::layout_shaped(std::nullopt, "\u200B\u2060", 6, 1, 0, Direction::RightToLeft);
  ASSERT_TRUE(zw);
  EXPECT_EQ(zw->width, 0.0);
  EXPECT_TRUE(fonts::needs_shaping("x\u0E01"));
  EXPECT_FALSE(fonts::needs_shaping("plain"));
}

}  // namespace
