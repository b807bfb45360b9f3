// In-place changes by handle: where the object is found, what changes, and that earlier versions keep theirs.
#include <gtest/gtest.h>

#include "engine/cmd/modify2/inplace.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;

TEST(InPlace, TransformsScalesAndRetargetsByHandle) {
  doc::Drawing d = doc::Drawing::new_();
  doc::Common thick;
  thick.thickness = 2;
  const doc::Handle line = *d.add_entity(std::nullopt, thick, doc::Line{{0, 0, 1}, {1, 0, 1}});
  const doc::Handle paper = *d.add_entity("Layout2", {}, doc::Line{{0, 0, 0}, {1, 0, 0}});
  const doc::Handle ref = *d.add_entity(std::nullopt, {}, doc::Insert{"A", {1, 2, 3}});
  const doc::Drawing before = d;

  const geom::Affine2 shift{1, 0, 0, 1, 5, 0};
  ASSERT_TRUE(inplace::transform_one(d, paper, shift));
  EXPECT_EQ(std::get<doc::Line>(d.entity(paper)->kind).b, (geom::Vec3{6, 0, 0}));
  EXPECT_EQ(std::get<doc::Line>(before.entity(paper)->kind).b, (geom::Vec3{1, 0, 0}));

  ASSERT_TRUE(inplace::transform_one_scaled(d, line, {geom::Affine2{2, 0, 0, 2, 0, 0}, 0.0, 2.0}));
  const auto& e = *d.entity(line);
  EXPECT_EQ(std::get<doc::Line>(e.kind).b, (geom::Vec3{2, 0, 2}));
  EXPECT_DOUBLE_EQ(e.common.thickness, 4.0);
  EXPECT_DOUBLE_EQ(before.entity(line)->common.thickness, 2.0);

  ASSERT_TRUE(inplace::retarget_insert(d, ref, "B", geom::Vec2{7, 8}));
  const auto& ins = std::get<doc::Insert>(d.entity(ref)->kind);
  EXPECT_EQ(ins.block, "B");
  EXPECT_EQ(ins.insert, (geom::Vec3{7, 8, 3}));
  EXPECT_TRUE(inplace::retarget_insert(d, line, "B", std::nullopt));  // not a reference: left as it is

  // Objects inside block definitions are not found.
  doc::Block b = doc::Block::new_("A");
  const doc::Handle inner = d.next_handle();
  b.entities.insert(doc::Entity{inner, {}, doc::Line{{0, 0, 0}, {1, 0, 0}}});
  d.blocks["A"] = std::make_shared<const doc::Block>(std::move(b));
  EXPECT_FALSE(inplace::transform_one(d, inner, shift));
  EXPECT_FALSE(inplace::transform_one(d, doc::Handle{0xFFFFF}, shift));
}
