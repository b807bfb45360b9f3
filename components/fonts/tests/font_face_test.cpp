#include "fonts/font_face.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include <fstream>

#include "font_files.hpp"
#include "fonts/lookup.hpp"
#include "fonts/settings.hpp"
#include "fonts/shx_search.hpp"
#include "shx_files.hpp"

namespace {

namespace fs = std::filesystem;
using namespace fonts_test::shx_files;

// SHX files in a drawing folder: a shape font "mainx.shx" and a big font "bigx.shx".
struct ShxFolder : ::testing::Test {
  fonts_test::TempFolder dir{"faces"};
  void SetUp() override {
    if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
    fs::copy_file(fs::path(VELLMORE_CORPUS_DIR) / "support" / "ltypeshp.shx", dir.path / "mainx.shx");
    Bytes big = text("AutoCAD-86 bigfont 1.0\r\n\x1A");
    put16(big, 1), put16(big, 1), put16(big, 1), put16(big, 0x81), put16(big, 0xFE);
    const Bytes shape = definition({0xD6D0, "zhong", {0x40}});
    put16(big, 0xD6D0), put16(big, shape.size()), put32(big, big.size() + 4);
    big.insert(big.end(), shape.begin(), shape.end());
    std::ofstream(dir.path / "bigx.shx", std::ios::binary).write(reinterpret_cast<const char*>(big.data()),
                                                                  static_cast<std::streamsize>(big.size()));
    fonts::shx_fonts::add_drawing_folder(dir.path);
  }
  void TearDown() override { fonts::set_font_alt(""); }
};

const fonts::shx::ShxFace* shx_of(const fonts::FontFace& f) {
  const auto* s = std::get_if<fonts::ShxFaceRef>(&f);
  return s ? s->face.get() : nullptr;
}

TEST_F(ShxFolder, StrokeOutlineAndShx) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  EXPECT_TRUE(std::holds_alternative<fonts::StrokeFace>(fonts::load_face("  vellmore STROKE ", "", false)));
  EXPECT_TRUE(std::holds_alternative<fonts::StrokeFace>(fonts::load_face("", "", false)));
  EXPECT_TRUE(std::holds_alternative<fonts::StrokeFace>(fonts::load_face("nothing.ttf", "", false)));
  const auto outline = fonts::load_face("DejaVuSans.ttf", "", false);
  ASSERT_TRUE(std::holds_alternative<fonts::OutlineFace>(outline));
  EXPECT_EQ(std::get<fonts::OutlineFace>(outline).face, *fonts::find_outline_face("dejavusans"));

  // An empty font name with a big font: no main font, characters it lacks use the stroke font.
  const auto big_only = fonts::load_face("", "bigx.shx", false);
  ASSERT_TRUE(shx_of(big_only));
  EXPECT_FALSE(shx_of(big_only)->main);
  EXPECT_TRUE(shx_of(big_only)->big);
  const auto both = fonts::load_face("mainx", "BIGX", false);
  ASSERT_TRUE(shx_of(both));
  EXPECT_TRUE(shx_of(both)->main && shx_of(both)->big);
}

TEST_F(ShxFolder, FontAltStandsInForMissingFonts) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  fonts::set_font_alt("mainx.shx, bigx.shx");
  const auto both = fonts::load_face("gone.shx", "gonebig.shx", false);
  ASSERT_TRUE(shx_of(both));
  EXPECT_TRUE(shx_of(both)->main && shx_of(both)->big);
  const auto no_big = fonts::load_face("gone.shx", "", false);
  ASSERT_TRUE(shx_of(no_big));
  EXPECT_TRUE(shx_of(no_big)->main);
  EXPECT_FALSE(shx_of(no_big)->big);

  // One name without a comma is the alternate font only.
  fonts::set_font_alt("mainx");
  const auto one = fonts::load_face("gone.shx", "gonebig.shx", false);
  ASSERT_TRUE(shx_of(one));
  EXPECT_FALSE(shx_of(one)->big);

  // A missing outline font with FONTALT naming an installed family.
  fonts::set_font_alt("DejaVu Sans Mono");
  const auto family = fonts::load_face("Missing Family.ttf", "", false);
  ASSERT_TRUE(std::holds_alternative<fonts::OutlineFace>(family));
  EXPECT_EQ(std::get<fonts::OutlineFace>(family).face, *fonts::find_outline_face("DejaVuSansMono"));
}

}  // namespace
