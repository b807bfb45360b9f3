#include "fonts/bidi.hpp"

#include <gtest/gtest.h>

namespace {

using fonts::bidi::VisualRun;

TEST(Bidi, DirectionLevelsAndRuns) {
  EXPECT_EQ(fonts::bidi::base_direction(U"123 abc"), 0);
  EXPECT_EQ(fonts::bidi::base_direction(U"1 \u05D0b"), 1);
  EXPECT_EQ(fonts::bidi::base_direction(U"\u2067\u05D0\u2069 x"), 0);  // inside an isolate: passed over
  EXPECT_EQ(fonts::bidi::base_direction(U"123 !"), 2);

  // "ab" then Hebrew alef-bet: left to right paragraph, the Hebrew run reversed in place.
  const std::u32string mixed = U"ab \u05D0\u05D1";
  EXPECT_EQ(fonts::bidi::line_levels(mixed, 0), (std::vector<std::uint8_t>{0, 0, 0, 1, 1}));
  EXPECT_EQ(fonts::bidi::visual_runs(mixed, 2),
            (std::vector<VisualRun>{{0, 3, false}, {3, 5, true}}));
  // A right-to-left paragraph puts the Latin run last on the left.
  EXPECT_EQ(fonts::bidi::visual_runs(U"\u05D0 ab", 2), (std::vector<VisualRun>{{2, 4, false}, {0, 2, true}}));
  // Characters outside the BMP count once.
  EXPECT_EQ(fonts::bidi::visual_runs(U"\U0001F600x", 0), (std::vector<VisualRun>{{0, 2, false}}));
  EXPECT_TRUE(fonts::bidi::visual_runs(U"", 2).empty());
  const std::vector<std::uint8_t> levels{0, 0, 1, 1, 200};
  EXPECT_EQ(fonts::bidi::visual_order(levels), (std::vector<std::size_t>{0, 1, 3, 2, 4}));
  EXPECT_TRUE(fonts::bidi::is_right_to_left(0x627));
  EXPECT_TRUE(fonts::bidi::is_right_to_left(0x202E));
  EXPECT_FALSE(fonts::bidi::is_right_to_left(U'a'));
}

}  // namespace
