#include <cmath>

#include "geom/angle.hpp"
#include "geom/intersect.hpp"
#include "test_util.hpp"

namespace geom {
namespace {

using testing::expect_near;

TEST(LineLine, ParallelAndCrossing) {
  EXPECT_FALSE(line_line({0, 0}, {1, 0}, {0, 1}, {1, 1}));
  EXPECT_FALSE(line_line({0, 0}, {1, 0}, {2, 0}, {3, 0}));
  EXPECT_FALSE(line_line({0, 0}, {0, 0}, {0, 1}, {1, 3}));  // zero length counts as parallel
  const auto h = line_line({0, 0}, {2, 2}, {0, 2}, {2, 0});
  ASSERT_TRUE(h);
  expect_near(h->point, {1, 1});
  EXPECT_DOUBLE_EQ(h->t, 0.5);
  EXPECT_DOUBLE_EQ(h->u, 0.5);
}

TEST(SegmentSegment, EndSlack) {
  EXPECT_TRUE(segment_segment({0, 0}, {1, 0}, {1, 0}, {1, 1}));          // end to end
  EXPECT_FALSE(segment_segment({0, 0}, {1, 0}, {1 + 1e-8, -1}, {1 + 1e-8, 1}));
  EXPECT_TRUE(segment_intersection({0, -1}, {0, 1}, {-1, 0}, {1, 0}));
}

TEST(LineCircle, Counts) {
  const Circle c{{0, 0}, 1};
  const auto two = line_circle({-2, 0}, {2, 0}, c);
  ASSERT_EQ(two.size(), 2u);
  expect_near(two[0].point, {-1, 0});
  expect_near(two[1].point, {1, 0});
  EXPECT_LT(two[0].t, two[1].t);
  const auto tangent = line_circle({-2, 1}, {2, 1}, c);
  ASSERT_EQ(tangent.size(), 1u);
  expect_near(tangent[0].point, {0, 1});
  EXPECT_EQ(line_circle({-2, 1 + 1e-14}, {2, 1 + 1e-14}, c).size(), 1u);  // within the discriminant slack
  EXPECT_TRUE(line_circle({-2, 1.1}, {2, 1.1}, c).empty());
  EXPECT_TRUE(line_circle({0, 0}, {0, 0}, c).empty());
}

TEST(CircleCircle, Cases) {
  const Circle a{{0, 0}, 1};
  EXPECT_TRUE(circle_circle(a, Circle{{0, 0}, 2}).empty());
  EXPECT_TRUE(circle_circle(a, a).empty());
  EXPECT_TRUE(circle_circle(a, Circle{{5, 0}, 1}).empty());
  EXPECT_TRUE(circle_circle(a, Circle{{1, 0}, -1}).empty());
  const auto outside = circle_circle(a, Circle{{3, 0}, 2});
  ASSERT_EQ(outside.size(), 1u);
  expect_near(outside[0], {1, 0});
  const auto inside = circle_circle(a, Circle{{-1, 0}, 2});
  ASSERT_EQ(inside.size(), 1u);
  expect_near(inside[0], {1, 0});
  const auto two = circle_circle(a, Circle{{1, 0}, 1});
  ASSERT_EQ(two.size(), 2u);
  expect_near(two[0], {0.5, std::sqrt(0.75)});
  expect_near(two[1], {0.5, -std::sqrt(0.75)});
  const auto swapped = circle_circle(Circle{{1, 0}, 1}, a);
  ASSERT_EQ(swapped.size(), 2u);
  expect_near(swapped[0], {0.5, -std::sqrt(0.75)});
}

TEST(Curves, BoundedAndExtended) {
  const PathSegment upper = ArcSegment{Arc{{0, 0}, 1, 0, kPi}, true};
  const PathSegment below = Line{{-2, -0.5}, {2, -0.5}};
  EXPECT_TRUE(curves::intersections(upper, below, false).empty());
  EXPECT_EQ(curves::intersections(upper, below, true).size(), 2u);
  const PathSegment chord = Line{{2, 0.5}, {-2, 0.5}};
  const auto pts = curves::intersections(chord, upper, false);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_GT(pts[0].x, pts[1].x);  // in the line's direction, whichever operand it is
  EXPECT_EQ(curves::intersections(upper, chord, false), pts);
  // Touching at the segment's end and the arc's end.
  const PathSegment stub = Line{{1, -1}, {1, 0}};
  EXPECT_EQ(curves::intersections(stub, upper, false).size(), 1u);
  const PathSegment short_line = Line{{0, 0}, {0.5, 0}};
  EXPECT_TRUE(curves::intersections(short_line, Line{{1, -1}, {1, 1}}, false).empty());
  EXPECT_EQ(curves::intersections(short_line, Line{{1, -1}, {1, 1}}, true).size(), 1u);
  const PathSegment left_quarter = ArcSegment{Arc{{1, 0}, 1, kPi / 2, kPi}, false};
  EXPECT_TRUE(curves::intersections(upper, ArcSegment{Arc{{1, 0}, 1, kPi, 0}, false}, false).empty());
  const auto aa = curves::intersections(upper, left_quarter, false);
  ASSERT_EQ(aa.size(), 1u);
  expect_near(aa[0], {0.5, std::sqrt(0.75)});
}

}  // namespace
}  // namespace geom
