// Array item transforms, point-to-object distances and the orderings of path segments.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/cmd/modify/path_pieces.hpp"
#include "engine/cmd/modify2/array_transforms.hpp"
#include "engine/cmd/modify2/entity_distance.hpp"

using namespace engine;

TEST(ArrayTransforms, RectangularAndPolarItems) {
  const auto rect = array::rect_array_offsets(3, 4, 2.0, 5.0);
  ASSERT_EQ(rect.size(), 11u);
  EXPECT_EQ(rect[0], (geom::Affine2{1, 0, 0, 1, 5, 0}));
  EXPECT_EQ(rect[3], (geom::Affine2{1, 0, 0, 1, 0, 2}));
  EXPECT_TRUE(array::rect_array_offsets(1, 1, 2, 5).empty());
  EXPECT_TRUE(array::rect_array_offsets(0, 4, 2, 5).empty());

  const auto turned = array::polar_array_transforms({{1, 1}, array::polar_step(360, 4), 4, true, {2, 1}});
  ASSERT_EQ(turned.size(), 3u);
  const geom::Vec2 half = turned[1].apply({2, 1});  // 180° about (1,1)
  EXPECT_NEAR(half.x, 0, 1e-12);
  EXPECT_NEAR(half.y, 1, 1e-12);
  EXPECT_NEAR(array::polar_step(90, 3), std::numbers::pi / 4, 1e-15);
  EXPECT_NEAR(array::polar_step(-360, 4), -std::numbers::pi / 2, 1e-15);

  const auto kept = array::polar_array_transforms({{0, 0}, std::numbers::pi / 2, 2, false, {1, 0}});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].a, 1);
  EXPECT_EQ(kept[0].b, 0);
  EXPECT_NEAR(kept[0].e, -1, 1e-12);
  EXPECT_NEAR(kept[0].f, 1, 1e-12);
}

TEST(EntityDistance, ToEachKindOfCurve) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    doc::EntityKind kind;
    geom::Vec2 p;
    double want;
  };
  doc::Ray ray;
  ray.base = {0, 0, 0};
  ray.dir = {1, 0, 0};
  const Case cases[] = {
      {doc::Line{{0, 0, 0}, {10, 0, 0}}, {5, 3}, 3},
      {doc::Line{{0, 0, 0}, {10, 0, 0}}, {-4, 3}, 5},
      {doc::Circle{{0, 0, 0}, 2}, {0, 0}, 2},
      {ray, {-1, 0}, 0},
      {doc::Point{{3, 4, 0}, 0}, {0, 0}, 5},
      {doc::Arc{{0, 0, 0}, 1, 0, std::numbers::pi / 2}, {0, -3}, std::sqrt(10.0)},
  };
  for (const Case& c : cases) EXPECT_NEAR(nearest::distance_to_entity(c.kind, c.p), c.want, 1e-9);
  EXPECT_EQ(nearest::distance_to_entity(doc::Unknown{}, {0, 0}), inf);
}

TEST(PathSegmentOrder, EndDistanceAndSegmentDistance) {
  const geom::PathSegment line = geom::Line{{0, 0}, {10, 0}};
  const geom::PathSegment arc = geom::ArcSegment{{{0, 0}, 1, 0, std::numbers::pi / 2}, false};  // ends at (1, 0)
  EXPECT_EQ(path_pieces::segment_end_distance_order(line, {9, 0}, {8, 0}), std::weak_ordering::less);
  EXPECT_EQ(path_pieces::segment_end_distance_order(line, {10, 1}, {10, -1}), std::weak_ordering::equivalent);
  EXPECT_EQ(path_pieces::segment_end_distance_order(arc, {1, 0.1}, {0, 1.1}), std::weak_ordering::less);
  const geom::PathSegment dot = geom::Line{{5, 5}, {5, 5}};
  EXPECT_EQ(path_pieces::segment_distance_order({5, 4}, dot, line), std::weak_ordering::less);
  EXPECT_EQ(path_pieces::segment_distance_order({5, 1}, dot, line), std::weak_ordering::greater);
}
