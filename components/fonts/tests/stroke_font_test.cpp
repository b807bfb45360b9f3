#include "fonts/stroke_font.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using fonts::stroke_font::glyph;
using fonts::stroke_font::parse_strokes;
using Lines = std::vector<std::vector<geom::Vec2>>;

void expect_lines(const Lines& got, const Lines& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].size(), want[i].size()) << i;
    for (std::size_t k = 0; k < got[i].size(); ++k) {
      EXPECT_NEAR(got[i][k].x, want[i][k].x, 1e-12) << i << "," << k;
      EXPECT_NEAR(got[i][k].y, want[i][k].y, 1e-12) << i << "," << k;
    }
  }
}

// The code points the font covers, and no others in the Latin-1 range.
std::vector<char32_t> covered() {
  std::vector<char32_t> out;
  auto range = [&](char32_t a, char32_t b) {
    for (char32_t c = a; c <= b; ++c) out.push_back(c);
  };
  range(0x20, 0x7E);
  range(0xB0, 0xB1);
  range(0xC0, 0xC5);
  range(0xC7, 0xCF);
  range(0xD1, 0xD6);
  range(0xD8, 0xDD);
  range(0xE0, 0xE5);
  range(0xE7, 0xEF);
  range(0xF1, 0xF6);
  range(0xF8, 0xFD);
  out.insert(out.end(), {0xFF, 0x178, 0x2022, 0x2300});
  return out;
}

TEST(StrokeFont, CoverageAdvancesAndGrid) {
  const auto all = covered();
  ASSERT_EQ(all.size(), 155u);
  const std::u32string one = U"!',.:;`i|\u00EC\u00ED\u00EE\u00EF", two = U"\"()I[]jl{}\u00B0\u00CC\u00CD\u00CE\u00CF\u2022",
                       three = U"frt";
  for (char32_t c : all) {
    const auto g = glyph(c);
    ASSERT_TRUE(g) << std::hex << unsigned(c);
    double want = 4;
    if (c == U' ') want = 2.4;
    else if (one.find(c) != std::u32string::npos) want = 1;
    else if (two.find(c) != std::u32string::npos) want = 2;
    else if (three.find(c) != std::u32string::npos) want = 3;
    EXPECT_EQ(g->advance, want) << std::hex << unsigned(c);
    // At most 5 strokes and 16 points, all on the grid.
    const auto lines = parse_strokes(g->strokes);
    std::size_t points = 0;
    for (const auto& l : lines) {
      points += l.size();
      for (auto p : l) {
        EXPECT_TRUE(p.x >= 0 && p.x <= 4 && p.y >= -2 && p.y <= 9) << std::hex << unsigned(c);
      }
    }
    if (c != U' ') {
      EXPECT_TRUE(!lines.empty() && lines.size() <= 5 && points <= 16) << std::hex << unsigned(c);
    }
  }
  for (char32_t c : {0xA0, 0xAF, 0xB2, 0xC6, 0xD0, 0xD7, 0xDE, 0xDF, 0xE6, 0xF0, 0xF7, 0xFE, 0x100, 0x2301})
    EXPECT_FALSE(glyph(c)) << std::hex << unsigned(c);
  EXPECT_TRUE(glyph(U' ')->strokes.empty());
  // Shared shapes.
  EXPECT_EQ(glyph(U'0')->strokes, glyph(U'O')->strokes);
  EXPECT_EQ(glyph(0x2300)->strokes, glyph(0xD8)->strokes);
  EXPECT_EQ(glyph(0xF8)->strokes, glyph(0xD8)->strokes);
  EXPECT_EQ(glyph(U'A')->strokes, "0c2i4c 1f3f");
  EXPECT_EQ(glyph(0xC5)->strokes, "0c2i4c 1f3f 2j1k2l3k2j");
  EXPECT_EQ(glyph(U'j')->strokes, "2g2b1a0a 2h2i");
}

TEST(StrokeFont, ParseStrokes) {
  expect_lines(parse_strokes("0c2i4c 1f3f"), {{{0, 0}, {2, 6}, {4, 0}}, {{1, 3}, {3, 3}}});
  // Empty strokes stay; pairs that are not points and a last lone character are skipped.
  expect_lines(parse_strokes(" 0a"), {{}, {{0, -2}}});
  expect_lines(parse_strokes("0c/c0A1d1"), {{{0, 0}, {1, 1}}});
  expect_lines(parse_strokes(""), {{}});
}

TEST(StrokeFont, PlacingAndMeasuring) {
  fonts::TextLayout l;
  fonts::stroke_font::place_glyph_strokes(l, *glyph(U'A'), 0, 1, 1, 0);
  expect_lines(l.strokes, {{{0, 0}, {2, 6}, {4, 0}}, {{1, 3}, {3, 3}}});
  EXPECT_DOUBLE_EQ(fonts::stroke_font::advance(U'A', 6, 1), 5.6);

  // Width factor, slant and pen position; a one-point stroke becomes a short dash.
  fonts::TextLayout s;
  fonts::stroke_font::place_glyph_strokes(s, {1, "0i 0c"}, 10, 0.5, 2, 0.25);
  expect_lines(s.strokes, {{{10.75, 3}, {10.85, 3}}, {{10, 0}, {10.1, 0}}});
  // A negative width factor mirrors about the pen and makes the advance negative.
  fonts::TextLayout m;
  fonts::stroke_font::place_glyph_strokes(m, *glyph(U'/'), 5, 1, -1, 0);
  expect_lines(m.strokes, {{{5, 0}, {1, 6}}});
  EXPECT_DOUBLE_EQ(fonts::stroke_font::advance(U'i', 6, -1), -2.6);

  fonts::TextLayout box;
  fonts::stroke_font::push_missing_box(box, 1, 3, 0.5);
  expect_lines(box.strokes, {{{1, 0}, {3, 0}, {3, 3}, {1, 3}, {1, 0}}});

  struct Case {
    char32_t c;
    double want;  // at height 3, width factor 2
  };
  const Case cases[] = {
      {U' ', 4.0}, {0xA0, 2.0 / 3 * 6}, {0x3000, 2.0 / 3 * 6}, {0x200D, 0}, {0xFEFF, 0}, {0x061C, 0},
      {0xE000, 0.9333333333333332 * 6}, {U'f', 4.6}, {U'!', 2.6}, {0x2022, 3.6},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(fonts::stroke_font::advance(c.c, 3, 2), c.want, 1e-12) << std::hex << unsigned(c.c);
}

TEST(StrokeFont, CharacterClasses) {
  for (char32_t c : {0x09, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000})
    EXPECT_TRUE(fonts::is_white_space(c)) << std::hex << unsigned(c);
  for (char32_t c : {0x08, 0x0E, 0x200B, 0x2060, 0x61}) EXPECT_FALSE(fonts::is_white_space(c));
  for (char32_t c : {0x1100, 0x3041, 0x4E00, 0xAC00, 0xD7A3, 0xFF01, 0x20000, 0x3FFFD})
    EXPECT_TRUE(fonts::is_wide_cjk(c)) << std::hex << unsigned(c);
  for (char32_t c : {0x1160, 0x303F, 0xD7A4, 0xFF61, 0x3FFFE, 0x41}) EXPECT_FALSE(fonts::is_wide_cjk(c));
  for (char32_t c : {0x2060, 0x2069, 0x200B, 0x200F, 0x202A, 0x202E, 0x061C, 0xFEFF})
    EXPECT_TRUE(fonts::stroke_font::is_zero_width(c));
  EXPECT_FALSE(fonts::stroke_font::is_zero_width(0x2070));
}

}  // namespace
