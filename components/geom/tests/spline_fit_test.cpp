#include <cmath>

#include "geom/angle.hpp"
#include "geom/spline.hpp"
#include "geom/spline_fit.hpp"
#include "test_util.hpp"

namespace geom {
namespace {

using testing::expect_near;

std::vector<double> dense_solve(std::vector<std::vector<double>> A, std::vector<double> r) {
  const std::size_t n = r.size();
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t p = k;
    for (std::size_t i = k + 1; i < n; ++i) {
      if (std::fabs(A[i][k]) > std::fabs(A[p][k])) p = i;
    }
    std::swap(A[k], A[p]);
    std::swap(r[k], r[p]);
    for (std::size_t i = k + 1; i < n; ++i) {
      const double u = A[i][k] / A[k][k];
      for (std::size_t j = k; j < n; ++j) A[i][j] -= u * A[k][j];
      r[i] -= u * r[k];
    }
  }
  std::vector<double> x(n);
  for (std::size_t i = n; i-- > 0;) {
    double s = r[i];
    for (std::size_t j = i + 1; j < n; ++j) s -= A[i][j] * x[j];
    x[i] = s / A[i][i];
  }
  return x;
}

TEST(Banded, MatchesDenseSolver) {
  const std::vector<std::vector<double>> tri{
      {4, 1, 0, 0, 0}, {1, 4, 1, 0, 0}, {0, 1, 4, 1, 0}, {0, 0, 1, 4, 1}, {0, 0, 0, 1, 4}};
  const std::vector<double> r{1, 2, 3, 4, 5};
  auto huge = tri;
  huge[2][3] = 1e101;  // switches the band off
  for (const auto& A : {tri, huge}) {
    const auto x = spline::solve_banded(A, r);
    ASSERT_TRUE(x);
    const auto want = dense_solve(A, r);
    for (std::size_t i = 0; i < r.size(); ++i) EXPECT_NEAR((*x)[i], want[i], 1e-12 * std::max(1.0, std::fabs(want[i])));
  }
  // Equal pivot candidates: the later row is taken, which still solves the system.
  const auto eq = spline::solve_banded({{1, 1}, {1, -1}}, {3, 1});
  ASSERT_TRUE(eq);
  EXPECT_DOUBLE_EQ((*eq)[0], 2.0);
  EXPECT_DOUBLE_EQ((*eq)[1], 1.0);
  EXPECT_FALSE(spline::solve_banded({{0, 0}, {0, 0}}, {1, 1}));
  EXPECT_FALSE(spline::solve_banded({{1, 0}, {2, 0}}, {1, 1}));
  EXPECT_TRUE(spline::solve_banded({}, {})->empty());
}

TEST(FitOptions, ParseKnots) {
  struct Case {
    const char* text;
    std::optional<KnotParam> want;
  } cases[] = {
      {"c", KnotParam::Chord},           {"0", KnotParam::Chord},         {" Chord ", KnotParam::Chord},
      {" square root ", KnotParam::SqrtChord}, {"CENTRIPETAL", KnotParam::SqrtChord}, {"1", KnotParam::SqrtChord},
      {"sqrt", KnotParam::SqrtChord},    {"2", KnotParam::Uniform},       {"U", KnotParam::Uniform},
      {"sqr", std::nullopt},             {"", std::nullopt},              {"3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(spline_fit::parse_knot_param(c.text), c.want) << c.text;
}

TEST(FitOptions, Normalized) {
  FitOptions o;
  o.start_tangent = Vec2{1e-13, 0};
  o.end_tangent = Vec2{1e-10, 0};
  o.tolerance = -2;
  FitOptions n = FitOptions::normalized(o);
  EXPECT_FALSE(n.start_tangent);
  EXPECT_EQ(*n.end_tangent, (Vec2{0, 0}));
  EXPECT_EQ(n.tolerance, 0.0);
  o.start_tangent = Vec2{3, 4};
  o.end_tangent = Vec2{NAN, 1};
  o.tolerance = 0.5;
  n = FitOptions::normalized(o);
  EXPECT_EQ(*n.start_tangent, (Vec2{0.6, 0.8}));
  EXPECT_FALSE(n.end_tangent);
  EXPECT_EQ(n.tolerance, 0.5);
}

TEST(FitParams, ParametersAndKnots) {
  const std::vector<Vec2> same(4, Vec2{1, 1});
  EXPECT_EQ(spline_fit::parameters(same, KnotParam::Chord, false), (std::vector<double>{0, 1.0 / 3, 2.0 / 3, 1}));
  const auto u = spline_fit::parameters({{0, 0}, {1, 0}, {5, 0}}, KnotParam::SqrtChord, false);
  EXPECT_NEAR(u[1], 1.0 / 3.0, 1e-15);
  EXPECT_EQ(spline_fit::parameters({{0, 0}, {1, 0}, {1, 1}}, KnotParam::Chord, true).size(), 4u);
  const auto ak = spline_fit::averaged_knots({0, 0.25, 0.5, 0.75, 1}, false, false);
  EXPECT_EQ(ak.degree, 3u);
  EXPECT_EQ(ak.knots, (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
  const auto cleaned = spline_fit::clean_points({{0, 0}, {1, 0}, {1, 0}, {2, 0}, {0, 0}}, true);
  EXPECT_EQ(cleaned.points.size(), 3u);
  EXPECT_EQ(cleaned.corners, (std::vector<bool>{false, true, false}));
}

double max_fit_distance(const Spline& s, const std::vector<Vec2>& pts, KnotParam kp, bool closed) {
  const auto u = spline_fit::parameters(pts, kp, closed);
  double worst = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) worst = std::max(worst, (Spline::point_at(s, u[i]) - pts[i]).length());
  return worst;
}

std::vector<Vec2> wave(std::size_t n) {
  std::vector<Vec2> pts;
  for (std::size_t i = 0; i < n; ++i) pts.push_back({static_cast<double>(i), std::sin(i * 0.4) * 3});
  return pts;
}

TEST(Fit, InterpolatesOpenPoints) {
  for (KnotParam kp : {KnotParam::Chord, KnotParam::SqrtChord, KnotParam::Uniform}) {
    const auto pts = wave(12);
    const Spline s = spline_fit::fit(pts, false, FitOptions{kp, std::nullopt, std::nullopt, 0.0});
    EXPECT_EQ(s.degree, 3u);
    EXPECT_TRUE(Spline::is_well_formed(s));
    EXPECT_LT(max_fit_distance(s, pts, kp, false), 1e-9);
    EXPECT_EQ(s.fit, pts);
    EXPECT_EQ(s.fit_opts.knots, kp);
  }
}

TEST(Fit, SmallCounts) {
  const Spline two = spline_fit::fit({{0, 0}, {2, 1}}, false, FitOptions{});
  EXPECT_EQ(two.degree, 1u);
  EXPECT_EQ(two.knots, (std::vector<double>{0, 0, 1, 1}));
  const Spline three = spline_fit::fit({{0, 0}, {1, 1}, {2, 0}}, false, FitOptions{});
  EXPECT_EQ(three.degree, 2u);
  EXPECT_EQ(three.knots, (std::vector<double>{0, 0, 0, 1, 1, 1}));
  expect_near(Spline::point_at(three, 0.5), {1, 1}, 1e-12);
  FitOptions tan;
  tan.start_tangent = Vec2{0, 1};
  const Spline three_t = spline_fit::fit({{0, 0}, {1, 1}, {2, 0}}, false, tan);
  EXPECT_EQ(three_t.degree, 3u);
  EXPECT_EQ(three_t.control.size(), 4u);
  expect_near(Spline::unit_tangent_at(three_t, 0.0), {0, 1}, 1e-12);
  EXPECT_FALSE(Spline::is_well_formed(spline_fit::fit({{1, 1}}, false, FitOptions{})));
}

TEST(Fit, TangentsAreHonoured) {
  FitOptions o;
  o.start_tangent = Vec2{0, 2};
  o.end_tangent = Vec2{1, -1};
  const auto pts = wave(8);
  const Spline s = spline_fit::fit(pts, false, o);
  EXPECT_LT(max_fit_distance(s, pts, KnotParam::Chord, false), 1e-9);
  expect_near(Spline::unit_tangent_at(s, 0), {0, 1}, 1e-9);
  expect_near(Spline::unit_tangent_at(s, 1), {std::sqrt(0.5), -std::sqrt(0.5)}, 1e-9);
  EXPECT_EQ(*s.fit_opts.start_tangent, (Vec2{0, 1}));
  // A tiny but kept tangent becomes zero and puts the second control point on the first.
  FitOptions tiny;
  tiny.start_tangent = Vec2{1e-10, 0};
  const Spline z = spline_fit::fit(pts, false, tiny);
  expect_near(z.control[1], z.control[0], 1e-9);
}

TEST(Fit, ApproximationWithinTolerance) {
  const auto pts = wave(300);
  const Spline s = spline_fit::fit(pts, false, FitOptions{KnotParam::Chord, std::nullopt, std::nullopt, 0.5});
  EXPECT_LT(s.control.size(), 300u);
  EXPECT_LE(max_fit_distance(s, pts, KnotParam::Chord, false), 0.5);
  EXPECT_EQ(s.fit_opts.tolerance, 0.5);
  const Spline all = spline_fit::fit(wave(301), false, FitOptions{KnotParam::Chord, std::nullopt, std::nullopt, 0.5});
  EXPECT_EQ(all.control.size(), 301u);  // interpolated
}

TEST(Fit, FallbackBeyondInterpolationLimit) {
  const auto pts = wave(4097);
  const Spline s = spline_fit::fit(pts, false, FitOptions{});
  EXPECT_EQ(s.control, pts);
  EXPECT_EQ(s.degree, 3u);
}

TEST(Fit, RepeatedLastPointHasNoCorner) {
  auto pts = wave(6);
  pts.push_back(pts.back());
  const Spline s = spline_fit::fit(pts, false, FitOptions{});
  EXPECT_EQ(s.fit, pts);
  EXPECT_EQ(s.control.size(), 6u);
}

TEST(FitClosed, SquareIsPeriodic) {
  const std::vector<Vec2> sq{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const auto& pts : {sq, std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}) {
    const Spline s = spline_fit::fit(pts, true, FitOptions{});
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.control.size(), 7u);
    EXPECT_EQ(s.knots.size(), 11u);
    EXPECT_LT(max_fit_distance(s, sq, KnotParam::Chord, true), 1e-12);
    // Smooth seam: the tangent at the start equals the tangent at the end.
    const auto d = Spline::domain(s);
    expect_near(Spline::point_at(s, d.lo), Spline::point_at(s, d.hi), 1e-12);
    expect_near(Spline::unit_tangent_at(s, d.lo), Spline::unit_tangent_at(s, d.hi), 1e-9);
  }
  FitOptions tangents;
  tangents.start_tangent = Vec2{1, 0};
  EXPECT_FALSE(spline_fit::fit(sq, true, tangents).fit_opts.start_tangent);
}

TEST(FitClosed, TwoPointsFitAsOpen) {
  const Spline s = spline_fit::fit({{0, 0}, {2, 0}}, true, FitOptions{});
  EXPECT_TRUE(s.closed);
  EXPECT_EQ(s.fit.size(), 2u);
  const auto d = Spline::domain(s);
  expect_near(Spline::point_at(s, d.lo), Spline::point_at(s, d.hi));
}

TEST(FitClosed, ApproximationWithinTolerance) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 60; ++i) pts.push_back({std::cos(i * kTwoPi / 60) * 10, std::sin(i * kTwoPi / 60) * 5});
  const Spline s = spline_fit::fit(pts, true, FitOptions{KnotParam::Chord, std::nullopt, std::nullopt, 0.01});
  EXPECT_LT(s.control.size(), 63u);
  EXPECT_LE(max_fit_distance(s, pts, KnotParam::Chord, true), 0.01);
}

TEST(FitCorners, OpenCornerSplitsTheFit) {
  const std::vector<Vec2> pts{{0, 0}, {2, 0}, {2, 0}, {3, 1}, {4, 3}};
  const Spline s = spline_fit::fit(pts, false, FitOptions{});
  EXPECT_EQ(s.fit, pts);
  EXPECT_EQ(s.degree, 3u);
  EXPECT_TRUE(Spline::is_well_formed(s));
  // The corner is a knot of multiplicity 3 where the curve passes through the repeated point.
  bool corner = false;
  for (std::size_t i = 0; i + 2 < s.knots.size(); ++i) {
    if (s.knots[i] == s.knots[i + 2] && s.knots[i] > 0 && s.knots[i] < 1) {
      corner = true;
      expect_near(Spline::point_at(s, s.knots[i]), {2, 0}, 1e-12);
    }
  }
  EXPECT_TRUE(corner);
  expect_near(Spline::point_at(s, 0), {0, 0});
  expect_near(Spline::point_at(s, 1), {4, 3});
}

TEST(FitCorners, TwoPointPieceBecomesStraightCubic) {
  // A, B, B, C: the piece A-B is a straight line raised to degree 3; the corner sits at B.
  const std::vector<Vec2> pts{{0, 0}, {3, 0}, {3, 0}, {4, 1}, {6, 1}};
  const Spline s = spline_fit::fit(pts, false, FitOptions{});
  ASSERT_TRUE(Spline::is_well_formed(s));
  expect_near(s.control[1], {1, 0}, 1e-12);
  expect_near(s.control[2], {2, 0}, 1e-12);
  expect_near(s.control[3], {3, 0}, 1e-12);
  FitOptions tan;
  tan.start_tangent = Vec2{0, 1};
  const Spline t = spline_fit::fit(pts, false, tan);
  ASSERT_TRUE(Spline::is_well_formed(t));
  expect_near(Spline::unit_tangent_at(t, 0), {0, 1}, 1e-9);
}

TEST(Fit, NonFiniteAndEmptyInputDoNotFail) {
  for (bool closed : {false, true}) {
    EXPECT_NO_THROW(spline_fit::fit({}, closed, FitOptions{}));
    const Spline s = spline_fit::fit({{0, 0}, {1, NAN}, {2, 0}, {3, 1}, {4, 4}}, closed, FitOptions{});
    EXPECT_EQ(s.closed, closed);
    EXPECT_EQ(s.fit.size(), 5u);
  }
}

TEST(FitClosed, ManyPointsFitAsOpen) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 4097; ++i) pts.push_back({std::cos(i * kTwoPi / 4097), std::sin(i * kTwoPi / 4097)});
  const Spline s = spline_fit::fit(pts, true, FitOptions{});
  EXPECT_TRUE(s.closed);
  EXPECT_EQ(s.fit.size(), 4097u);
  const auto d = Spline::domain(s);
  expect_near(Spline::point_at(s, d.lo), Spline::point_at(s, d.hi));
}

