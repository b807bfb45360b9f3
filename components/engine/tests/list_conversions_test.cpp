#include <gtest/gtest.h>

#include <numbers>

#include "engine/list_conversions.hpp"
#include "engine/session.hpp"

using namespace engine;
using geom::Vec2;

TEST(ListConversions, ArcAnglesAndPaths) {
  const double hp = std::numbers::pi / 2;
  const std::vector<double> in = {0.0, 1e-10, 0.5, hp - 1e-10, hp};
  EXPECT_EQ(arc_angles::inside_sweep(in, 0, hp), (std::vector<double>{0.5}));
  const std::vector<double> off = {hp + 1e-13, hp + 1e-11, 1.0};
  EXPECT_EQ(arc_angles::outside_sweep(off, 0, hp), (std::vector<double>{hp + 1e-11}));
  EXPECT_TRUE(arc_angles::outside_sweep(off, 1, 1).empty());  // a full circle keeps nothing

  geom::ArcSegment a;
  a.center = {0, 0};
  a.radius = 1;
  a.start = 0;
  a.end = hp;
  const std::vector<geom::PathSegment> p = {geom::Line{{0, 0}, {1, 0}}, a};
  const auto r = path::reversed(p);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_FALSE(r[0].arc()->ccw);
  EXPECT_EQ(r[1].line()->start, (Vec2{1, 0}));

  EXPECT_TRUE(array::item_transforms(std::vector<doc::ArrayItem>{{{0, 0, 0}, 0, 0, 0, 0}}, {0, 0}).empty());
  const auto t = array::item_transforms(
      std::vector<doc::ArrayItem>{{{0, 0, 0}, 0, 0, 0, 0}, {{5, 0, 0}, hp, 1, 0, 0}, {{5, 0, 0}, 0, 1, 0, 1}}, {1, 0});
  ASSERT_EQ(t.size(), 1u);
  const Vec2 q = t[0].apply({2, 0});
  EXPECT_NEAR(q.x, 6, 1e-12);
  EXPECT_NEAR(q.y, 1, 1e-12);

  const auto feet = circle::feet_pairs(std::vector<Vec2>{{0, 0}}, {0, 0}, 2);
  ASSERT_EQ(feet.size(), 2u);
  EXPECT_EQ(feet[0].second, (Vec2{0, 0}));
  EXPECT_EQ(feet[1].second, (Vec2{0, 0}));
}

TEST(ListConversions, CutsBoxesAndJoins) {
  const std::vector<doc::MLineCut> cuts = {{0, 1, 2}, {1, 4, 5}, {2, 2.5, 5}};
  const auto [stay, move] = mline::split_cuts(cuts, 3);
  EXPECT_EQ(stay, (std::vector<doc::MLineCut>{{0, 1, 2}, {2, 2.5, 5}}));
  EXPECT_EQ(move, (std::vector<doc::MLineCut>{{1, 1, 2}}));

  doc::Drawing d = doc::Drawing::new_();
  EXPECT_TRUE(extents::union_of_handles(std::vector<doc::Handle>{doc::Handle{0x999}}, d).is_empty());
  const auto h = d.add_entity(std::nullopt, {}, doc::Line{{1, 1, 0}, {3, 4, 0}});
  ASSERT_TRUE(h);
  EXPECT_EQ(extents::union_of_handles(std::vector<doc::Handle>{*h, doc::Handle{0x999}}, d),
            (geom::Extents{{1, 1}, {3, 4}}));

  const std::vector<geom::PathSegment> segs = {geom::Line{{0, 0}, {0, 0}}, geom::Line{{0, 0}, {2, 0}}};
  std::size_t next = 0;
  const auto c = join::segment_curves(segs, next);
  ASSERT_TRUE(c);
  EXPECT_EQ(next, 2u);
  EXPECT_FALSE(join::segment_curves(segs, next));
  EXPECT_EQ(grip::far_finite_points(std::vector<Vec2>{{0, 0}, {NAN, 1}, {1, 1}}, {0, 0}), (std::vector<Vec2>{{1, 1}}));
}

TEST(ListConversions, SingleEdgeHatchLoops) {
  const std::vector<hatch::BoundaryEdge> edges = {
      {geom::Circle{{0, 0}, 1}, doc::Handle(0x20), 0},
      {geom::Circle{{5, 0}, 2}, std::nullopt, 0},
  };
  const auto loops = hatch::single_edge_loops(edges);
  ASSERT_EQ(loops.size(), 2u);
  for (std::size_t i = 0; i < loops.size(); ++i) {
    ASSERT_EQ(loops[i].edges.size(), 1u);
    EXPECT_EQ(loops[i].edges[0].closed, 1);
    EXPECT_EQ(loops[i].edges[0].source, edges[i].source);
    EXPECT_EQ(std::get<geom::Circle>(loops[i].edges[0].curve).center, std::get<geom::Circle>(edges[i].curve).center);
  }
  EXPECT_EQ(loops[0].sources, (std::vector<doc::Handle>{doc::Handle(0x20)}));
  EXPECT_TRUE(loops[1].sources.empty());
  EXPECT_EQ(edges[0].closed, 0);  // the input is left as it was
  EXPECT_TRUE(hatch::single_edge_loops({}).empty());
}

// Staggered quick dimensions pair the points from the inside out, one row per pair tried.
TEST(ListConversions, StaggeredQuickDimensions) {
  struct Made {
    Vec2 a, b, at;
  };
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    qdim::PairRange range;
    std::vector<Made> want;
    std::size_t rows_used;
  };
  const Case cases[] = {
      {"four points",
       {{0, 0}, {1, 0}, {3, 0}, {4, 0}},
       {0, 2},
       {{{1, 0}, {3, 0}, {0, 5}}, {{0, 0}, {4, 0}, {0, 5.5}}},
       2},
      {"odd count leaves the middle point",
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}},
       {0, 2},
       {{{1, 0}, {3, 0}, {0, 5}}, {{0, 0}, {4, 0}, {0, 5.5}}},
       2},
      {"a pair with nothing to measure still takes its row",
       {{0, 0}, {2, 0}, {2, 3}, {4, 0}},
       {0, 2},
       {{{0, 0}, {4, 0}, {0, 5.5}}},
       2},
      {"a range past the list takes rows for nothing",
       {{0, 0}, {4, 0}},
       {0, 3},
       {{{4, 0}, {0, 0}, {0, 5.5}}, {{0, 0}, {4, 0}, {0, 6}}},
       3},
      {"no points", {}, {0, 0}, {}, 0},
  };
  Session s;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t row = 0;
    std::vector<Made> got;
    while (auto d = qdim::staggered_dimension(s, c.points, c.range, row, {0, 5}, {0, 1}, 0.5)) {
      EXPECT_EQ(d->kind.type, doc::DimKind::Type::Linear);
      EXPECT_NEAR(d->kind.rotation, 0.0, 1e-12);  // across the rows' direction: horizontal
      EXPECT_EQ(d->style, "Standard");
      got.push_back({d->p13.xy(), d->p14.xy(), d->defpt.xy()});
    }
    EXPECT_EQ(row, c.rows_used);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].a, c.want[i].a);
      EXPECT_EQ(got[i].b, c.want[i].b);
      EXPECT_NEAR(got[i].at.x, c.want[i].at.x, 1e-12);
      EXPECT_NEAR(got[i].at.y, c.want[i].at.y, 1e-12);
    }
  }
}
