#include "doc/array_items.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

doc::ArrayParams rect(std::uint32_t cols, std::uint32_t rows, std::uint32_t levels = 1) {
  doc::ArrayParams p;
  p.source = "B";
  p.kind = doc::RectArray{cols, rows, 2.0, 3.0, 0.0, 0.5};
  p.levels = levels;
  p.level_spacing = 10.0;
  return p;
}

TEST(ArrayItems, Validity) {
  EXPECT_TRUE(doc::is_valid(rect(10000, 1000)));
  EXPECT_FALSE(doc::is_valid(rect(10000, 1000, 2)));
  EXPECT_FALSE(doc::is_valid(rect(0, 1)));
  auto blank = rect(1, 1);
  blank.source = " \t";
  EXPECT_FALSE(doc::is_valid(blank));
  auto nan = rect(1, 1);
  nan.level_spacing = std::nan("");
  EXPECT_FALSE(doc::is_valid(nan));
  EXPECT_FALSE(doc::item_transforms(nan));
}

TEST(ArrayItems, RectangularOrderAndPlacement) {
  auto items = doc::item_transforms(rect(3, 2, 2));
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 12u);
  EXPECT_EQ((*items)[4], (doc::ArrayItem{{2.0, 3.0, 0.5}, 0.0, 1, 1, 0}));
  EXPECT_EQ((*items)[6].level, 1u);
  EXPECT_EQ((*items)[6].position.z, 10.0);
}

TEST(ArrayItems, PolarSteps) {
  doc::ArrayParams p;
  p.source = "B";
  p.kind = doc::PolarArray{{-1.0, 0.0}, 4, 360.0, true, 2, 1.0, 0.0};
  auto items = doc::item_transforms(p);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 8u);
  // A full turn spreads 4 items a quarter turn apart; the second ring lies 1 further out.
  EXPECT_NEAR((*items)[1].position.x, -1.0, 1e-12);
  EXPECT_NEAR((*items)[1].position.y, 1.0, 1e-12);
  EXPECT_NEAR((*items)[1].rotation, std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR((*items)[4].position.x, 1.0, 1e-12);
  std::get<doc::PolarArray>(p.kind).fill = 180.0;
  auto half = doc::item_transforms(p);
  EXPECT_NEAR((*half)[3].rotation, std::numbers::pi, 1e-12);  // 3 steps over 180 degrees
}

}  // namespace
