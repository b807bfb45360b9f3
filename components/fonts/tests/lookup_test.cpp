#include "fonts/lookup.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include "font_files.hpp"

namespace {

namespace fs = std::filesystem;
using fonts_test::kDejaVu;
using fonts_test::TempFolder;

TEST(FontLookup, NamesAndPenalties) {
  EXPECT_EQ(fonts::prepare_font_name("  ARIAL.TTF "), "arial");
  EXPECT_EQ(fonts::prepare_font_name("arial.ttf.ttf"), "arial");
  EXPECT_EQ(fonts::prepare_font_name("a.otf.ttf"), "a");
  EXPECT_EQ(fonts::prepare_font_name("a.ttf.otf"), "a.ttf");  // ".ttf" runs first, then ".otf"
  EXPECT_EQ(fonts::name_key("Times New_Roman-Bold"), "timesnewromanbold");
  EXPECT_EQ(fonts::name_key("STRASSE \xC3\x9F"), "strasse\xC3\x9F");
  EXPECT_EQ(fonts::name_key("\xC4\xB0stanbul"), "i\xCC\x87stanbul");  // full mapping: one letter, two
  EXPECT_EQ(fonts::style_token_penalty("Segoe UI Semibold", "segoe"), 2u);  // semibold contains bold
  EXPECT_EQ(fonts::style_token_penalty("Arial Bold Italic", "arialbold"), 1u);
  EXPECT_EQ(fonts::style_token_penalty("DejaVu Sans Mono", ""), 1u);
}

// A catalogue over a folder holding copies of installed fonts under the given file names.
fonts::FontCatalog catalog_of(const TempFolder& dir, std::initializer_list<std::pair<const char*, const char*>> files) {
  for (const auto& [from, to] : files) fs::copy_file(kDejaVu / from, dir.path / to);
  return fonts::FontCatalog(fonts::scan_font_folders({dir.path}));
}

TEST(FontLookup, ExactStemsThenFaceNames) {
  TempFolder dir("lookup");
  auto cat = catalog_of(dir, {{"DejaVuSans.ttf", "dvs.ttf"},
                              {"DejaVuSans-Bold.ttf", "dejavusansbd.ttf"},
                              {"DejaVuSerif.ttf", "DejaVuSerif-Regular.ttf"},
                              {"DejaVuSansMono.ttf", "mono sans.ttf"}});
  struct Case {
    const char* name;
    const char* file;  // key of the file whose face is found; empty for none
  };
  const Case cases[] = {
      {"  DVS.TTF ", "dvs"},  // the file stem
      {"dvs.ttf.ttf", "dvs"},
      {"Mono Sans", "mono sans"},
      {"monosans", ""},  // a stem with a blank is not found without it, and no face is named so
      {"DejaVuSerif", "dejavuserif-regular"},         // stem + "-regular"
      {"DejaVu Serif Regular", "dejavuserif-regular"},  // family name + "regular"
      {"DejaVu Sans Bold", "dejavusansbd"},            // full name
      {"DejaVu Sans", "dejavusansbd"},                 // family name of the first file ranked
      {"simplex", ""},
      {"RomanS", ""},
      {"romans.shx", ""},
      {"fonts/txt.SHX", ""},
      {"Vellmore Stroke", ""},
      {"dv", ""},  // too short for the search by names
      {"Nothing Like It", ""},
  };
  for (const auto& c : cases) {
    const auto face = fonts::find_outline_face_in(cat, c.name);
    if (*c.file == '\0') {
      EXPECT_FALSE(face) << c.name;
      continue;
    }
    ASSERT_TRUE(face) << c.name;
    EXPECT_EQ(face->data, *cat.load_data(c.file)) << c.name;
    EXPECT_EQ(face->index, 0u);
  }
  // Answers are remembered, found or not; stroke-font and SHX names are not.
  EXPECT_TRUE(cat.name_cache.contains("dejavu sans bold"));
  EXPECT_TRUE(cat.name_cache.contains("nothing like it"));
  EXPECT_FALSE(cat.name_cache.contains("simplex"));
  EXPECT_FALSE(cat.name_cache.contains("romans.shx"));
}

TEST(FontLookup, StyleWordsTheNameLacksRankLast) {
  TempFolder dir("rank");
  auto cat = catalog_of(dir, {{"DejaVuSans-Bold.ttf", "dejavusansbold.ttf"}, {"DejaVuSans.ttf", "dejavusanss.ttf"}});
  const auto face = fonts::find_outline_face_in(cat, "DejaVu Sans");
  ASSERT_TRUE(face);
  EXPECT_EQ(face->data, *cat.load_data("dejavusanss"));
  // A repeated name is answered from the cache, also by the process-wide lookup.
  EXPECT_EQ(fonts::find_outline_face_in(cat, " dejavu sans "), face);
  EXPECT_FALSE(fonts::find_outline_face("txt"));
  EXPECT_TRUE(fonts::find_outline_face("DejaVuSans.ttf"));
}

}  // namespace
