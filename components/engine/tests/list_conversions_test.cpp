#include <gtest/gtest.h>

#include <numbers>

#include "engine/list_conversions.hpp"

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
