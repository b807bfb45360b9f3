#include <cmath>

#include "geom/angle.hpp"
#include "geom/circle.hpp"
#include "geom/transform.hpp"
#include "test_util.hpp"

namespace geom {
namespace {

using testing::expect_near;

TEST(Circle, ThroughThreePoints) {
  EXPECT_FALSE(circle::through_three_points({0, 0}, {1, 1}, {2, 2}));
  EXPECT_FALSE(circle::through_three_points({0, 0}, {NAN, 1}, {2, 0}));
  const auto c = circle::through_three_points({0, 0}, {2, 0}, {0, 2});
  ASSERT_TRUE(c);
  expect_near(c->center, {1, 1});
  EXPECT_NEAR(c->radius, std::sqrt(2.0), 1e-12);
}

TEST(Circle, FromDiameterAvoidsOverflow) {
  const Circle c = circle::from_diameter({1.5e308, 0}, {1.7e308, 0});
  EXPECT_DOUBLE_EQ(c.center.x, 1.6e308);
  const Circle d = circle::from_diameter({0, 0}, {4, 0});
  expect_near(d.center, {2, 0});
  EXPECT_DOUBLE_EQ(d.radius, 2.0);
}

TEST(Circle, TangentPoints) {
  const Circle unit{{0, 0}, 1.0};
  EXPECT_TRUE(circle::tangent_points_from(unit, {1.0 + 5e-10, 0}).empty());
  EXPECT_TRUE(circle::tangent_points_from(unit, {0.2, 0}).empty());
  const auto pts = circle::tangent_points_from(unit, {2, 0});
  ASSERT_EQ(pts.size(), 2u);
  expect_near(pts[0], {0.5, std::sqrt(0.75)});
  expect_near(pts[1], {0.5, -std::sqrt(0.75)});
}

TEST(Circle, CommonTangents) {
  struct Case {
    Circle a, b;
    std::size_t count;
  } cases[] = {
      {{{0, 0}, 1}, {{5, 0}, 1}, 4},    // apart
      {{{0, 0}, 1}, {{2, 0}, 1}, 2},    // touching: the inner pair degenerates
      {{{0, 0}, 1}, {{1, 0}, 1}, 2},    // overlapping
      {{{0, 0}, 1}, {{0, 0}, 2}, 0},    // concentric
      {{{0, 0}, 1}, {{1, 0}, 3}, 0},    // one inside the other
  };
  for (const auto& c : cases) {
    const auto t = circle::common_tangents(c.a, c.b);
    EXPECT_EQ(t.size(), c.count) << c.b.center.x << " " << c.b.radius;
    for (const auto& pair : t) {
      EXPECT_NEAR((pair.on_first - c.a.center).length(), c.a.radius, 1e-9);
      EXPECT_NEAR((pair.on_second - c.b.center).length(), c.b.radius, 1e-9);
      // The line through both points touches each circle: radius ⟂ tangent direction.
      const Vec2 dir = pair.on_second - pair.on_first;
      EXPECT_NEAR((pair.on_first - c.a.center).dot(dir), 0.0, 1e-9);
    }
  }
}

TEST(Circle, NearestPointAndTessellate) {
  const Circle c{{1, 1}, 2};
  expect_near(circle::nearest_point(c, {1, 1}), {3, 1});
  expect_near(circle::nearest_point(c, {1, 10}), {1, 3});
  std::vector<Vec2> pts;
  circle::tessellate(c, 0.0, pts);
  EXPECT_GT(pts.size(), 9u);
  EXPECT_LE(pts.size(), 4097u);
  expect_near(pts.front(), pts.back());
  pts.clear();
  circle::tessellate(Circle{{0, 0}, 0.0}, 0.1, pts);
  EXPECT_EQ(pts.size(), 2u);
}

TEST(Segment, ClosestPointAndDistance) {
  expect_near(segment::closest_point({0, 0}, {2, 0}, {1, 5}), {1, 0});
  expect_near(segment::closest_point({0, 0}, {2, 0}, {-3, 1}), {0, 0});
  expect_near(segment::closest_point({1, 1}, {1, 1}, {4, 5}), {1, 1});
  EXPECT_DOUBLE_EQ(segment::distance_to_point({0, 0}, {2, 0}, {3, 4}), std::sqrt(17.0));
  expect_near(vec2::direction({0, 0}, {0, 1e-10}), {0, 0});
  expect_near(vec2::direction({1, 1}, {4, 5}), {0.6, 0.8});
}

TEST(Affine, RotationMirrorScale) {
  const Affine2 id = Affine2::rotation_about({3, 4}, 0.0);
  expect_near(id.apply({7, -2}), {7, -2});
  expect_near(Affine2::rotation_about({1, 1}, kPi).apply({0, 0}), {2, 2});
  expect_near(Affine2::mirror_about_line({0, 0}, {1, 1}).apply({1, 0}), {0, 1});
  EXPECT_EQ(Affine2::mirror_about_line({2, 2}, {2, 2}), Affine2{});
  const Affine2 m = Affine2::mirror_about_line({0, 1}, {1, 1});
  expect_near(m.apply({5, 3}), {5, -1});
  const auto mu = Affine2::uniform_scale(m);
  EXPECT_TRUE(mu.uniform);
  EXPECT_NEAR(mu.scale, 1.0, 1e-15);
  const auto s23 = Affine2::uniform_scale(Affine2{2, 0, 0, 3, 0, 0});
  EXPECT_FALSE(s23.uniform);
  EXPECT_DOUBLE_EQ(s23.scale, 2.0);
  EXPECT_FALSE(Affine2::uniform_scale(Affine2{0, 0, 0, 0, 1, 1}).uniform);
}

TEST(Transform, ReflectPointAndBounds) {
  expect_near(reflect_point({3, 1}, {0, 0}, {1, 0}), {3, -1});
  expect_near(reflect_point({3, 1}, {1, 1}, {1, 1}), {3, 1});
  const Extents b = segment_end_bounds({{{0, 0}, {1, 5}}, {{NAN, 2}, {-2, 3}}});
  expect_near(b.min, {-2, 0});
  expect_near(b.max, {1, 5});
  EXPECT_TRUE(segment_end_bounds({}).is_empty());
}

TEST(Ocs, ArbitraryAxis) {
  const ocs::Matrix4 id{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  EXPECT_EQ(ocs::matrix_from_normal({0, 0, 1}), id);
  EXPECT_EQ(ocs::matrix_from_normal({0, 0, 0}), id);
  EXPECT_EQ(ocs::matrix_from_normal({0, 0, 5}), id);
  struct Case {
    Vec3 n, ax, ay;
  } cases[] = {
      {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    const auto m = ocs::matrix(c.n);
    const Vec3 ax = ocs::apply(m, {1, 0, 0}), ay = ocs::apply(m, {0, 1, 0});
    EXPECT_NEAR((ax - c.ax).length(), 0.0, 1e-15);
    EXPECT_NEAR((ay - c.ay).length(), 0.0, 1e-15);
  }
  EXPECT_EQ(Vec3::normalized({1e-10, 0, 0}), Vec3{});
  EXPECT_DOUBLE_EQ(Vec3::length({3, 4, 12}), 13.0);
}

}  // namespace
}  // namespace geom
