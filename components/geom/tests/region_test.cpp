#include <algorithm>
#include <cmath>

#include "geom/angle.hpp"
#include "geom/region.hpp"
#include "test_util.hpp"

namespace geom {
namespace {

using testing::expect_near;
using region::Polyline;

Polyline rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}; }

Polyline circle(Vec2 c, double r, int n = 64) {
  Polyline p;
  for (int i = 0; i <= n; ++i) p.push_back(c + Vec2{std::cos(i * kTwoPi / n), std::sin(i * kTwoPi / n)} * r);
  p.back() = p.front();
  return p;
}

std::size_t edge_count(const region::BoundaryGraph& g) {
  std::size_t sum = 0;
  for (const auto& a : g.adjacency) sum += a.size();
  return sum / 2;
}

TEST(BoundaryGraph, CrossingLines) {
  const auto g = region::build_graph({{{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}}, 1e-6, 0);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->points.size(), 5u);
  EXPECT_EQ(edge_count(*g), 4u);
}

TEST(BoundaryGraph, OverlapDoesNotSplit) {
  const auto g = region::build_graph({{{0, 0}, {4, 0}}, {{1, 0}, {3, 0}}}, 1e-6, 0);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->points.size(), 4u);
  EXPECT_EQ(edge_count(*g), 2u);
}

TEST(BoundaryGraph, SnappingAndShortSegments) {
  // Points within one snap cell merge and keep the first point's coordinates.
  const auto merged = region::build_graph({{{0, 0}, {1, 0}}, {{1.0000004, 0}, {1, 1}}}, 1e-6, 0);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->points.size(), 3u);
  EXPECT_EQ(merged->points[1], (Vec2{1, 0}));
  // 0.4 tolerances on either side of a rounding boundary stay apart.
  const auto apart = region::build_graph({{{0, 0}, {1.1e-6, 0}}, {{1.9e-6, 0}, {1, 1}}}, 1e-6, 0);
  ASSERT_TRUE(apart);
  EXPECT_EQ(apart->points.size(), 4u);
  EXPECT_FALSE(region::build_graph({{{0, 0}, {0.5e-6, 0}}}, 1e-6, 0));  // too short: nothing left
  EXPECT_FALSE(region::build_graph({{{NAN, 0}, {1, 0}}}, 1e-6, 0));
}

TEST(BoundaryGraph, SegmentLimit) {
  // Short separate dashes spread over a square, so that the cells stay sparse.
  auto dashes = [](std::size_t count) {
    std::vector<Polyline> out;
    for (std::size_t i = 0; i < count; ++i) {
      const double x = static_cast<double>(i % 250) * 2, y = static_cast<double>(i / 250) * 2;
      out.push_back({{x, y}, {x + 1, y}});
    }
    return out;
  };
  EXPECT_TRUE(region::build_graph(dashes(60000), 1e-6, 0));
  EXPECT_FALSE(region::build_graph(dashes(60001), 1e-6, 0));
}

