#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "doc/entity/helix.hpp"

using namespace doc;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

TEST(Helix, SpanCounts) {
  struct Case {
    double turns;
    std::size_t samples;
  };
  const Case cases[] = {{1, 9}, {0.3, 5}, {0.6, 6}, {1000, 4001}, {kInf, 9}, {-5, 5}};
  for (const auto& c : cases) {
    Helix h;
    h.turns = c.turns;
    EXPECT_EQ(helix_to_spline(h).spline.fit.size(), c.samples) << c.turns;
  }
}

TEST(Helix, SamplesFollowTheTurns) {
  Helix h;
  h.center = {10, 20, 5};
  h.base_radius = h.top_radius = 2;
  h.turns = 1;
  h.start_angle = std::numbers::pi / 2;
  h.ccw = false;
  const auto fit = helix_to_spline(h).spline.fit;
  ASSERT_EQ(fit.size(), 9u);
  for (const auto& p : fit) EXPECT_NEAR(std::hypot(p.x - 10, p.y - 20), 2.0, 1e-9);
  EXPECT_NEAR(fit[0].x, 10, 1e-9);
  EXPECT_NEAR(fit[0].y, 22, 1e-9);
  // Clockwise: an eighth of a turn later the point lies to the right of the start.
  EXPECT_GT(fit[1].x, 10.5);
  EXPECT_EQ(helix_point(h, 1.0).z, 5 + h.height);

  // A non-finite turn count still drives the angle.
  Helix inf = h;
  inf.turns = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(helix_point(inf, 0.5).x));
}

TEST(Helix, ControlPointHeights) {
  Helix h;
  h.center = {0, 0, 3};
  h.height = 10;
  h.turns = 2;
  const HelixSpline hs = helix_to_spline(h);
  ASSERT_EQ(hs.z.size(), hs.spline.control.size());
  ASSERT_GE(hs.z.size(), 2u);
  EXPECT_DOUBLE_EQ(hs.z.front(), 3.0);
  EXPECT_DOUBLE_EQ(hs.z.back(), 13.0);
  for (std::size_t i = 1; i < hs.z.size(); ++i) EXPECT_GE(hs.z[i], hs.z[i - 1]);
  EXPECT_EQ(helix_spline(h), hs.spline);
}

TEST(Helix, Sanitized) {
  struct Case {
    double turns, want;
  };
  for (const Case c : {Case{0, 0.001}, Case{0.0001, 0.001}, Case{1e6, 500}, Case{kInf, 3}, Case{2, 2}}) {
    Helix h;
    h.turns = c.turns;
    EXPECT_EQ(helix_sanitized(h).turns, c.want) << c.turns;
  }
  Helix h;
  h.center = {kInf, 1, -kInf};
  h.base_radius = -4;
  h.top_radius = kInf;
  h.height = -1e13;
  h.start_angle = std::numeric_limits<double>::quiet_NaN();
  h.constrain = HelixConstrain::Height;
  const Helix s = helix_sanitized(h);
  EXPECT_EQ(s.center, (Vec3{0, 1, 0}));
  EXPECT_EQ(s.base_radius, 4);
  EXPECT_EQ(s.top_radius, 4);
  EXPECT_EQ(s.height, -1e12);
  EXPECT_EQ(s.start_angle, 0);
  EXPECT_EQ(s.constrain, HelixConstrain::Height);
  h.base_radius = kInf;
  EXPECT_EQ(helix_sanitized(h).base_radius, 1);
  EXPECT_EQ(helix_sanitized(h).top_radius, 1);
}

TEST(MLeader, LeaderPolylines) {
  MLeader ml;
  ml.landing = {10, 0, 0};
  const std::vector<std::vector<Vec3>> leaders = {{{0, 0, 0}, {5, 5, 0}}, {{0, 3, 0}}};
  auto straight = mleader_leader_polylines(leaders, ml);
  ASSERT_EQ(straight.size(), 2u);
  EXPECT_EQ(straight[0], (std::vector<Vec2>{{0, 0}, {5, 5}, {10, 0}}));
  EXPECT_EQ(straight[1], (std::vector<Vec2>{{0, 3}, {10, 0}}));

  ml.spline = true;
  auto curved = mleader_leader_polylines(leaders, ml);
  ASSERT_EQ(curved.size(), 2u);
  EXPECT_GT(curved[0].size(), 3u);
  EXPECT_NEAR(curved[0].front().x, 0, 1e-9);
  EXPECT_NEAR(curved[0].back().x, 10, 1e-9);
  EXPECT_EQ(curved[1], (std::vector<Vec2>{{0, 3}, {10, 0}}));  // two points are never fitted
}
