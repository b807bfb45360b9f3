#include "fonts/shx_face.hpp"

#include <gtest/gtest.h>

#include "fonts/stroke_font.hpp"
#include "shx_files.hpp"

namespace {

using namespace fonts_test::shx_files;
using fonts::shx::BigFontEncoding;
using fonts::shx::ShxFont;

std::shared_ptr<const ShxFont> open(Bytes b) {
  auto f = ShxFont::open(std::move(b));
  EXPECT_TRUE(f);
  return f ? *f : nullptr;
}

// A shape font 8 units high: A is one unit right (then the pen), ° sits at code 256.
std::shared_ptr<const ShxFont> main_font() {
  return open(shape_font({{0, "Main", {8, 2, 0}}, {65, "A", {0x01, 0x10}}, {66, "B", {0x20}}, {256, "deg", {0x30}}}));
}

// A big font with escape bytes 0x81..0xFE holding 中 at its GBK code D6 D0.
std::shared_ptr<const ShxFont> big_font_gbk() {
  Bytes b = text("AutoCAD-86 bigfont 1.0\r\n\x1A");
  put16(b, 2), put16(b, 2), put16(b, 1), put16(b, 0x81), put16(b, 0xFE);
  const Bytes info = definition({0, "Big", {16, 0, 0, 16, 0}}), zhong = definition({0xD6D0, "zhong", {0x40, 0x80}});
  const std::size_t base = b.size() + 16;
  put16(b, 0), put16(b, info.size()), put32(b, base);
  put16(b, 0xD6D0), put16(b, zhong.size()), put32(b, base + info.size());
  b.insert(b.end(), info.begin(), info.end());
  b.insert(b.end(), zhong.begin(), zhong.end());
  return open(b);
}

TEST(ShxFace, EncodingByBigFontName) {
  const auto big = big_font_gbk();
  struct Case {
    const char* name;
    BigFontEncoding want;
  };
  const Case cases[] = {
      {"C:\\fonts\\@chineset.shx", BigFontEncoding::Big5}, {"whgtxt.shx", BigFontEncoding::EucKr},
      {"kor.shx", BigFontEncoding::EucKr},                 {"gbcbig.shx.shx", BigFontEncoding::Gbk},
      {"extfont2", BigFontEncoding::ShiftJis},             {"cht.shx", BigFontEncoding::Big5},
      {"mine.shx", BigFontEncoding::ShiftJis} /* a range starting at 0x81 */,
  };
  for (const auto& c : cases) EXPECT_EQ(fonts::shx::open_font(nullptr, big, c.name, false)->encoding, c.want) << c.name;
  EXPECT_EQ(fonts::shx::open_font(main_font(), nullptr, "", true)->encoding, BigFontEncoding::Gbk);
  EXPECT_FALSE(fonts::shx::open_font(main_font(), nullptr, "", true)->vertical);  // not dual-orientation
}

TEST(ShxFace, CharacterMapping) {
  const auto face = fonts::shx::open_font(main_font(), big_font_gbk(), "gbcbig.shx", false);
  EXPECT_EQ(fonts::shx::find_shape_main(*face, U'A')->second, 65);
  EXPECT_EQ(fonts::shx::find_shape_main(*face, 0xB0)->second, 256);  // the degree sign's high code
  EXPECT_FALSE(fonts::shx::find_shape_main(*face, U'Z'));
  EXPECT_FALSE(fonts::shx::find_shape_main(*face, 0x5D0));  // no Hebrew letters in this font
  const auto zhong = fonts::shx::find_shape_big(*face, 0x4E2D);
  ASSERT_TRUE(zhong);
  EXPECT_EQ(zhong->second, 0xD6D0);
  EXPECT_FALSE(fonts::shx::find_shape_big(*face, U'A'));  // one byte in GBK
}

TEST(ShxFace, LayoutAndWidth) {
  const auto face = fonts::shx::open_font(main_font(), big_font_gbk(), "gbcbig.shx", false);
  // A: one unit of 8 at height 8 → 1; 中 in the big font (16 high): 12 units → 6; Z from the stroke font.
  const auto l = fonts::shx::layout_text(*face, "A\u4E2DZ", 8, 1, 0);
  ASSERT_FALSE(l.strokes.empty());
  EXPECT_DOUBLE_EQ(l.strokes[0][1].x, 1.0);
  const double stroke_z = fonts::stroke_font::advance(U'Z', 8, 1);
  EXPECT_DOUBLE_EQ(l.width, 1.0 + 6.0 + stroke_z);
  EXPECT_DOUBLE_EQ(l.strokes[1][0].x, 1.0);  // 中 starts at the pen after A
  EXPECT_DOUBLE_EQ(fonts::shx::text_width(*face, "A\u4E2DZ", 8, 1), l.width);
  // Underline over the run; a width factor of 2 doubles the advances.
  const auto u = fonts::shx::layout_text(*face, "%%uAB", 8, 2, 0);
  EXPECT_DOUBLE_EQ(u.width, 2.0 + 4.0);
  EXPECT_DOUBLE_EQ(u.strokes.back()[1].x, 6.0);
  EXPECT_DOUBLE_EQ(u.strokes.back()[0].y, -1.6);
  // An empty face draws everything with the stroke font.
  const auto none = fonts::shx::open_font(nullptr, nullptr, "", false);
  EXPECT_DOUBLE_EQ(fonts::shx::text_width(*none, "A", 6, 1), fonts::stroke_font::advance(U'A', 6, 1));
}

}  // namespace