TEST(BoundaryGraph, GapBridging) {
  const Polyline open{{0.5, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};  // gap of 0.5 in the bottom side
  auto bridged = [&](double gap) {
    const auto g = region::build_graph({open}, 1e-6, gap);
    return g && region::open_ends(*g, 10).empty();
  };
  EXPECT_TRUE(bridged(1.0));
  EXPECT_FALSE(bridged(0.3));
  EXPECT_FALSE(bridged(1e-6));
  EXPECT_TRUE(region::loop_at_point({open}, {2, 2}, 1e-6, 1.0));
  EXPECT_FALSE(region::loop_at_point({open}, {2, 2}, 1e-6, 0.3));
}

TEST(BoundaryGraph, SnapOpenEnds) {
  const std::vector<Polyline> in{{{0, 0}, {0, 4}}, {{-2, 2}, {-0.01, 2}}};
  const auto out = region::snap_open_ends(in, 0.02, 1e-6);
  ASSERT_EQ(out[1].size(), 2u);
  expect_near(out[1][1], {0, 2});
  ASSERT_EQ(out[0].size(), 3u);  // the line gained the touching point
  expect_near(out[0][1], {0, 2});
  const auto touching = region::snap_open_ends({{{0, 0}, {0, 4}}, {{-2, 2}, {-1e-7, 2}}}, 0.02, 1e-6);
  EXPECT_EQ(touching[1][1], (Vec2{-1e-7, 2}));
  EXPECT_EQ(touching[0].size(), 2u);
  EXPECT_EQ(region::snap_open_ends(in, 0.005, 1e-6), in);
}

TEST(BoundaryGraph, PruneAndComponents) {
  const auto g = region::build_graph({rect(0, 0, 2, 2), {{2, 1}, {5, 1}}, {{10, 10}, {11, 10}}}, 1e-6, 0);
  ASSERT_TRUE(g);
  const auto pruned = region::prune_dangling(*g);
  EXPECT_EQ(edge_count(pruned), 5u);  // the rectangle split at (2, 1); tail and lone segment gone
  EXPECT_TRUE(pruned.edge_sources.empty());
  const auto comp = region::components(*g);
  EXPECT_EQ(*std::max_element(comp.begin(), comp.end()), 1u);
}

TEST(Boundary, SquareWithCircleIsland) {
  const std::vector<Polyline> lines{rect(0, 0, 10, 10), circle({5, 5}, 2)};
  const auto between = region::boundary_at_point(lines, {1, 1}, 1e-6, 0);
  ASSERT_TRUE(between);
  EXPECT_NEAR(region::signed_area(between->outer), 100.0, 1e-9);
  EXPECT_EQ(between->outer_sources, (std::vector<std::size_t>{0}));
  ASSERT_EQ(between->islands.size(), 1u);
  EXPECT_EQ(between->islands[0].sources, (std::vector<std::size_t>{1}));
  EXPECT_GT(region::signed_area(between->islands[0].polygon), 0.0);
  const auto in_circle = region::boundary_at_point(lines, {5, 5}, 1e-6, 0);
  ASSERT_TRUE(in_circle);
  EXPECT_EQ(in_circle->outer_sources, (std::vector<std::size_t>{1}));
  EXPECT_TRUE(in_circle->islands.empty());
  EXPECT_FALSE(region::boundary_at_point(lines, {20, 20}, 1e-6, 0));
}

TEST(Boundary, DiagonalSplitsSquare) {
  const auto b = region::boundary_at_point({rect(0, 0, 4, 4), {{0, 0}, {4, 4}}}, {3, 1}, 1e-6, 0);
  ASSERT_TRUE(b);
  EXPECT_NEAR(region::signed_area(b->outer), 8.0, 1e-9);
  EXPECT_EQ(b->outer_sources, (std::vector<std::size_t>{0, 1}));
}

TEST(Boundary, SlitBecomesPartOfOuterLoop) {
  const auto b = region::boundary_at_point({rect(0, 0, 4, 4), {{4, 2}, {2, 2}}}, {1, 1}, 1e-6, 0);
  ASSERT_TRUE(b);
  EXPECT_NEAR(region::signed_area(b->outer), 16.0, 1e-9);
  EXPECT_TRUE(std::find(b->outer.begin(), b->outer.end(), Vec2{2, 2}) != b->outer.end());
  EXPECT_TRUE(b->islands.empty());
}

TEST(Boundary, NestedAndTouchingIslands) {
  const auto nested =
      region::boundary_at_point({rect(0, 0, 10, 10), circle({5, 5}, 3), circle({5, 5}, 1)}, {1, 1}, 1e-6, 0);
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->islands.size(), 2u);
  // A circle touching the square's side joins the square's component: no island.
  const auto touching = region::boundary_at_point({rect(0, 0, 10, 10), circle({5, 2}, 2, 4)}, {1, 8}, 1e-6, 0);
  ASSERT_TRUE(touching);
  EXPECT_TRUE(touching->islands.empty());
}

TEST(Boundary, SingleOutline) {
  EXPECT_FALSE(region::single_outline({rect(0, 0, 1, 1), rect(5, 5, 6, 6)}, 1e-6, 0));
  const auto one = region::single_outline({rect(0, 0, 2, 2), {{2, 1}, {5, 1}}}, 1e-6, 0);
  ASSERT_TRUE(one);
  EXPECT_NEAR(region::signed_area(*one), 4.0, 1e-12);
}

TEST(Boundary, InteriorPointOfU) {
  const region::Polygon u{{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}};
  const auto p = region::interior_point(u);
  ASSERT_TRUE(p);
  EXPECT_TRUE(region::inside(u, *p));
  EXPECT_FALSE(p->x > 2 && p->x < 4 && p->y > 2);  // never in the notch
  EXPECT_FALSE(region::interior_point({{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_FALSE(region::interior_point({{0, 0}, {1, 1}}));
}

}  // namespace
}  // namespace geom
