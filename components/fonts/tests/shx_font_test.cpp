#include "fonts/shx_font.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "shx_files.hpp"

#include <fstream>
#include <iterator>
#include <string>

namespace {

using fonts::shx::ShxFont;
using fonts::shx::ShxKind;
using fonts::shx::ShxParseError;
using Bytes = std::vector<std::uint8_t>;

using namespace fonts_test::shx_files;

TEST(ShxFont, ShapeFont) {
  const Bytes b = shape_font({{0, "Test font", {10, 2, 2}},
                              {65, "A", {0x01, 0x14, 0x00}},
                              {66, "", {0x10}},
                              {0, "Second", {99, 99, 0}},
                              {67, "C", {0x12}}},
                             5);
  auto font = ShxFont::open(b);
  ASSERT_TRUE(font);
  const auto& info = (*font)->info();
  EXPECT_EQ(info.kind, ShxKind::Shapes);
  EXPECT_EQ(info.description, "Test font");  // a second shape 0 changes nothing
  EXPECT_EQ(info.above, 10);
  EXPECT_EQ(info.below, 2);
  EXPECT_TRUE(info.dual_orientation);
  EXPECT_EQ(info.width, 10);
  EXPECT_TRUE((*font)->has_shape(65));
  EXPECT_TRUE((*font)->has_shape(66));
  EXPECT_FALSE((*font)->has_shape(67));  // claims more bytes than remain: dropped
  EXPECT_FALSE((*font)->has_shape(0));
  const auto a = (*font)->shape(65, false);
  ASSERT_TRUE(a);
  EXPECT_EQ((*a)->advance.y, 1.0);
  EXPECT_EQ((*font)->shape(65, false), a);  // cached
  EXPECT_FALSE((*font)->shape(99, false));
}

TEST(ShxFont, RefusedFiles) {
  struct Case {
    Bytes bytes;
    ShxParseError want;
  };
  Bytes shapes_sig = text("AutoCAD-86 shapes 1.0\r\n\x1A");
  Bytes no_nul = shape_font({{65, "A", {}}});
  no_nul.erase(no_nul.begin() + 30 + 4 + 1);  // the name's NUL
  no_nul[32] = 1;                              // and its length
  const Case cases[] = {
      {Bytes(23, 'x'), ShxParseError::NotShx},
      {Bytes(24, 'x'), ShxParseError::NotShx},
      {shapes_sig, ShxParseError::Truncated},
      {text("Something else entirely, long enough"), ShxParseError::NotShx},
      {shape_font({{0, "info only", {8}}}), ShxParseError::NoShapes},
      {no_nul, ShxParseError::NoShapes},
      {big_font({{65, "A", {0x10}}}, 257, 1, 1), ShxParseError::TooLarge},
      {Bytes(33'554'433, 0), ShxParseError::TooLarge},
  };
  for (const auto& c : cases) {
    auto r = fonts::shx::parse_font(c.bytes);
    ASSERT_FALSE(r) << c.bytes.size();
    EXPECT_EQ(r.error(), c.want) << c.bytes.size();
  }
}

TEST(ShxFont, BigFontAndUnicodeFont) {
  // The count at 27 overruns the file; the one at 25 fits.
  auto big = ShxFont::open(big_font({{0, "Big", {8, 0, 0, 6, 0}}, {0x8140, "x", {0x10}}}, 2, 7, 2));
  ASSERT_TRUE(big);
  const auto& bi = (*big)->info();
  EXPECT_EQ(bi.kind, ShxKind::BigFont);
  ASSERT_EQ(bi.ranges.size(), 2u);
  EXPECT_EQ(bi.ranges[0], (std::pair<std::uint16_t, std::uint16_t>{0x81, 0x90}));
  EXPECT_EQ(bi.width, 6);
  EXPECT_EQ(bi.below, 0);
  EXPECT_TRUE((*big)->has_shape(0x8140));

  auto uni = ShxFont::open(uni_font({0, "Uni", {9, 3}}, {{0x4E2D, "zhong", {0x10}}, {0x41, "A", {0x20}}}));
  ASSERT_TRUE(uni);
  const auto& ui = (*uni)->info();
  EXPECT_EQ(ui.kind, ShxKind::UniFont);
  EXPECT_EQ(ui.description, "Uni");
  EXPECT_FALSE(ui.dual_orientation);  // two information bytes: horizontal only, width = above
  EXPECT_EQ(ui.width, 9);
  EXPECT_TRUE((*uni)->has_shape(0x4E2D));
  EXPECT_EQ((*(*uni)->shape(0x41, false))->advance.x, 2.0);
}

TEST(ShxFont, HebrewLayout) {
  std::vector<Def> defs{{0, "H", {8}}};
  for (std::uint16_t c = 224; c < 246; ++c) defs.push_back({c, "", {0x10}});
  EXPECT_EQ((*ShxFont::open(shape_font(defs)))->hebrew_layout(), (std::pair{true, false}));
  for (std::uint16_t c = 192; c < 210; ++c) defs.push_back({c, "", {0x10}});
  EXPECT_EQ((*ShxFont::open(shape_font(defs)))->hebrew_layout(), (std::pair{false, false}));
}

TEST(ShxFont, CorpusShapeFile) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  std::ifstream in(std::string(VELLMORE_CORPUS_DIR) + "/support/ltypeshp.shx", std::ios::binary);
  ASSERT_TRUE(in);
  Bytes b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto font = ShxFont::open(b);
  ASSERT_TRUE(font);
  EXPECT_EQ((*font)->info().kind, ShxKind::Shapes);
  int decoded = 0;
  for (const auto& [code, entry] : (*font)->info().shapes) decoded += (*font)->shape(code, false) ? 1 : 0;
  EXPECT_EQ(decoded, static_cast<int>((*font)->info().shapes.size()));
}

}  // namespace
