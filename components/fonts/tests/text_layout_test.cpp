#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fonts/stroke_font.hpp"
#include "fonts/text_layout.hpp"

namespace {

using fonts::TextChar;

std::u32string chars(const std::vector<TextChar>& v) {
  std::u32string s;
  for (const auto& c : v) s += c.code_point;
  return s;
}

TEST(DecodeText, Codes) {
  struct Case {
    const char* text;
    std::u32string want;
  };
  const Case cases[] = {
      {"%%065", U"A"},
      {"%%1234", U"{4"},
      {"100%", U"100%"},
      {"100%%", U"100%%"},
      {"%%%", U"%"},
      {"%%C20 %%d %%P1", U"\u230020 \u00B0 \u00B11"},
      {"%%x", U"%%x"},
      {"\\U+00E9t\\u+00e9", U"\u00E9t\u00E9"},
      {"\\U+12G4", U"\\U+12G4"},
      {"\\U+D800", U"\\U+D800"},
      {"\\U+00E", U"\\U+00E"},
      {"\xC3\xA9\xFF", U"\u00E9\uFFFD"},
      {"", U""},
  };
  for (const auto& c : cases) EXPECT_EQ(chars(fonts::decode_text(c.text)), c.want) << c.text;
  const auto d = fonts::decode_text("%%uAB%%uC%%oD");
  ASSERT_EQ(d.size(), 4u);
  EXPECT_TRUE(d[0].underline && d[1].underline && !d[2].underline && !d[3].underline);
  EXPECT_TRUE(d[3].overline && !d[2].overline);
}

TEST(StrokeLayout, WidthsAndDecorations) {
  using fonts::stroke_font::layout_text;
  using fonts::stroke_font::text_width;
  const auto ltr = fonts::Direction::LeftToRight;
  EXPECT_EQ(layout_text("", 6, 1, 0, ltr).width, 0.0);
  EXPECT_TRUE(layout_text("", 6, 1, 0, ltr).strokes.empty());
  EXPECT_DOUBLE_EQ(layout_text("A", 6, 1, 0, ltr).width, 4.0);
  EXPECT_DOUBLE_EQ(layout_text("A ", 6, 1, 0, ltr).width, 8.0);
  EXPECT_DOUBLE_EQ(text_width("A", 6, 1), 4.0);
  EXPECT_DOUBLE_EQ(text_width("A ", 6, 1), 8.0);
  EXPECT_EQ(text_width("", 6, 1), 0.0);
  // Height and width factor are made usable first; zero-width characters are skipped.
  EXPECT_DOUBLE_EQ(layout_text("A\u200D", -1, NAN, 0, ltr).width, 4.0 / 6);

  // Underline from the start to the pen before C, at −0.2 h.
  const auto u = layout_text("%%uAB%%uC", 6, 1, 0, ltr);
  ASSERT_FALSE(u.strokes.empty());
  const auto& seg = u.strokes.back();
  ASSERT_EQ(seg.size(), 2u);
  EXPECT_DOUBLE_EQ(seg[0].x, 0.0);
  EXPECT_DOUBLE_EQ(seg[1].x, 11.2);
  EXPECT_DOUBLE_EQ(seg[0].y, -1.2);
  // An overline still open ends at the width.
  const auto o = layout_text("%%oAB", 6, 1, 0, ltr);
  EXPECT_DOUBLE_EQ(o.strokes.back()[1].x, o.width);
  EXPECT_DOUBLE_EQ(o.strokes.back()[1].y, 7.2);

  // A character no font has (private use never comes from a fallback face): the box, 0.9333 h w wide.
  const auto box = layout_text("\uE000", 3, 2, 0, ltr);
  ASSERT_EQ(box.strokes.size(), 1u);
  EXPECT_DOUBLE_EQ(box.strokes[0][1].x, 4.0);
  EXPECT_NEAR(box.width, (0.9333333333333332 - 1.6 / 6) * 6, 1e-12);

  // Slant shears the strokes: the apex of A moves right by tan(angle) times its height.
  const auto slanted = layout_text("A", 6, 1, std::numbers::pi / 4, ltr);
  EXPECT_NEAR(slanted.strokes[0][1].x, 2.0 + 6.0, 1e-12);
}

}  // namespace
