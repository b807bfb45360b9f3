#include <cmath>
#include <limits>

#include "geom/angle.hpp"
#include "geom/curve.hpp"
#include "test_util.hpp"

namespace geom {
namespace {

using testing::expect_near;

const Curve kHorizontal = Segment{Line{{-5, 0}, {5, 0}}};
const Curve kVertical = Segment{Line{{0, -5}, {0, 5}}};

TEST(OffsetIntersections, BadOffsets) {
  for (double x : {-1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_TRUE(curves::offset_intersections(kHorizontal, kVertical, x, {}).empty()) << x;
  }
}

TEST(OffsetIntersections, LineThroughCircle) {
  const auto hits = curves::offset_intersections(kHorizontal, Circle{{1, 0}, 2}, 0, {});
  ASSERT_EQ(hits.size(), 2u);
  expect_near(hits[0].center, {-1, 0}, 1e-8);
  expect_near(hits[1].center, {3, 0}, 1e-8);
  for (const auto& h : hits) {
    expect_near(h.touch_a, h.center, 1e-8);
    expect_near(h.touch_b, h.center, 1e-8);
  }
  EXPECT_LT(hits[0].t_a, hits[1].t_a);
}

TEST(OffsetIntersections, FilletCentresOfCrossingLines) {
  const auto hits = curves::offset_intersections(kHorizontal, kVertical, 0.5, {});
  ASSERT_EQ(hits.size(), 4u);
  for (const auto& h : hits) {
    EXPECT_NEAR(std::fabs(h.center.x), 0.5, 1e-8);
    EXPECT_NEAR(std::fabs(h.center.y), 0.5, 1e-8);
    expect_near(h.touch_a, {h.center.x, 0}, 1e-8);
    expect_near(h.touch_b, {0, h.center.y}, 1e-8);
  }
  // A radius far below the tolerance of distinct results leaves one.
  EXPECT_EQ(curves::offset_intersections(kHorizontal, kVertical, 1e-9, {}).size(), 1u);
}

TEST(OffsetIntersections, NoneAndDegenerate) {
  EXPECT_TRUE(curves::offset_intersections(kHorizontal, Segment{Line{{-5, 1}, {5, 1}}}, 0, {}).empty());
  EXPECT_TRUE(curves::offset_intersections(kHorizontal, Circle{{0, 10}, 1}, 0, {}).empty());
  EXPECT_TRUE(curves::offset_intersections(kHorizontal, Circle{{0, 0}, 0}, 0, {}).empty());
  EXPECT_TRUE(curves::offset_intersections(kHorizontal, Ellipse{{0, 0}, {1, 0}, 0, 0, 0}, 0, {}).empty());
  Spline bad;
  bad.control = {{0, 0}};
  EXPECT_TRUE(curves::offset_intersections(kHorizontal, bad, 0, {}).empty());
}

TEST(OffsetIntersections, EllipseAndSpline) {
  const Ellipse e{{0, 0}, {3, 0}, 0.5, 0, 0};
  const auto hits = curves::offset_intersections(kVertical, e, 0, {});
  ASSERT_EQ(hits.size(), 2u);
  for (const auto& h : hits) EXPECT_NEAR(std::fabs(h.center.y), 1.5, 1e-8);
  const Spline arch = Spline::clamped_uniform({{-4, -1}, {-1, 3}, {1, 3}, {4, -1}}, 3);
  const auto sh = curves::offset_intersections(arch, kHorizontal, 0, {});
  ASSERT_EQ(sh.size(), 2u);
  for (const auto& h : sh) {
    EXPECT_NEAR(h.center.y, 0.0, 1e-8);
    expect_near(Spline::point_at(arch, h.t_a), h.center, 1e-8);
  }
  // Fillet of radius 0.5 between the arch and the line: centres lie 0.5 from both.
  for (const auto& h : curves::offset_intersections(arch, kHorizontal, 0.5, {})) {
    EXPECT_NEAR(std::fabs(h.center.y), 0.5, 1e-7);
    EXPECT_NEAR((h.center - h.touch_a).length(), 0.5, 1e-7);
  }
}

TEST(OffsetIntersections, AtMost64Results) {
  std::vector<Vec2> zigzag;
  for (int i = 0; i <= 100; ++i) zigzag.push_back({i * 0.1, (i % 2) ? 1.0 : -1.0});
  const Spline s = Spline::clamped_uniform(zigzag, 1);
  const Curve axis = Segment{Line{{0, 0}, {10, 0}}};
  const auto hits = curves::offset_intersections(axis, s, 0, {});
  ASSERT_EQ(hits.size(), 64u);
  for (const auto& h : hits) EXPECT_NEAR(h.center.y, 0.0, 1e-8);
}

TEST(CurveOps, PointAndRange) {
  expect_near(Curve::point_at(Circle{{1, 1}, 2}, kPi / 2), {1, 3});
  const auto r = Curve::param_range(kHorizontal, Extents{{-10, -10}, {10, 10}});
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->lo, -0.5);
  EXPECT_DOUBLE_EQ(r->hi, 1.5);
  EXPECT_FALSE(r->bounded);
  EXPECT_FALSE(Curve::param_range(Point{{1, 1}}, Extents{{-10, -10}, {10, 10}}));
  // Left normal: positive offsets go to the left of a line and inside a circle.
  expect_near(*Curve::offset_point(kHorizontal, 0.5, 1.0), {0, 1});
  expect_near(*Curve::offset_point(Circle{{0, 0}, 2}, 0, 0.5), {1.5, 0});
}

}  // namespace
}  // namespace geom
