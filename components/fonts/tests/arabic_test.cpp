#include "fonts/arabic.hpp"

#include <gtest/gtest.h>

namespace {

using Drawn = std::vector<std::pair<char32_t, std::size_t>>;

TEST(Arabic, PositionalForms) {
  const auto all = [](char32_t) { return true; };
  EXPECT_EQ(fonts::arabic::presentation_forms({0x628}, all), (Drawn{{0xFE8F, 0}}));
  EXPECT_EQ(fonts::arabic::presentation_forms({0x628, 0x628}, all), (Drawn{{0xFE91, 0}, {0xFE90, 1}}));
  // A non-spacing mark between keeps the letters joined.
  EXPECT_EQ(fonts::arabic::presentation_forms({0x628, 0x64E, 0x628}, all),
            (Drawn{{0xFE91, 0}, {0x64E, 1}, {0xFE90, 2}}));
  // Lam-alef: the ligature when the face has it, else each letter's own form.
  EXPECT_EQ(fonts::arabic::presentation_forms({0x644, 0x627}, all), (Drawn{{0xFEFB, 0}}));
  const auto no_ligature = [](char32_t c) { return c < 0xFEF5; };
  EXPECT_EQ(fonts::arabic::presentation_forms({0x644, 0x627}, no_ligature), (Drawn{{0xFEDF, 0}, {0xFE8E, 1}}));
  // A face without the form keeps the letter.
  EXPECT_EQ(fonts::arabic::presentation_forms({0x628}, [](char32_t) { return false; }), (Drawn{{0x628, 0}}));
  // Forms beyond a letter's count fall back to isolated or final.
  EXPECT_EQ(fonts::arabic::presentation_form(0x627, fonts::arabic::Medial), 0xFE8E);
  EXPECT_EQ(fonts::arabic::presentation_form(0x627, fonts::arabic::Initial), 0xFE8D);
  EXPECT_EQ(fonts::arabic::presentation_form(0x621, fonts::arabic::Final), std::nullopt);
  EXPECT_EQ(fonts::arabic::presentation_form(0x67E, fonts::arabic::Isolated), 0xFB56);
  EXPECT_EQ(fonts::arabic::joining_type(0x640), fonts::arabic::JoinCausing);
  EXPECT_EQ(fonts::arabic::joining_type(U'a'), fonts::arabic::NonJoining);
}

}  // namespace
