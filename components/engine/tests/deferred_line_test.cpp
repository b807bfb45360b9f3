// Lines with deferred tangent and perpendicular ends.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/cmd/deferred_line.hpp"
#include "geom/angle.hpp"

using namespace engine;
using namespace engine::cmd;

namespace {

PickedDeferred tan_circle(geom::Vec2 c, double r, geom::Vec2 pick) {
  return {DeferredSnap{DeferredCircle{r, c}, SnapKind::Tangent}, pick};
}
PickedDeferred perp_line(geom::Vec2 a, geom::Vec2 b, geom::Vec2 pick) {
  return {DeferredSnap{DeferredLine{a, b}, SnapKind::Perpendicular}, pick};
}

void expect_line(const std::optional<LineEnds>& got, geom::Vec2 a, geom::Vec2 b, const char* what) {
  ASSERT_TRUE(got) << what;
  EXPECT_NEAR(got->first.x, a.x, 1e-9) << what;
  EXPECT_NEAR(got->first.y, a.y, 1e-9) << what;
  EXPECT_NEAR(got->second.x, b.x, 1e-9) << what;
  EXPECT_NEAR(got->second.y, b.y, 1e-9) << what;
}

}  // namespace

TEST(DeferredLine, TangentAndPerpendicularEnds) {
  const double h = std::sqrt(3.0) / 2;
  expect_line(resolve_deferred_line(tan_circle({0, 0}, 1, {0, 1}), geom::Vec2{2, 0}), {0.5, h}, {2, 0},
              "tangent from a point");
  EXPECT_FALSE(resolve_deferred_line(tan_circle({0, 0}, 1, {0, 1}), geom::Vec2{0.5, 0}));
  // The foot of the perpendicular lies beyond the picked segment's ends; the ends come back in order.
  expect_line(resolve_deferred_line(geom::Vec2{5, 5}, perp_line({0, 0}, {1, 0}, {0.5, 0})), {5, 5}, {5, 0},
              "perpendicular to a line");
  expect_line(resolve_deferred_line(tan_circle({0, 0}, 1, {0, 1}), tan_circle({10, 0}, 1, {10, 1})), {0, 1}, {10, 1},
              "common tangent nearest the picks");
  // Perpendicular from a circle to a line: the nearer side of the circle.
  const PickedDeferred perp_circle{DeferredSnap{DeferredCircle{1, {0, 5}}, SnapKind::Perpendicular}, {0, 4}};
  expect_line(resolve_deferred_line(perp_circle, perp_line({-5, 0}, {5, 0}, {1, 0})), {0, 4}, {0, 0},
              "circle to line");
  // On an arc only points inside its sweep count: the upper half cannot touch from below.
  const PickedDeferred arc{DeferredSnap{DeferredArc{1, 0, geom::kPi, {0, 0}}, SnapKind::Tangent}, {0, 1}};
  EXPECT_FALSE(resolve_deferred_line(arc, geom::Vec2{0, -5}));

  auto t = tangent_point_at_angle(tan_circle({0, 0}, 1, {0, 2}), 0);
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->y, 1, 1e-12);
  EXPECT_FALSE(tangent_point_at_angle(perp_line({0, 0}, {1, 0}, {0, 0}), 0));
}