TEST(FitCorners, ClosedSeamAtCorner) {
  const std::vector<Vec2> pts{{0, 0}, {4, 0}, {4, 3}, {4, 3}, {1, 3}};
  const Spline s = spline_fit::fit(pts, true, FitOptions{});
  EXPECT_TRUE(s.closed);
  expect_near(Spline::point_at(s, 0), {4, 3}, 1e-12);
  expect_near(Spline::point_at(s, 1), {4, 3}, 1e-12);
}

TEST(DetectKnots, RecognisesParametrisation) {
  const auto pts = [] {
    std::vector<Vec2> p;
    for (int i = 0; i < 10; ++i) p.push_back({i * i * 0.3, std::sin(i * 1.3) * 2});
    return p;
  }();
  for (KnotParam kp : {KnotParam::Chord, KnotParam::SqrtChord, KnotParam::Uniform}) {
    Spline s = spline_fit::fit(pts, false, FitOptions{kp, std::nullopt, std::nullopt, 0});
    s.fit_opts.knots = KnotParam::Chord;
    EXPECT_EQ(Spline::detect_knot_param(s), kp);
    Spline c = spline_fit::fit(pts, true, FitOptions{kp, std::nullopt, std::nullopt, 0});
    c.fit.push_back(c.fit.front());  // a repeated first point is ignored
    EXPECT_EQ(Spline::detect_knot_param(c), kp);
  }
  Spline two = spline_fit::fit({{0, 0}, {1, 1}}, false, FitOptions{KnotParam::Uniform, std::nullopt, std::nullopt, 0});
  EXPECT_EQ(Spline::detect_knot_param(two), KnotParam::Uniform);
  Spline flat = spline_fit::fit(pts, false, FitOptions{KnotParam::Uniform, std::nullopt, std::nullopt, 0});
  std::fill(flat.knots.begin(), flat.knots.end(), 2.0);
  EXPECT_EQ(Spline::detect_knot_param(flat), KnotParam::Chord);
  std::vector<Vec2> even;
  for (int i = 0; i < 6; ++i) even.push_back({static_cast<double>(i), 0});
  EXPECT_EQ(Spline::detect_knot_param(spline_fit::fit(even, false, FitOptions{KnotParam::Uniform, {}, {}, 0})),
            KnotParam::Chord);
}

}  // namespace
}  // namespace geom
