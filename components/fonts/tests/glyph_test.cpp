#include "fonts/glyph.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include "font_files.hpp"
#include "fonts/fallback.hpp"
#include "fonts/lookup.hpp"
#include "fonts/settings.hpp"

namespace {

using fonts_test::kDejaVu;

TEST(OutlineCollector, FlattensAndCloses) {
  fonts::OutlineCollector c;
  c.move_to({0, 0});
  c.quad_to({5, 10}, {10, 0});  // 6 points
  c.curve_to({10, -5}, {0, -5}, {0, 0});  // 8 points, ends on the start: not closed again
  c.move_to({50, 50});  // closes the first contour
  c.line_to({60, 50});  // a two-point contour disappears at close
  c.move_to({0, 0});
  c.line_to({1, 0});
  c.line_to({1, 1});
  c.close();  // closed by repeating its first point
  EXPECT_EQ(c.points(), 1u + 6 + 8 + 2 + 3);
  const auto contours = c.take_contours();
  ASSERT_EQ(contours.size(), 2u);
  EXPECT_EQ(contours[0].size(), 15u);
  EXPECT_DOUBLE_EQ(contours[0][3].y, 10.0 * 2 * 0.5 * 0.5);  // B(1/2) of the quadratic
  ASSERT_EQ(contours[1].size(), 4u);
  EXPECT_EQ(contours[1].back().x, 0.0);

  // Past 65,536 points nothing is kept.
  fonts::OutlineCollector big;
  big.move_to({0, 0});
  for (int i = 0; i < 70'000; ++i) big.line_to({double(i), double(i % 7)});
  big.close();
  EXPECT_TRUE(big.overflowed());
  EXPECT_TRUE(big.take_contours().empty());
}

TEST(GlyphOutline, RealFontAtTheDesignScale) {
  const fonts::FontData sans = fonts_test::read_file(kDejaVu / "DejaVuSans.ttf");
  const fonts::FaceRef face{sans, 0};
  const auto a = fonts::glyph_outline(face, false, U'A');
  EXPECT_TRUE(a->found);
  EXPECT_EQ(a->glyph_id, 36u);
  EXPECT_DOUBLE_EQ(a->advance, 1401 * 1000.0 / 2048);  // DejaVu Sans: 2048 units per em
  EXPECT_DOUBLE_EQ(a->cap_height, 1493 * 1000.0 / 2048);
  EXPECT_EQ(a->contours.size(), 2u);
  EXPECT_EQ(a->face, face);
  EXPECT_DOUBLE_EQ(fonts::cap_height(face), a->cap_height);
  EXPECT_DOUBLE_EQ(*fonts::descent_ratio(face), 483.0 / 1493);
  // Cached and shared; the same glyph by its id is a separate entry.
  EXPECT_EQ(fonts::glyph_outline(face, false, U'A'), a);
  const auto by_id = fonts::glyph_outline(face, true, 36);
  EXPECT_NE(by_id, a);
  EXPECT_EQ(by_id->contours, a->contours);
  // Identical bytes loaded separately are another font.
  const fonts::FaceRef copy{fonts_test::read_file(kDejaVu / "DejaVuSans.ttf"), 0};
  EXPECT_NE(fonts::glyph_outline(copy, false, U'A'), a);

  // Unmapped: glyph 0 and not found; private use never comes from a fallback face.
  const auto missing = fonts::glyph_with_fallback(face, 0xE000);
  EXPECT_FALSE(missing->found);
  EXPECT_EQ(missing->glyph_id, 0u);
  EXPECT_TRUE(fonts::glyph_with_fallback(face, U' ')->found);
  // Bytes that are no font: an empty outline, not found.
  const auto junk = fonts::glyph_outline({std::make_shared<const fonts::FontBytes>(16, 0), 0}, false, U'A');
  EXPECT_FALSE(junk->found);
  EXPECT_FALSE(junk->face);
  EXPECT_EQ(junk->cap_height, 1.0);
}

fonts::FontCatalog catalog_of(const fonts_test::TempFolder& dir,
                              std::initializer_list<std::pair<const char*, const char*>> files) {
  for (const auto& [from, to] : files) std::filesystem::copy_file(kDejaVu / from, dir.path / to);
  return fonts::FontCatalog(fonts::scan_font_folders({dir.path}));
}

TEST(FallbackFace, ScriptStageScanAndCache) {
  fonts_test::TempFolder dir("fallback");
  auto cat = catalog_of(dir, {{"DejaVuSerif.ttf", "aaserif.ttf"},
                              {"DejaVuSans-Bold.ttf", "dejavusans-bold.ttf"},
                              {"DejaVuSans.ttf", "dejavusans.ttf"}});
  for (char32_t c : {0x20, 0x09, 0xA0, 0x3000, 0xE000, 0x10FFFD, 0xFFFE})
    EXPECT_FALSE(fonts::fallback_face_in(cat, c)) << std::hex << unsigned(c);
  EXPECT_TRUE(cat.fallback.by_char.empty());

  // Hebrew: the script's token "dejavusans"; the plain file ranks before the bold one.
  const auto alef = fonts::fallback_face_in(cat, 0x5D0);
  ASSERT_TRUE(alef);
  EXPECT_EQ(alef->data, *cat.load_data("dejavusans"));
  EXPECT_TRUE(fonts::has_glyph(*alef, 0x5D0));
  // Cyrillic goes to the scan, broad-coverage names first: again the plain DejaVu Sans.
  const auto zhe = fonts::fallback_face_in(cat, 0x416);
  ASSERT_TRUE(zhe);
  EXPECT_EQ(zhe->data, *cat.load_data("dejavusans"));
  EXPECT_EQ(cat.fallback.by_char.at(0x416), std::optional<std::size_t>(0));
  // A character no file has: the scan runs out, and the miss is remembered.
  // (The scan list names a file loaded earlier twice: from the folders and from the loaded ones.)
  EXPECT_FALSE(fonts::fallback_face_in(cat, 0x4E2D));
  EXPECT_EQ(cat.fallback.scan_files, 4u);
  EXPECT_EQ(cat.fallback.by_char.at(0x4E2D), std::nullopt);
  EXPECT_FALSE(fonts::fallback_face_in(cat, 0x4E2D));
  EXPECT_EQ(cat.fallback.scan_files, 4u);
}

TEST(FallbackFace, SettingsComeFirst) {
  fonts::set_font_fallback("DejaVu Sans Mono");
  const auto face = fonts::fallback_face(0x416);
  fonts::set_font_fallback("");
  ASSERT_TRUE(face);
  const auto mono = fonts::find_outline_face("DejaVuSansMono");
  ASSERT_TRUE(mono);
  EXPECT_EQ(*face, *mono);
}

}  // namespace
