#include <gtest/gtest.h>

#include "fonts/alternates.hpp"

TEST(FontAlternates, AlternateAndFallbackList) {
  fonts::set_font_alt("  simplex.shx ");
  EXPECT_EQ(fonts::font_alt(), "simplex.shx");
  fonts::set_font_alt(std::string(300, 'a'));
  EXPECT_EQ(fonts::font_alt().size(), 255u);
  fonts::set_font_alt(".");
  EXPECT_EQ(fonts::font_alt(), "");
  fonts::set_font_fallback("Arial; DejaVu Sans, , Noto");
  EXPECT_EQ(fonts::font_fallback(), "Arial, DejaVu Sans, Noto");
  fonts::set_font_fallback("");
  EXPECT_EQ(fonts::font_fallback(), "");
}
