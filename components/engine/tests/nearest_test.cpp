#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/nearest.hpp"

using namespace engine;
using geom::Vec2;

TEST(Nearest, TiesSeedsAndFilters) {
  const Vec2 q{0, 0};
  // Equal costs: the earlier candidate stays.
  const std::vector<Vec2> tie = {{1, 0}, {0, 1}, {-1, 0}};
  EXPECT_EQ(nearest::finite_point(tie, {5, 5}, q), (Vec2{1, 0}));
  EXPECT_EQ(nearest::finite_point(std::vector<Vec2>{{NAN, 0}, {INFINITY, 1}}, {3, 3}, q), (Vec2{3, 3}));
  EXPECT_EQ(nearest::by_distance_sum(tie, {1, 0}, {0, 1}), (Vec2{1, 0}));
  EXPECT_FALSE(nearest::by_distance_sum({}, q, q));

  // Ahead on a ray: at or behind the origin never wins; 1e-10 ahead does not count, 1e-8 does.
  const std::vector<Vec2> ray = {{0, 0}, {-1, 0}, {1e-10, 0}, {1e-8, 0}, {5, 0}};
  EXPECT_EQ(nearest::ahead_on_ray(ray, {0, 0}, {1, 0}, {0, 0}, {100, 0}), (Vec2{1e-8, 0}));

  // Arc extension from the end of a quarter arc (reference π/2, counter-clockwise).
  const double half_pi = std::numbers::pi / 2;
  const std::vector<Vec2> hits = {{0, 1}, {-1, 0}, {0, -1}};
  const auto ext = nearest::arc_extension(hits, {0, 0}, true, half_pi, half_pi, {{9, 9}, INFINITY});
  EXPECT_NEAR(ext.first.x, -1, 1e-12);
  EXPECT_NEAR(ext.second, half_pi, 1e-12);
  // A hit that would close the circle is ignored.
  const auto full = nearest::arc_extension(std::vector<Vec2>{{0.99999999, -1e-4}}, {0, 0}, true, half_pi,
                                           3 * half_pi, {{9, 9}, INFINITY});
  EXPECT_EQ(full.first, (Vec2{9, 9}));

  // Tangent choice: a candidate on the fixed point is never chosen; without P2 only P1 counts.
  const std::vector<Vec2> cands = {{1, 1}, {2, 0}, {0, 3}};
  const auto t = nearest::tangent_choice(cands, {1, 1}, {0, 0}, std::nullopt);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->a, (Vec2{2, 0}));
  EXPECT_FALSE(nearest::tangent_choice(std::vector<Vec2>{{1, 1}}, {1, 1}, {0, 0}, std::nullopt));

  // A zero-length chain segment measures from its start and yields its start value.
  const std::vector<nearest::ValuedSegment> chain = {{2, 0, 7, 2, 0, 9}, {0, 5, 1, 10, 5, 3}};
  const auto v = nearest::value_on_chain(chain, {1, 0}, {0, INFINITY});
  EXPECT_EQ(v.first, 7);
  EXPECT_EQ(v.second, 1);

  // An arc whose angles are equal is searched as the whole circle.
  geom::ArcSegment whole;
  whole.center = {0, 0};
  whole.radius = 1;
  whole.start = whole.end = 0.5;
  const std::vector<geom::PathSegment> pieces = {geom::Line{{5, 5}, {6, 5}}, whole};
  const Vec2 p = nearest::piece_point(pieces, {0, -3}, {100, 100});
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, -1, 1e-12);
  EXPECT_EQ(nearest::curve_distance(doc::Text{}, {0, 0}), INFINITY);
}
