#include <cmath>

#include "geom/angle.hpp"
#include "test_util.hpp"

namespace geom {
namespace {

using testing::expect_near;

Spline arch() { return Spline::clamped_uniform({{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 3); }

Spline rational_arch() {
  Spline s = Spline::clamped_uniform({{0, 0}, {1, 2}, {3, 2}, {4, 0}, {5, 1}}, 3);
  s.weights = {1, 2, 0.5, 1, 1};
  return s;
}

void expect_same_curve(const Spline& a, const Spline& b, double lo, double hi) {
  for (int i = 0; i <= 20; ++i) {
    const double t = lo + (hi - lo) * i / 20.0;
    expect_near(Spline::point_at(a, t), Spline::point_at(b, t), 1e-12);
  }
}

TEST(KnotInsert, KeepsShape) {
  for (const Spline& s : {arch(), rational_arch()}) {
    const auto r = Spline::insert_knot(s, 0.3);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->control.size(), s.control.size() + 1);
    EXPECT_EQ(r->weights.empty(), s.weights.empty());
    expect_same_curve(s, *r, 0, 1);
  }
  const auto outside = Spline::insert_knot(arch(), 5.0);  // inserted at the domain end instead
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->knots.back(), 1.0);
  EXPECT_EQ(std::count(outside->knots.begin(), outside->knots.end(), 1.0), 5);
  EXPECT_FALSE(Spline::insert_knot(arch(), NAN));
  Spline bad = arch();
  bad.degree = 0;
  EXPECT_FALSE(Spline::insert_knot(bad, 0.5));
}

TEST(KnotInsert, ControlPointLimit) {
  std::vector<Vec2> pts(49999);
  for (std::size_t i = 0; i < pts.size(); ++i) pts[i] = {static_cast<double>(i), 0};
  EXPECT_TRUE(Spline::insert_knot(Spline::clamped_uniform(pts, 1), 0.5));
  pts.push_back({50000, 0});
  EXPECT_FALSE(Spline::insert_knot(Spline::clamped_uniform(pts, 1), 0.5));
}

TEST(Split, ClampedCubicInHalves) {
  const auto parts = Spline::split(arch(), 0.5);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->first.knots, (std::vector<double>{0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5}));
  EXPECT_EQ(parts->second.knots, (std::vector<double>{0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1}));
  EXPECT_EQ(parts->first.control.size(), 4u);
  EXPECT_EQ(parts->second.control.size(), 4u);
  expect_near(parts->first.control.back(), Spline::point_at(arch(), 0.5), 1e-15);
  expect_near(parts->second.control.front(), Spline::point_at(arch(), 0.5), 1e-15);
  expect_same_curve(parts->first, arch(), 0, 0.5);
  expect_same_curve(parts->second, arch(), 0.5, 1);
  for (double t : {0.0, 1.0, 1e-13, 1 - 1e-13}) EXPECT_FALSE(Spline::split(arch(), t)) << t;
  EXPECT_FALSE(Spline::split_at(arch(), 0.0));  // already of multiplicity p + 1
}

TEST(Split, UnclampedStartBecomesClamped) {
  Spline s;
  s.degree = 2;
  s.control = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  s.knots = {0, 1, 2, 3, 4, 5, 6};  // domain [2, 4]
  const auto parts = Spline::split_at(s, 2.0);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->second.knots[0], 2.0);
  EXPECT_EQ(parts->second.knots[2], 2.0);
  expect_same_curve(parts->second, s, 2, 4);
  const auto c = Spline::clamped(s);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->knots.front(), 2.0);
  EXPECT_EQ(c->knots.back(), 4.0);
  expect_same_curve(*c, s, 2, 4);
}

TEST(Trim, Cases) {
  Spline s = rational_arch();
  s.fit = {{0, 0}};
  s.closed = true;
  const auto whole = Spline::trimmed(s, -1, 2);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(whole->fit.empty());
  EXPECT_FALSE(whole->closed);
  EXPECT_EQ(whole->control, s.control);
  const auto mid = Spline::trimmed(s, 0.2, 0.7);
  ASSERT_TRUE(mid);
  EXPECT_FALSE(mid->weights.empty());
  expect_same_curve(*mid, s, 0.2, 0.7);
  EXPECT_FALSE(Spline::trimmed(s, 0.7, 0.2));
  EXPECT_FALSE(Spline::trimmed(s, 0.5, 0.5));
}

