#include <cmath>

#include "geom/angle.hpp"
#include "geom/nurbs.hpp"
#include "test_util.hpp"

namespace geom {
namespace {

using testing::expect_near;

Spline quarter_circle() {
  Spline s;
  s.degree = 2;
  s.knots = {0, 0, 0, 1, 1, 1};
  s.control = {{1, 0}, {1, 1}, {0, 1}};
  s.weights = {1, std::sqrt(0.5), 1};
  return s;
}

Spline cubic_bezier() {
  Spline s;
  s.degree = 3;
  s.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  s.control = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  return s;
}

TEST(Nurbs, RationalQuarterCircle) {
  const Spline s = quarter_circle();
  // Hand computation at t = 1/2: N = (1/4, 1/2, 1/4); weighted sum / weight sum = (√2/2, √2/2).
  expect_near(Spline::point_at(s, 0.5), {std::sqrt(0.5), std::sqrt(0.5)}, 1e-15);
  for (double t : {0.0, 0.1, 0.37, 0.8, 1.0}) EXPECT_NEAR(Spline::point_at(s, t).length(), 1.0, 1e-15);
  // C'(0) = p / (U[3] − U[1]) · (w1 / w0) · (P1 − P0) = (0, √2).
  expect_near(Spline::derivative_at(s, 0.0), {0, std::sqrt(2.0)}, 1e-14);
  expect_near(Spline::unit_tangent_at(s, 1.0), {-1, 0}, 1e-14);
  const Vec2 mid = Spline::unit_tangent_at(s, 0.5);
  expect_near(mid, {-std::sqrt(0.5), std::sqrt(0.5)}, 1e-14);
}

TEST(Nurbs, ClampingOfParameter) {
  const Spline s = cubic_bezier();
  expect_near(Spline::point_at(s, 0.0), {0, 0});
  expect_near(Spline::point_at(s, 1.0), {4, 0});
  expect_near(Spline::point_at(s, 7.0), {4, 0});
  expect_near(Spline::point_at(s, -5.0), {0, 0});
  expect_near(Spline::point_at(s, INFINITY), {4, 0});
  EXPECT_TRUE(std::isnan(Spline::point_at(s, NAN).x));
  expect_near(Spline::point_at(s, 0.5), {2, 1.5});
}

TEST(Nurbs, IllFormedGivesFirstControlPoint) {
  struct Case {
    const char* what;
    void (*breaks)(Spline&);
  } cases[] = {
      {"NaN knot", [](Spline& s) { s.knots[2] = NAN; }},
      {"short knots", [](Spline& s) { s.knots.pop_back(); }},
      {"degree 0", [](Spline& s) { s.degree = 0; }},
      {"degree 65", [](Spline& s) { s.degree = 65; }},
      {"decreasing", [](Spline& s) { s.knots[4] = -1; }},
      {"too few points", [](Spline& s) { s.degree = 4; }},
  };
  for (const auto& c : cases) {
    Spline s = cubic_bezier();
    c.breaks(s);
    EXPECT_FALSE(Spline::is_well_formed(s)) << c.what;
    expect_near(Spline::point_at(s, 0.5), {0, 0});
    expect_near(Spline::unit_tangent_at(s, 0.5), {0, 0});
  }
  EXPECT_EQ(Spline::point_at(Spline{}, 0.3), (Vec2{0, 0}));
}

TEST(Nurbs, WeightsDefaultToOne) {
  Spline plain = cubic_bezier();
  Spline ones = plain;
  ones.weights = {1, 1, 1, 1};
  Spline partial = plain;
  partial.weights = {1, 1};  // missing entries count as 1
  for (double t : {0.1, 0.5, 0.9}) {
    EXPECT_EQ(Spline::point_at(plain, t), Spline::point_at(ones, t));
    EXPECT_EQ(Spline::point_at(plain, t), Spline::point_at(partial, t));
  }
  Spline zero = plain;
  zero.weights = {0, 0, 0, 0};
  EXPECT_EQ(Spline::point_at(zero, 0.5), (Vec2{0, 0}));
  EXPECT_EQ(Spline::derivative_at(zero, 0.5), (Vec2{0, 0}));
}

TEST(Nurbs, RepeatedPointHasNoTangent) {
  Spline s = cubic_bezier();
  s.control.assign(4, Vec2{2, 2});
  EXPECT_EQ(Spline::derivative_at(s, 0.3), (Vec2{0, 0}));
  EXPECT_EQ(Spline::unit_tangent_at(s, 0.3), (Vec2{0, 0}));
}

TEST(Nurbs, SpanAndBasis) {
  const std::vector<double> U{0, 0, 0, 1, 2, 3, 3, 3};
  EXPECT_EQ(nurbs::find_span(0.0, 2, 5, U), 2u);
  EXPECT_EQ(nurbs::find_span(1.5, 2, 5, U), 3u);
  EXPECT_EQ(nurbs::find_span(2.0, 2, 5, U), 4u);
  EXPECT_EQ(nurbs::find_span(3.0, 2, 5, U), 4u);
  const auto N = nurbs::basis_functions(3, 1.5, 2, U);
  ASSERT_EQ(N.size(), 3u);
  EXPECT_DOUBLE_EQ(N[0], 0.125);
  EXPECT_DOUBLE_EQ(N[1], 0.75);
  EXPECT_DOUBLE_EQ(N[2], 0.125);
}

TEST(Nurbs, EndKnotRepeatedPastDegreePlusOneEvaluatesTheLastSpan) {
  // Knot insertion at the end of the domain leaves the end knot five times in a cubic: the span
  // that ends the domain is empty, so evaluation there uses the last span that is not.
  Spline s;
  s.degree = 3;
  s.control = {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {9, 9}};
  s.knots = {0, 0, 0, 0, 1, 1, 1, 1, 1};
  EXPECT_EQ(nurbs::find_span(1.0, 3, 5, s.knots), 3u);
  expect_near(Spline::point_at(s, 1.0), {4, 0});
  expect_near(Spline::point_at(s, 1.0 - 1e-12), {4, 0}, 1e-9);
  expect_near(Spline::derivative_at(s, 1.0), {3, -6});
  // Repeated past the end at both ends of a longer knot vector.
  s.knots = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  s.control = {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {6, 1}};
  const Vec2 end = Spline::point_at(s, 1.0);
  Spline padded = s;
  padded.control.push_back({7, 7});
  padded.knots = {0, 0, 0, 0, 0.5, 1, 1, 1, 1, 1};
  expect_near(Spline::point_at(padded, 1.0), end);
  expect_near(Spline::derivative_at(padded, 1.0), Spline::derivative_at(s, 1.0));
}

TEST(Nurbs, HighDegreeMatchesElevatedLowDegree) {
  // A degree-10 curve raised to 11 evaluates the same: fixed and heap storage agree.
  std::vector<Vec2> pts;
  for (int i = 0; i <= 10; ++i) pts.push_back({static_cast<double>(i), std::sin(i * 0.7) * 3});
  const Spline d10 = Spline::clamped_uniform(pts, 10);
  const auto d11 = Spline::elevated_to(d10, 11);
  ASSERT_TRUE(d11);
  EXPECT_EQ(d11->degree, 11u);
  for (double t : {0.0, 0.13, 0.5, 0.77, 1.0}) expect_near(Spline::point_at(*d11, t), Spline::point_at(d10, t), 1e-12);
  expect_near(Spline::derivative_at(*d11, 0.4), Spline::derivative_at(d10, 0.4), 1e-10);
}

}  // namespace
}  // namespace geom
