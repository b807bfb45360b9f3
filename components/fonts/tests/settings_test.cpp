#include "fonts/settings.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The settings are process-wide: each test leaves them empty again.
struct FontSettingsTest : ::testing::Test {
  void TearDown() override {
    fonts::set_font_alt("");
    fonts::set_font_fallback("");
  }
};

TEST_F(FontSettingsTest, FontAltIsTrimmedAndAFullStopClearsIt) {
  struct Case {
    std::string value;
    std::string want;
  };
  const Case cases[] = {
      {"  simplex.shx , bigfont.shx  ", "simplex.shx , bigfont.shx"},
      {" . ", ""},
      {"..", ".."},
      {"\t\n", ""},
      {std::string(300, 'a'), std::string(255, 'a')},
  };
  for (const auto& c : cases) {
    fonts::set_font_alt(c.value);
    EXPECT_EQ(fonts::font_alt(), c.want) << c.value;
  }
}

TEST_F(FontSettingsTest, FontFallbackIsAListOfNames) {
  fonts::set_font_fallback("Noto Sans CJK SC; ; Segoe UI Emoji ,.,Arial");
  EXPECT_EQ(fonts::font_fallback(), "Noto Sans CJK SC, Segoe UI Emoji, Arial");
  EXPECT_EQ(fonts::font_fallback_names().size(), 3u);
  // Read back and written again: the same list.
  fonts::set_font_fallback(fonts::font_fallback());
  EXPECT_EQ(fonts::font_fallback(), "Noto Sans CJK SC, Segoe UI Emoji, Arial");

  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += "F" + std::to_string(i) + ",";
  fonts::set_font_fallback(twenty);
  const auto names = fonts::font_fallback_names();
  ASSERT_EQ(names.size(), 16u);
  EXPECT_EQ(names.back(), "F15");

  fonts::set_font_fallback(std::string(300, 'b') + ";x");
  EXPECT_EQ(fonts::font_fallback_names().front(), std::string(255, 'b'));
  fonts::set_font_fallback(" ; . ,");
  EXPECT_EQ(fonts::font_fallback(), "");
}

}  // namespace
