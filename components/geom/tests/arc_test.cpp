#include <cmath>

#include "geom/angle.hpp"
#include "geom/arc.hpp"
#include "test_util.hpp"

namespace geom {
namespace {

using testing::expect_near;

constexpr double kEps = 1e-12;

TEST(Angle, NormalizeAndSweep) {
  EXPECT_DOUBLE_EQ(normalize_angle(-kPi / 2), 3 * kPi / 2);
  EXPECT_EQ(normalize_angle(NAN), 0.0);
  EXPECT_EQ(normalize_angle(INFINITY), 0.0);
  EXPECT_EQ(normalize_angle(-1e-20), 0.0);  // rounds up to 2π, which folds back to 0
  EXPECT_DOUBLE_EQ(effective_sweep(1.0, 1.0), kTwoPi);
  EXPECT_DOUBLE_EQ(sweep_of(3 * kPi / 2, kPi / 2), kPi);
}

TEST(Angle, InSweepSlack) {
  struct Case {
    double a;
    bool inside;
  } cases[] = {{kPi / 2 + 1e-13, true}, {kPi / 2 + 1e-11, false}, {kTwoPi - 1e-13, true}, {kPi, false}, {0.3, true}};
  for (const auto& c : cases) EXPECT_EQ(angle_in_sweep(c.a, 0.0, kPi / 2), c.inside) << c.a;
}

TEST(Arc, TessellateCounts) {
  const Arc quarter{{0, 0}, 1.0, 0.0, kPi / 2};
  const Arc full{{0, 0}, 1.0, 1.0, 1.0};
  struct Case {
    Arc arc;
    double tol;
    std::size_t points;
  } cases[] = {
      {full, 1.0, 3},         // tolerance as large as the radius: one chord per half turn
      {full, 5.0, 3},
      {quarter, 1.0, 2},
      {quarter, 1e-300, 557},  // floored at a millionth of the radius
      {full, 1e-300, 2223},
      {Arc{{2, 3}, 0.0, 0, 1}, 0.1, 2},
  };
  for (const auto& c : cases) {
    std::vector<Vec2> out;
    Arc::tessellate(c.arc, c.tol, out);
    EXPECT_EQ(out.size(), c.points) << c.tol;
  }
  // Zero, negative and NaN tolerances all mean a millionth of the radius.
  std::vector<Vec2> ref;
  Arc::tessellate(quarter, 1e-6, ref);
  for (double tol : {0.0, -1.0, std::nan("")}) {
    std::vector<Vec2> out;
    Arc::tessellate(quarter, tol, out);
    EXPECT_EQ(out.size(), ref.size());
  }
  std::vector<Vec2> out;
  Arc::tessellate(full, 0.01, out);
  expect_near(out.front(), out.back(), kEps);
  for (Vec2 p : out) EXPECT_NEAR(p.length(), 1.0, kEps);
}

TEST(Arc, TessellateSagittaWithinTolerance) {
  const Arc a{{5, -2}, 10.0, 0.2, 2.9};
  std::vector<Vec2> out;
  Arc::tessellate(a, 0.01, out);
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    const Vec2 mid = Vec2::midpoint(out[i], out[i + 1]);
    EXPECT_LE(10.0 - (mid - a.center).length(), 0.01 + 1e-12);
  }
  expect_near(out.back(), Arc::end_point(a));
}

TEST(Arc, BoundsIncludesAxisPointsInSweep) {
  const Extents full = Arc::bounds(Arc{{1, 1}, 2.0, 0.5, 0.5});
  expect_near(full.min, {-1, -1});
  expect_near(full.max, {3, 3});
  // From 45° to 135°: only the top axis point lies inside.
  const Extents top = Arc::bounds(Arc{{0, 0}, 1.0, kPi / 4, 3 * kPi / 4});
  expect_near(top.min, {-std::sqrt(0.5), std::sqrt(0.5)});
  expect_near(top.max, {std::sqrt(0.5), 1.0});
  EXPECT_TRUE(Arc::bounds(Arc{{NAN, 0}, 1.0, 0, 1}).is_empty());
}

TEST(Arc, ClosestPoint) {
  const Arc a{{0, 0}, 2.0, 0.0, kPi / 2};
  expect_near(Arc::closest_point(a, {3, 3}), {std::sqrt(2.0), std::sqrt(2.0)});
  expect_near(Arc::closest_point(a, {-1, -0.1}), {0, 2});  // outside the sweep, nearer the end
  expect_near(Arc::closest_point(a, {-0.1, -1}), {2, 0});
  expect_near(Arc::closest_point(a, {-1, 3}), {0, 2});
  expect_near(Arc::closest_point(a, {0, 0}), {2, 0});  // at the centre: the start end on a tie
}

TEST(Arc, ThroughPoints) {
  EXPECT_FALSE(Arc::through_points({0, 0}, {1, 1}, {2, 2}));
  const auto ccw = Arc::through_points({1, 0}, {0, 1}, {-1, 0});
  ASSERT_TRUE(ccw);
  expect_near(ccw->center, {0, 0});
  EXPECT_NEAR(ccw->radius, 1.0, kEps);
  EXPECT_NEAR(ccw->start, 0.0, kEps);
  EXPECT_NEAR(ccw->end, kPi, kEps);
  const auto cw = Arc::through_points({-1, 0}, {0, 1}, {1, 0});
  ASSERT_TRUE(cw);  // given clockwise: the counter-clockwise arc from p3 to p1
  EXPECT_NEAR(cw->start, 0.0, kEps);
  EXPECT_NEAR(cw->end, kPi, kEps);
  const auto big = Arc::through_points({1, 0}, {0, -1}, {0, 1});
  ASSERT_TRUE(big);  // the long way round through the bottom
  EXPECT_NEAR(big->start, kPi / 2, kEps);
  EXPECT_NEAR(big->end, 0.0, kEps);
}

TEST(Arc, FromCenterStartEnd) {
  const Arc a = Arc::from_center_start_end({0, 3}, {0, 0}, {-10, 0});
  EXPECT_DOUBLE_EQ(a.radius, 3.0);
  EXPECT_NEAR(a.start, kPi / 2, kEps);
  EXPECT_NEAR(a.end, kPi, kEps);
}

TEST(Bulge, HalfCircles) {
  const auto pos = bulge::arc({0, 0}, {2, 0}, 1.0);
  ASSERT_TRUE(pos);
  expect_near(pos->center, {1, 0});
  EXPECT_NEAR(pos->radius, 1.0, kEps);
  EXPECT_NEAR(pos->start, kPi, kEps);
  EXPECT_NEAR(normalize_angle(pos->end + 1.0) - 1.0, 0.0, kEps);
  EXPECT_TRUE(pos->ccw);
  expect_near(PathSegment::point_at_fraction(PathSegment{*pos}, 0.5), {1, -1});

  const auto neg = bulge::arc({0, 0}, {2, 0}, -1.0);
  ASSERT_TRUE(neg);
  EXPECT_FALSE(neg->ccw);
  EXPECT_NEAR(normalize_angle(neg->start + 1.0) - 1.0, 0.0, kEps);
  EXPECT_NEAR(neg->end, kPi, kEps);
  expect_near(PathSegment::point_at_fraction(PathSegment{*neg}, 0.5), {1, 1});
  // A clockwise piece starts its travel at the end angle.
  expect_near(PathSegment::point_at_fraction(PathSegment{*neg}, 0.0), {0, 0});
}

TEST(Bulge, QuarterAndLargeArcs) {
  const auto q = bulge::arc({1, 0}, {0, 1}, std::tan(kPi / 8));  // 90° counter-clockwise about the origin
  ASSERT_TRUE(q);
  expect_near(q->center, {0, 0});
  EXPECT_NEAR(q->radius, 1.0, kEps);
  const auto big = bulge::arc({1, 0}, {0, 1}, std::tan(3 * kPi / 8));  // 270°: centre on the right of the chord
  ASSERT_TRUE(big);
  expect_near(big->center, {1, 1});
  EXPECT_NEAR(Arc::sweep(*big), 3 * kPi / 2, 1e-9);
}

TEST(Bulge, StraightCases) {
  EXPECT_FALSE(bulge::arc({0, 0}, {1, 0}, 1e-13));
  EXPECT_FALSE(bulge::arc({0, 0}, {0, 0}, 1.0));
  EXPECT_FALSE(bulge::arc({0, 0}, {1, 0}, NAN));
  EXPECT_FALSE(bulge::arc({0, 0}, {1, 0}, INFINITY));
}

TEST(PathSegment, TessellateTravelOrder) {
  std::vector<Vec2> pts;
  PathSegment::tessellate(Line{{0, 0}, {0, 0}}, 0.1, pts);
  EXPECT_EQ(pts.size(), 2u);
  pts.clear();
  const auto cw = bulge::arc({0, 0}, {2, 0}, -1.0);
  PathSegment::tessellate(*cw, 0.01, pts);
  expect_near(pts.front(), {0, 0});
  expect_near(pts.back(), {2, 0});
  expect_near(PathSegment::start_point(*cw), {0, 0});
  expect_near(PathSegment::end_point(*cw), {2, 0});
  expect_near(PathSegment::point_at_fraction(Line{{0, 0}, {2, 2}}, 1.5), {3, 3});
}

}  // namespace
}  // namespace geom
