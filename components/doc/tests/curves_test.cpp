#include <gtest/gtest.h>

#include <cmath>

#include "doc/entity/curves.hpp"

using namespace doc;
using geom::Curve;

namespace {
const geom::Line& line_at(const std::vector<Curve>& cs, std::size_t i) { return *std::get<geom::Segment>(cs[i]).line(); }
}  // namespace

TEST(EntityCurves, ArcIsNormalisedWithPositiveRadius) {
  auto cs = curves::entity_curves(Arc{{1, 2, 3}, -2.0, -1.0, 7.0});
  ASSERT_EQ(cs.size(), 1u);
  const auto* arc = std::get<geom::Segment>(cs[0]).arc();
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->radius, 2.0);
  EXPECT_TRUE(arc->ccw);
  EXPECT_NEAR(arc->start, 2 * M_PI - 1.0, 1e-12);
  EXPECT_NEAR(arc->end, 7.0 - 2 * M_PI, 1e-12);
  EXPECT_EQ(arc->center, (Vec2{1, 2}));
}

TEST(EntityCurves, AnchorKindsGiveOnePoint) {
  Text t;
  t.insert = {1, 2, 3};
  MText mt;
  mt.insert = {1, 2, 0};
  Attrib att;
  att.text.insert = {1, 2, 0};
  Insert ins;
  ins.insert = {1, 2, 0};
  Dimension dim;
  dim.defpt = {1, 2, 0};
  Image im;
  im.insert = {1, 2, 0};
  Table tb;
  tb.insert = {1, 2, 0};
  Tolerance tol;
  tol.insert = {1, 2, 0};
  for (const EntityKind& k : {EntityKind{t}, EntityKind{mt}, EntityKind{att}, EntityKind{ins}, EntityKind{dim},
                              EntityKind{im}, EntityKind{tb}, EntityKind{tol}}) {
    auto cs = curves::entity_curves(k);
    ASSERT_EQ(cs.size(), 1u) << kind_name(k);
    EXPECT_EQ(std::get<geom::Point>(cs[0]).p, (Vec2{1, 2})) << kind_name(k);
  }
  EXPECT_TRUE(curves::entity_curves(Unknown{"WHATEVER", {}}).empty());
}

TEST(EntityCurves, Polyline3dClosing) {
  EXPECT_EQ(curves::entity_curves(Polyline3d{{{1, 1, 0}}, true}).size(), 1u);
  EXPECT_TRUE(curves::entity_curves(Polyline3d{{{1, 1, 0}}, false}).empty());
  auto cs = curves::entity_curves(Polyline3d{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true});
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_EQ(line_at(cs, 2).start, (Vec2{1, 1}));
  EXPECT_EQ(line_at(cs, 2).end, (Vec2{0, 0}));
}

TEST(EntityCurves, Face3dEdges) {
  const Vec3 a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0};
  struct Case {
    Face3d face;
    std::size_t edges;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {{{a, b, c, c}, 0}, 3},                 // triangle: C -> C skipped
      {{{a, b, c, {0, 1, 0}}, 15}, 0},        // all hidden
      {{{a, b, c, {0, 1, 0}}, 0b0101}, 2},    // edges 0 and 2 hidden
      {{{a, b, {nan, 0, 0}, {nan, 0, 0}}, 0}, 4},  // NaN corners count as different
  };
  for (const auto& c2 : cases) EXPECT_EQ(curves::entity_curves(c2.face).size(), c2.edges);
}

TEST(EntityCurves, PolyfaceMeshSkipsRejectedFaces) {
  PolyfaceMesh pm;
  pm.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  pm.faces = {{1, 2, 3, 4}, {1, 2, 0, 0}, {1, 2, 9, 0}, {1, -2, 3, 0}};
  // Face 1: 4 edges; faces 2 and 3 rejected; face 4 (triangle, edge 1 hidden): 2 edges.
  EXPECT_EQ(curves::entity_curves(pm).size(), 6u);
}

