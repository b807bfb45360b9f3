// Lines with deferred tangent and perpendicular ends.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/cmd/deferred_line.hpp"
#include "engine/session.hpp"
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

TEST(DeferredLine, LineCommandResolvesTangentAndPerpendicularPicks) {
  Session s;
  s.add_document("Drawing1", doc::Drawing::new_());
  const auto circle = *s.add_entity_in_space(std::nullopt, {}, doc::Circle{{0, 0, 0}, 1});
  const auto base = *s.add_entity_in_space(std::nullopt, {}, doc::Line{{-5, -3, 0}, {5, -3, 0}});
  const auto lines = [&] {
    std::vector<doc::Line> out;
    for (const auto& e : s.current()->drawing->model)
      if (const auto* l = doc::kind_as<doc::Line>(*e); l && e->handle != base) out.push_back(*l);
    return out;
  };
  ASSERT_TRUE(s.run_script("line"));
  ASSERT_TRUE(s.input_line(input::SnappedPoint{SnapRecord{{0, 1}, SnapKind::Tangent, circle}}));
  EXPECT_EQ(s.current_prompt()->message, "Specify next point");
  EXPECT_TRUE(lines().empty());
  // Inside the circle no tangent exists: the message, and the pending pick stays.
  ASSERT_TRUE(s.input_line(input::Point{{0.5, 0}}));
  EXPECT_EQ(s.history.back(), "No tangent line through that point; pick another point.");
  ASSERT_TRUE(s.input_line(input::Point{{2, 0}}));
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_NEAR(lines()[0].a.x, 0.5, 1e-9);
  EXPECT_NEAR(lines()[0].a.y, std::sqrt(3.0) / 2, 1e-9);
  // A perpendicular pick on the base line from the last point drops straight down to it.
  ASSERT_TRUE(s.input_line(input::SnappedPoint{SnapRecord{{9, -3}, SnapKind::Perpendicular, base}}));
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[1].b, (geom::Vec3{2, -3, 0}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.current()->undo.size(), 1u);
}
