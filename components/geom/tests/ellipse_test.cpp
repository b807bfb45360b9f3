#include <cmath>

#include "geom/angle.hpp"
#include "geom/ellipse.hpp"
#include "geom/quad.hpp"
#include "test_util.hpp"

namespace geom {
namespace {

using testing::expect_near;

TEST(Quad, StraightAndZeroWidth) {
  int calls = 0;
  struct Ctx {
    int* calls;
  } ctx{&calls};
  const quad::Speed constant{[](const void* c, double) {
                               ++*static_cast<const Ctx*>(c)->calls;
                               return 3.0;
                             },
                             &ctx};
  const double whole = quad::gauss5(0.0, 2.0, constant);
  EXPECT_NEAR(whole, 6.0, 1e-14);
  calls = 0;
  EXPECT_NEAR(quad::adaptive_length(0.0, 2.0, whole, 10, constant), 6.0, 1e-14);
  EXPECT_EQ(calls, 10);  // two halves, no recursion
  EXPECT_EQ(quad::gauss5(1.0, 1.0, constant), 0.0);
  EXPECT_LT(quad::gauss5(2.0, 0.0, constant), 0.0);
  const quad::Speed nan_speed{[](const void*, double) { return std::nan(""); }, nullptr};
  EXPECT_TRUE(std::isnan(quad::adaptive_length(0, 1, 0.0, 10, nan_speed)));
}

TEST(Ellipse, LengthAgainstClosedForms) {
  const Ellipse circle{{0, 0}, {1, 0}, 1.0, 0.0, 0.0};
  EXPECT_NEAR(Ellipse::length(circle), kTwoPi, kTwoPi * 1e-10);
  const Ellipse quarter{{3, 4}, {1, 0}, 1.0, 0.0, kPi / 2};
  EXPECT_NEAR(Ellipse::arc_length(quarter), kPi / 2, 1e-12);
  // Perimeter of the ellipse with semi-axes 2 and 1 (complete elliptic integral): 9.688448220547675…
  const Ellipse flat{{0, 0}, {0, 2}, 0.5, 1.0, 1.0};
  EXPECT_NEAR(Ellipse::length(flat), 9.688448220547675, 1e-10);
  EXPECT_EQ(Ellipse::length(Ellipse{{0, 0}, {1, 0}, 1, NAN, 1}), 0.0);
}

TEST(Ellipse, TessellatePointsLieOnEllipse) {
  const Ellipse e{{1, 2}, {3, 4}, 0.4, 0.5, 2.0};
  std::vector<Vec2> pts;
  Ellipse::tessellate(e, 0.01, pts);
  ASSERT_GE(pts.size(), 9u);
  expect_near(pts.front(), Ellipse::point_at(e, 0.5));
  expect_near(pts.back(), Ellipse::point_at(e, 2.0));
  const double R = 5.0, r = 2.0;
  const Vec2 u{0.6, 0.8};
  for (Vec2 p : pts) {
    const Vec2 d = p - e.center;
    const double a = d.dot(u), b = u.cross(d);
    EXPECT_NEAR(a * a / (R * R) + b * b / (r * r), 1.0, 1e-12);
  }
  std::vector<Vec2> whole;
  Ellipse::tessellate(Ellipse{{0, 0}, {1, 0}, 0.5, 2, 2}, 10.0, whole);
  EXPECT_EQ(whole.size(), 9u);  // at least 8 chords
  expect_near(whole.front(), whole.back());
  std::vector<Vec2> degenerate;
  Ellipse::tessellate(Ellipse{{7, 7}, {1e-10, 0}, 0.5, 0, 0}, 0.1, degenerate);
  ASSERT_EQ(degenerate.size(), 9u);
  for (Vec2 p : degenerate) expect_near(p, {7, 7}, 1e-9);
}

TEST(Ellipse, BoundsAndParamOfPoint) {
  const Extents b = Ellipse::bounds(Ellipse{{0, 0}, {2, 0}, 0.5, 0, kTwoPi});
  expect_near(b.min, {-2, -1});
  expect_near(b.max, {2, 1});
  const Extents upper = Ellipse::bounds(Ellipse{{0, 0}, {2, 0}, 0.5, 0, kPi});
  expect_near(upper.min, {-2, 0});
  expect_near(upper.max, {2, 1});
  const Ellipse e{{1, 1}, {0, 3}, 0.5, 0, 0};
  for (double t : {0.0, 1.0, 3.0, 5.5}) EXPECT_NEAR(Ellipse::param_of_point(e, Ellipse::point_at(e, t)), t, 1e-12);
  EXPECT_NEAR(Ellipse::param_of_point(e, Ellipse::point_at(e, -1.0)), kTwoPi - 1.0, 1e-12);
  EXPECT_EQ(Ellipse::param_of_point(e, e.center), 0.0);
  EXPECT_EQ(Ellipse::param_of_point(Ellipse{{0, 0}, {1e-10, 0}, 1, 0, 0}, {1, 1}), 0.0);
}

TEST(Ellipse, ClosestPoint) {
  const Ellipse e{{0, 0}, {2, 0}, 0.5, 0, 0};
  expect_near(Ellipse::closest_point(e, {5, 0}), {2, 0}, 1e-6);
  // Along the flattening: as close as the nearest chord, which lies within 0.001·|major| of the curve.
  const Vec2 q = Ellipse::nearest_on_flattening(e, {0, 3});
  EXPECT_NEAR((q - Vec2{0, 3}).length(), 2.0, 0.002);
  EXPECT_NEAR(q.x * q.x / 4 + q.y * q.y, 1.0, 0.002);
  expect_near(Ellipse::closest_point(Ellipse{{4, 4}, {0, 0}, 1, 0, 0}, {9, 9}), {4, 4});
}

TEST(Ellipse, Transformed) {
  const Ellipse arc{{1, 0}, {2, 0}, 0.5, 0.3, 1.2};
  const Ellipse scaled = Ellipse::transformed(arc, Affine2{2, 0, 0, 2, 0, 0});
  expect_near(scaled.center, {2, 0});
  expect_near(scaled.major, {4, 0});
  EXPECT_NEAR(scaled.ratio, 0.5, 1e-15);
  EXPECT_NEAR(scaled.start, 0.3, 1e-12);
  EXPECT_NEAR(scaled.end, 1.2, 1e-12);
  const Ellipse rotated = Ellipse::transformed(arc, Affine2::rotation_about({0, 0}, kPi / 2));
  expect_near(rotated.major, {0, 2});
  EXPECT_NEAR(rotated.start, 0.3, 1e-12);
  // A mirror in the x axis: the parameters become θ − end and θ − start.
  const Ellipse mirrored = Ellipse::transformed(arc, Affine2{1, 0, 0, -1, 0, 0});
  EXPECT_NEAR(mirrored.start, kTwoPi - 1.2, 1e-12);
  EXPECT_NEAR(mirrored.end, kTwoPi - 0.3, 1e-12);
  expect_near(Ellipse::point_at(mirrored, mirrored.start), {Ellipse::point_at(arc, 1.2).x, -Ellipse::point_at(arc, 1.2).y});
  // Stretching the minor axis past the major swaps their roles.
  const Ellipse swapped = Ellipse::transformed(Ellipse{{0, 0}, {2, 0}, 0.5, 0, 0}, Affine2{1, 0, 0, 4, 0, 0});
  EXPECT_NEAR(swapped.major.length(), 4.0, 1e-12);
  EXPECT_NEAR(std::fabs(swapped.major.y), 4.0, 1e-12);
  EXPECT_NEAR(swapped.ratio, 0.5, 1e-12);
  EXPECT_EQ(swapped.start, 0.0);
  EXPECT_EQ(swapped.end, kTwoPi);
  // A circle arc keeps covering the same points under any rotation.
  const Ellipse circ{{0, 0}, {1, 0}, 1.0, 0.2, 1.0};
  const Affine2 rot = Affine2::rotation_about({0, 0}, 0.7);
  const Ellipse rc = Ellipse::transformed(circ, rot);
  EXPECT_NEAR(rc.major.length(), 1.0, 1e-12);
  expect_near(Ellipse::point_at(rc, rc.start), rot.apply(Ellipse::point_at(circ, circ.start)), 1e-12);
  expect_near(Ellipse::point_at(rc, rc.end), rot.apply(Ellipse::point_at(circ, circ.end)), 1e-12);
}

TEST(Ellipse, ParamAtLength) {
  const Ellipse circle{{0, 0}, {1, 0}, 1.0, 0, 0};
  const auto t = Ellipse::param_at_length(circle, 0.5, 1.0);
  ASSERT_TRUE(t);
  EXPECT_NEAR(*t, 1.5, 1e-9);
  const auto back = Ellipse::param_at_length(circle, 0.5, -1.0);
  ASSERT_TRUE(back);
  EXPECT_NEAR(*back, -0.5, 1e-9);
  const auto zero = Ellipse::param_at_length(circle, 2.0, 0.0);
  ASSERT_TRUE(zero);
  EXPECT_NEAR(*zero, 2.0, 1e-12);
  EXPECT_FALSE(Ellipse::param_at_length(circle, 0, Ellipse::length(circle)));
  EXPECT_FALSE(Ellipse::param_at_length(circle, 0, -7.0));
  EXPECT_FALSE(Ellipse::param_at_length(circle, NAN, 1));
  EXPECT_FALSE(Ellipse::param_at_length(Ellipse{{0, 0}, {0, 0}, 1, 0, 0}, 0, 0.1));
}

}  // namespace
}  // namespace geom
