#include <cmath>

#include "geom/angle.hpp"
#include "geom/nurbs.hpp"
#include "test_util.hpp"

namespace geom {
namespace {

using testing::expect_near;

Spline unit_polygon_cubic() {
  // Control polygon of length 1.
  return Spline::clamped_uniform({{0, 0}, {0.25, 0}, {0.5, 0}, {1, 0}}, 3);
}

TEST(SplineTessellate, Budget) {
  EXPECT_EQ(Spline::tessellate(unit_polygon_cubic(), 1.0).size(), 25u);  // k raised to 8, count 24
  std::vector<Vec2> far{{0, 0}, {5e7, 1}, {1e8, 0}};
  const Spline quad = Spline::clamped_uniform(far, 2);
  EXPECT_EQ(Spline::tessellate(quad, 1e-3).size(), 4001u);
  // Zero and negative tolerances act as 1e-9: 2000 per degree, capped at 4000.
  for (double tol : {0.0, -1.0, std::nan("")}) EXPECT_EQ(Spline::tessellate(unit_polygon_cubic(), tol).size(), 4001u);
  Spline bad = unit_polygon_cubic();
  bad.knots.pop_back();
  EXPECT_EQ(Spline::tessellate(bad, 0.1), bad.control);
}

TEST(SplineTessellate, AdaptiveSkipsEmptySpans) {
  Spline s;
  s.degree = 2;
  s.control = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
  s.knots = {0, 0, 0, 0.5, 0.5, 1, 1, 1};  // the middle span is empty
  const auto pts = Spline::tessellate_adaptive(s, 0.01);
  expect_near(pts.front(), {0, 0});
  expect_near(pts.back(), {4, 0});
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) EXPECT_NE(pts[i], pts[i + 1]);
  EXPECT_LE(pts.size(), Spline::point_budget(s, 0.01) + 2 + 1);
}

TEST(SplineBounds, ControlBoxOrSamples) {
  // Degree 1 with positive weights: the control box is exact.
  Spline line = Spline::line({0, 0}, {3, 4}, 1);
  Extents b = Spline::bounds(line);
  expect_near(b.min, {0, 0});
  expect_near(b.max, {3, 4});
  // A negative weight: sampled box, not the control box.
  Spline neg;
  neg.degree = 1;
  neg.control = {{0, 0}, {1, 0}, {1, 1}};
  neg.knots = {0, 0, 0.5, 1, 1};
  neg.weights = {1, -1, 1};
  const Extents sampled = Spline::bounds(neg);
  EXPECT_NE(sampled, Spline::control_bounds(neg));
  // A curved cubic: tighter than the control box, and containing the tessellation.
  const Spline arch = Spline::clamped_uniform({{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 3);
  const Extents ab = Spline::bounds(arch);
  EXPECT_NEAR(ab.max.y, 1.5, 1e-3);
  EXPECT_LE(ab.max.y, 1.5 + 1e-12);
  for (Vec2 p : Spline::tessellate(arch, 0.001)) {
    EXPECT_GE(p.y, ab.min.y - 1e-12);
    EXPECT_LE(p.y, ab.max.y + 1e-3);
  }
  // Ill-formed: the box of the finite control points.
  Spline bad = arch;
  bad.degree = 9;
  bad.control.push_back({NAN, 9});
  const Extents bb = Spline::bounds(bad);
  expect_near(bb.max, {4, 2});
}

TEST(SplineLength, ClosedForms) {
  Spline quarter;
  quarter.degree = 2;
  quarter.knots = {0, 0, 0, 1, 1, 1};
  quarter.control = {{1, 0}, {1, 1}, {0, 1}};
  quarter.weights = {1, std::sqrt(0.5), 1};
  EXPECT_NEAR(*Spline::length(quarter), kPi / 2, 1e-10);
  const Spline seg = Spline::line({1, 1}, {4, 5}, 3);
  EXPECT_NEAR(*Spline::length(seg), 5.0, 1e-12);
  EXPECT_DOUBLE_EQ(Spline::length_between(seg, 4, 1), Spline::length_between(seg, 1, 4));
  EXPECT_EQ(Spline::length_between(seg, 2, 2), 0.0);
  EXPECT_EQ(Spline::length_between(seg, NAN, 2), 0.0);
  const auto circle = Spline::elliptical_arc({0, 0}, {2, 0}, {0, 2}, 0, kTwoPi);
  ASSERT_TRUE(circle);
  EXPECT_NEAR(*Spline::length(*circle), 4 * kPi, 1e-9);
}

TEST(SplineLength, ParamAtLength) {
  const Spline seg = Spline::line({0, 0}, {10, 0}, 1);  // parameter = arc length
  const auto d = Spline::domain(seg);
  EXPECT_NEAR(Spline::param_at_length(seg, 2.0, 3.0), 5.0, 1e-12);
  EXPECT_NEAR(Spline::param_at_length(seg, 5.0, -4.0), 1.0, 1e-12);
  EXPECT_EQ(Spline::param_at_length(seg, d.lo, 100.0), d.hi);
  EXPECT_EQ(Spline::param_at_length(seg, d.lo, -1.0), d.lo);
  EXPECT_EQ(Spline::param_at_length(seg, d.lo, 0.0), d.lo);
  EXPECT_NEAR(Spline::param_at_length(seg, NAN, 1.0), d.lo + 1.0, 1e-12);
  Spline bad = seg;
  bad.knots.clear();
  EXPECT_EQ(Spline::param_at_length(bad, 0.25, 1.0), 0.25);
}

TEST(SplineLength, ManySpansWithCorners) {
  // A zigzag polyline as a degree-1 spline of 2,000 spans, each a 3-4-5 triangle's hypotenuse:
  // every corner is a knot where the derivative jumps, so each piece must be measured in its own span.
  std::vector<Vec2> pts;
  for (int i = 0; i <= 2000; ++i) pts.push_back({3.0 * i, i % 2 == 0 ? 0.0 : 4.0});
  const Spline zig = Spline::clamped_uniform(pts, 1);
  const auto d = Spline::domain(zig);
  EXPECT_NEAR(*Spline::length(zig), 10000.0, 1e-6);
  const double t = Spline::param_at_length(zig, d.lo, 2502.5);  // half way along span 500
  expect_near(Spline::point_at(zig, t), {1501.5, 2.0}, 1e-6);
  const double back = Spline::param_at_length(zig, d.hi, -2.5);
  expect_near(Spline::point_at(zig, back), {5998.5, 2.0}, 1e-6);
  // The derivative in a known span is the one found by searching.
  const double u = (d.lo + d.hi) / 3;
  const std::size_t k = nurbs::find_span(u, 1, zig.control.size(), zig.knots);
  expect_near(nurbs::derivative_in_span(zig, k, u), Spline::derivative_at(zig, u));
}

TEST(SplineLength, PiecesMergeRepeatedKnots) {
  Spline s;
  s.degree = 2;
  s.control = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
  s.knots = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
  const auto pieces = Spline::length_pieces(s, 0, 1);
  EXPECT_EQ(pieces.size(), 8u);  // breakpoints 0, 0.5, 1: two intervals of four pieces
  EXPECT_TRUE(Spline::length_pieces(s, 0.3, 0.3).empty());
}

TEST(SplineMake, ClampedUniform) {
  struct Case {
    std::size_t points;
    std::uint64_t degree;
    std::uint64_t want_degree;
    std::vector<double> knots;
  } cases[] = {
      {4, 3, 3, {0, 0, 0, 0, 1, 1, 1, 1}},
      {6, 3, 3, {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1}},
      {3, 5, 2, {0, 0, 0, 1, 1, 1}},
      {2, 0, 1, {0, 0, 1, 1}},
      {1, 3, 1, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    std::vector<Vec2> pts;
    for (std::size_t i = 0; i < c.points; ++i) pts.push_back({static_cast<double>(i), 0});
    const Spline s = Spline::clamped_uniform(pts, c.degree);
    EXPECT_EQ(s.degree, c.want_degree);
    ASSERT_EQ(s.knots.size(), c.knots.size());
    for (std::size_t i = 0; i < c.knots.size(); ++i) EXPECT_NEAR(s.knots[i], c.knots[i], 1e-15);
    EXPECT_TRUE(s.weights.empty());
  }
}

TEST(SplineMake, Line) {
  const Spline s = Spline::line({0, 0}, {3, 4}, 3);
  ASSERT_EQ(s.control.size(), 4u);
  expect_near(s.control[1], {1, 4.0 / 3});
  expect_near(s.control[3], {3, 4});
  EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 0, 0, 5, 5, 5, 5}));
  EXPECT_EQ(Spline::line({1, 1}, {1, 1}, 1).knots.back(), 1.0);
  EXPECT_EQ(Spline::line({0, 0}, {1, 0}, 40).degree, 25u);
}

TEST(SplineMake, EllipticalArc) {
  const auto full = Spline::elliptical_arc({0, 0}, {1, 0}, {0, 1}, 0, kTwoPi);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->control.size(), 9u);
  EXPECT_NEAR(full->weights[1], std::cos(kPi / 4), 1e-15);
  for (double t = 0; t <= 1; t += 0.05) {
    const auto d = Spline::domain(*full);
    EXPECT_NEAR(Spline::point_at(*full, d.lo + t * (d.hi - d.lo)).length(), 1.0, 1e-14);
  }
  EXPECT_EQ(Spline::elliptical_arc({0, 0}, {1, 0}, {0, 1}, 0, kPi / 2)->control.size(), 3u);
  EXPECT_EQ(Spline::elliptical_arc({0, 0}, {1, 0}, {0, 1}, 0, kPi / 2 + 1e-10)->control.size(), 3u);
  EXPECT_FALSE(Spline::elliptical_arc({0, 0}, {1, 0}, {0, 1}, 0, 0));
  EXPECT_FALSE(Spline::elliptical_arc({0, 0}, {1, 0}, {0, 1}, 0, kTwoPi + 1e-8));
  EXPECT_FALSE(Spline::elliptical_arc({0, 0}, {1, 0}, {2, 0}, 0, 1));
  // Clockwise arc of an ellipse: ends where expected.
  const auto cw = Spline::elliptical_arc({1, 1}, {2, 0}, {0, 1}, kPi / 2, -kPi);
  ASSERT_TRUE(cw);
  expect_near(Spline::point_at(*cw, Spline::domain(*cw).lo), {1, 2});
  expect_near(Spline::point_at(*cw, Spline::domain(*cw).hi), {1, 0});
  expect_near(Spline::point_at(*cw, 0.5 * (Spline::domain(*cw).lo + Spline::domain(*cw).hi)), {3, 1}, 1e-12);
}