TEST(Clamp, AlreadyClampedKeepsOptions) {
  Spline s = arch();
  s.fit = {{0, 0}, {4, 0}};
  s.closed = true;
  s.fit_opts.knots = KnotParam::Uniform;
  const auto c = Spline::clamped(s);
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->fit.empty());
  EXPECT_TRUE(c->closed);
  EXPECT_EQ(c->fit_opts.knots, KnotParam::Uniform);
}

TEST(Elevate, LineToCubic) {
  const Spline line = Spline::line({0, 0}, {3, 0}, 1);
  const auto c = Spline::elevated_to(line, 3);
  ASSERT_TRUE(c);
  ASSERT_EQ(c->control.size(), 4u);
  for (int i = 0; i < 4; ++i) expect_near(c->control[i], {static_cast<double>(i), 0});
  EXPECT_EQ(c->knots, (std::vector<double>{0, 0, 0, 0, 3, 3, 3, 3}));
  EXPECT_FALSE(Spline::elevated_to(line, 26));
  EXPECT_FALSE(Spline::elevated_to(arch(), 2));
  EXPECT_EQ(*Spline::elevated_to(arch(), 3), *Spline::clamped(arch()));
}

TEST(Elevate, RationalMultiSpan) {
  const Spline s = rational_arch();
  const auto e = Spline::elevated_to(s, 5);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->degree, 5u);
  EXPECT_FALSE(e->weights.empty());
  expect_same_curve(*e, s, 0, 1);
}

TEST(Join, MeetsAtMidpointOfGap) {
  const Spline a = Spline::line({0, 0}, {4, 0}, 1);
  const Spline b = Spline::clamped_uniform({{6, 0}, {7, 1}, {8, 0}}, 2);
  const auto j = Spline::joined(a, b);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->degree, 2u);
  expect_near(Spline::point_at(*j, 4.0), {5, 0}, 1e-12);  // the joint keeps the first curve's end parameter
  expect_near(Spline::point_at(*j, Spline::domain(*j).lo), {0, 0});
  expect_near(Spline::point_at(*j, Spline::domain(*j).hi), {8, 0});
  const auto j3 = Spline::joined(b, arch());
  ASSERT_TRUE(j3);
  EXPECT_EQ(j3->degree, 3u);
}

TEST(Join, ControlPointLimit) {
  auto many = [](std::size_t n, double x0) {
    std::vector<Vec2> pts(n);
    for (std::size_t i = 0; i < n; ++i) pts[i] = {x0 + static_cast<double>(i), 0};
    return Spline::clamped_uniform(pts, 1);
  };
  const auto ok = Spline::joined(many(10000, 0), many(10000, 9999));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->control.size(), 19999u);
  EXPECT_FALSE(Spline::joined(many(10000, 0), many(10001, 9999)));
}

TEST(Extend, StraightPieceAlongTangent) {
  const Spline s = arch();
  const auto e = Spline::extended(s, true, 5.0);
  ASSERT_TRUE(e);
  const Vec2 end = Spline::point_at(s, 1.0);
  const Vec2 tan = Spline::unit_tangent_at(s, 1.0);
  expect_near(Spline::point_at(*e, Spline::domain(*e).hi), end + tan * 5.0, 1e-9);
  const auto before = Spline::extended(s, false, 2.0);
  ASSERT_TRUE(before);
  expect_near(Spline::point_at(*before, Spline::domain(*before).lo), Vec2{0, 0} - Spline::unit_tangent_at(s, 0) * 2.0, 1e-9);
  Spline closed = s;
  closed.closed = true;
  EXPECT_FALSE(Spline::extended(closed, true, 1.0));
  EXPECT_FALSE(Spline::extended(s, true, 0.0));
  EXPECT_FALSE(Spline::extended(s, true, INFINITY));
}

}  // namespace
}  // namespace geom