TEST(EntityCurves, SolidIsOnePolygonInOutlineOrder) {
  Solid s{{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}}};
  for (const EntityKind& k : {EntityKind{s}, EntityKind{Trace{s}}}) {
    auto cs = curves::entity_curves(k);
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_EQ(std::get<geom::Polygon>(cs[0]).points, (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  }
}

TEST(EntityCurves, WipeoutClosesOnlyOnce) {
  EXPECT_EQ(curves::entity_curves(Wipeout{{{0, 0}, {1, 0}, {1, 1}}}).size(), 3u);
  EXPECT_EQ(curves::entity_curves(Wipeout{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}}).size(), 3u);
  EXPECT_TRUE(curves::entity_curves(Wipeout{{{0, 0}}}).empty());
}

TEST(EntityCurves, RaysAndViewport) {
  Ray r;
  r.base = {1, 1, 5};
  r.dir = {3, 4, 9};
  auto cs = curves::entity_curves(r);
  const auto& ray = std::get<geom::Ray>(cs.at(0));
  EXPECT_TRUE(ray.one_sided);
  EXPECT_NEAR(ray.dir.x, 0.6, 1e-15);
  XLine x;
  x.dir = {0, 0, 1};
  const auto xl = std::get<geom::Ray>(curves::entity_curves(x).at(0));
  EXPECT_FALSE(xl.one_sided);
  EXPECT_EQ(xl.dir, (Vec2{}));

  Viewport v;
  v.center = {10, 10, 0};
  v.width = -4;  // a negative size still gives an ordered rectangle
  v.height = 2;
  auto vs = curves::entity_curves(v);
  ASSERT_EQ(vs.size(), 4u);
  EXPECT_EQ(line_at(vs, 0).start, (Vec2{8, 9}));
  EXPECT_EQ(line_at(vs, 1).end, (Vec2{12, 11}));
}

TEST(EntityCurves, PathsAndLoops) {
  LwPolyline pl;
  pl.vertices = {{{0, 0}, 0, 0, 0}, {{1, 0}, 0, 0, 0}, {{1, 0}, 0, 0, 0}, {{2, 0}, 0.5, 0, 0}, {{3, 0}, 0, 0, 0}};
  auto cs = curves::entity_curves(pl);
  // The zero-length straight segment is dropped; the bulged one is an arc.
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_NE(std::get<geom::Segment>(cs[2]).arc(), nullptr);
  pl.vertices[1].bulge = 1.0;  // coincident ends with a bulge: kept, as a straight segment
  cs = curves::entity_curves(pl);
  ASSERT_EQ(cs.size(), 4u);
  EXPECT_NE(std::get<geom::Segment>(cs[1]).line(), nullptr);

  Hatch h;
  h.loops = {{{{{0, 0}, 0, 0, 0}, {{1, 0}, 0, 0, 0}, {{1, 1}, 0, 0, 0}}, true, {}}};
  EXPECT_EQ(curves::entity_curves(h).size(), 3u);
  EXPECT_EQ(curves::entity_curves(Region{h.loops}).size(), 3u);

  MLeader ml;
  ml.leaders = {{{0, 0, 0}, {1, 1, 0}, {2, 1, 0}}, {{5, 5, 0}}};
  ml.block = Insert{};
  ml.block->insert = {7, 7, 0};
  auto ms = curves::entity_curves(ml);
  ASSERT_EQ(ms.size(), 3u);
  EXPECT_EQ(std::get<geom::Point>(ms[2]).p, (Vec2{7, 7}));

  Leader ld;
  ld.spline = true;
  ld.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  EXPECT_EQ(curves::entity_curves(ld).size(), 2u);
}

TEST(EntityCurves, MultilineAndHelix) {
  MLine ml;
  ml.def = MLineStyle::standard();
  ml.vertices = {{{0, 0, 0}, {}}, {{10, 0, 0}, {}}};
  auto cs = curves::entity_curves(ml);
  ASSERT_EQ(cs.size(), 2u);  // two element lines, no caps in the standard style
  for (const auto& c : cs) EXPECT_NE(std::get<geom::Segment>(c).line(), nullptr);

  Helix h;
  h.base_radius = h.top_radius = 2;
  h.turns = 2;
  auto hs = curves::entity_curves(h);
  ASSERT_EQ(hs.size(), 1u);
  EXPECT_FALSE(std::get<Spline>(hs[0]).control.empty());
}