TEST(SplineMake, ReversedAndTransform) {
  Spline s = Spline::clamped_uniform({{0, 0}, {1, 2}, {3, 2}, {4, 0}, {6, 1}}, 3);
  s.weights = {1, 2, 1, 1, 3};
  s.fit = {{0, 0}, {6, 1}};
  s.fit_opts.start_tangent = Vec2{1, 0};
  const Spline r = Spline::reversed(s);
  EXPECT_FALSE(r.fit_opts.start_tangent);
  EXPECT_EQ(*r.fit_opts.end_tangent, (Vec2{-1, 0}));
  for (double t : {0.0, 0.3, 0.6, 1.0}) expect_near(Spline::point_at(r, 1.0 - t), Spline::point_at(s, t), 1e-12);
  const Spline rr = Spline::reversed(r);
  EXPECT_EQ(rr.control, s.control);
  EXPECT_EQ(rr.weights, s.weights);
  EXPECT_EQ(rr.fit_opts, s.fit_opts);

  Spline t = s;
  t.fit_opts.end_tangent = Vec2{0, 5};
  Spline::transform(t, Affine2{2, 0, 0, 0, 1, 1});  // collapses y
  expect_near(t.control[1], {3, 1});
  expect_near(t.fit[1], {13, 1});
  EXPECT_EQ(*t.fit_opts.start_tangent, (Vec2{1, 0}));
  EXPECT_FALSE(t.fit_opts.end_tangent);
  EXPECT_EQ(t.knots, s.knots);
  EXPECT_EQ(t.weights, s.weights);
}

}  // namespace
}  // namespace geom
