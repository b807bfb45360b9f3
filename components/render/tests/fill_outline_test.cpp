#include <gtest/gtest.h>

#include "render/fill_outline.hpp"

namespace {

using geom::Vec2;
using render::fill_outline;

TEST(FillOutline, BoundariesOfTriangleLists) {
  const std::vector<Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
  const auto one = fill_outline(square);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].size(), 5u);
  EXPECT_EQ(one[0].front(), one[0].back());

  // Two squares sharing part of a horizontal side: only the parts covered once are boundary.
  std::vector<Vec2> two = square;
  for (const Vec2 p : square) two.push_back({p.x + 0.5, p.y + 1});
  const auto joined = fill_outline(two);
  std::size_t shared = 0;
  for (const auto& line : joined)
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
      if (line[i].y == 1 && line[i + 1].y == 1 && std::min(line[i].x, line[i + 1].x) >= 0.5 &&
          std::max(line[i].x, line[i + 1].x) <= 1.0)
        ++shared;
  EXPECT_EQ(shared, 0u);
  EXPECT_FALSE(joined.empty());

  // A degenerate triangle's one real edge meets itself twice and cancels.
  EXPECT_TRUE(fill_outline(std::vector<Vec2>{{0, 0}, {1, 1}, {1, 1}}).empty());
  EXPECT_TRUE(fill_outline(std::vector<Vec2>{}).empty());

  std::vector<Vec2> many(600'001, Vec2{0, 0});
  many[5] = {10, 3};
  const auto box = fill_outline(many);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0], (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 3}, {0, 3}, {0, 0}}));
}

}  // namespace
