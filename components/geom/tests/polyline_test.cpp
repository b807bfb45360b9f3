#include <cmath>

#include "geom/angle.hpp"
#include "geom/polyline.hpp"
#include "test_util.hpp"

namespace geom {
namespace {

using testing::expect_near;

BulgePolyline make(std::initializer_list<PolyVertex> v, bool closed) { return BulgePolyline{v, closed}; }

TEST(Polyline, SingleVertex) {
  for (bool closed : {false, true}) {
    const auto pl = make({{{2, 3}, 0, 0, 0}}, closed);
    EXPECT_TRUE(polyline::segments(pl).empty());
    std::size_t budget = 100;
    const auto pts = polyline::tessellate(pl, 0.1, budget);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0], (Vec2{2, 3}));
    EXPECT_EQ(polyline::length(pl), 0.0);
    EXPECT_EQ(polyline::signed_area(pl), 0.0);
    EXPECT_EQ(polyline::bounds(pl).min, (Vec2{2, 3}));
  }
  // Closed with a bulge: a zero-length line is kept.
  const auto segs = polyline::segments(make({{{2, 3}, 0.5, 0, 0}}, true));
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_TRUE(segs[0].line());
}

TEST(Polyline, CoincidentVerticesAddNothing) {
  const auto pl = polyline::from_points({{0, 0}, {1, 0}, {1, 0}, {1, 1}}, false);
  EXPECT_EQ(polyline::segments(pl).size(), 2u);
  std::size_t budget = 100;
  EXPECT_EQ(polyline::tessellate(pl, 0.1, budget).size(), 3u);
  EXPECT_DOUBLE_EQ(polyline::length(pl), 2.0);
}

TEST(Polyline, FullCircleOfTwoBulges) {
  const auto ccw = make({{{0, 0}, 1, 0, 0}, {{2, 0}, 1, 0, 0}}, true);
  EXPECT_NEAR(polyline::length(ccw), kPi * 2, 1e-12);
  EXPECT_NEAR(polyline::signed_area(ccw), kPi, 1e-12);
  const auto c = polyline::centroid(ccw);
  ASSERT_TRUE(c);
  expect_near(*c, {1, 0}, 1e-12);
  const Extents b = polyline::bounds(ccw);
  expect_near(b.min, {0, -1});
  expect_near(b.max, {2, 1});
  const auto cw = make({{{0, 0}, -1, 0, 0}, {{2, 0}, -1, 0, 0}}, true);
  EXPECT_NEAR(polyline::signed_area(cw), -kPi, 1e-12);
  const auto c2 = polyline::centroid(cw);
  ASSERT_TRUE(c2);
  expect_near(*c2, {1, 0}, 1e-12);
}

TEST(Polyline, SquareBothWays) {
  const auto ccw = polyline::from_points({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true);
  const auto cw = polyline::from_points({{0, 0}, {0, 2}, {2, 2}, {2, 0}}, true);
  EXPECT_DOUBLE_EQ(polyline::signed_area(ccw), 4.0);
  EXPECT_DOUBLE_EQ(polyline::signed_area(cw), -4.0);
  expect_near(*polyline::centroid(ccw), {1, 1});
  expect_near(*polyline::centroid(cw), {1, 1});
  EXPECT_DOUBLE_EQ(polyline::length(ccw), 8.0);
  std::size_t budget = 100;
  const auto pts = polyline::tessellate(ccw, 0.1, budget);
  ASSERT_EQ(pts.size(), 5u);  // joints once, the last repeats the first
  EXPECT_EQ(pts.front(), pts.back());
}

TEST(Polyline, CollinearHasNoCentroid) {
  EXPECT_FALSE(polyline::centroid(polyline::from_points({{0, 0}, {1, 1}, {3, 3}}, true)));
  EXPECT_FALSE(polyline::centroid(BulgePolyline{}));
}

TEST(Polyline, OpenWithBulgeAreaIncludesSegment) {
  // Half disc: chord from (0,0) to (2,0) with a counter-clockwise half circle below, closed by the chord.
  const auto pl = make({{{0, 0}, 1, 0, 0}, {{2, 0}, 0, 0, 0}}, false);
  EXPECT_NEAR(polyline::signed_area(pl), kPi / 2, 1e-12);
  const auto c = polyline::centroid(pl);
  ASSERT_TRUE(c);
  expect_near(*c, {1, -4.0 / (3.0 * kPi)}, 1e-12);
}

TEST(Polyline, BudgetDegradesArcs) {
  const auto pl = make({{{0, 0}, 1, 0, 0}, {{2, 0}, 1, 0, 0}}, true);
  std::size_t none = 0;
  const auto ends = polyline::tessellate(pl, 0.001, none);
  EXPECT_EQ(ends.size(), 3u);  // (0,0) → (2,0) → (0,0)
  std::size_t some = 5;
  const auto mixed = polyline::tessellate(pl, 0.001, some);
  EXPECT_EQ(some, 0u);
  EXPECT_GT(mixed.size(), 5u);
  expect_near(mixed.back(), {0, 0});
  // The free-function form used by the drawing model takes the budget by value.
  EXPECT_EQ(polyline::tessellate(pl.vertices, true, 0.001, 0).size(), 3u);
}

TEST(Polyline, BoundsSkipNonFinite) {
  const auto pl = polyline::from_points({{NAN, 0}, {1, 1}, {3, -1}}, false);
  const Extents b = polyline::bounds(pl);
  expect_near(b.min, {1, -1});
  expect_near(b.max, {3, 1});
  EXPECT_TRUE(polyline::bounds(BulgePolyline{}).is_empty());
}

}  // namespace
}  // namespace geom
