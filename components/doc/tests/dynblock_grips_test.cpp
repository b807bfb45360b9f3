#include <gtest/gtest.h>

#include <numbers>

#include "doc/dynamic_block.hpp"
#include "dynblock_fixture.hpp"

using namespace doc;

namespace {
// The Open state also lists the linear and point parameters, so their grips show in it.
Drawing door_with_open_parameters(Handle* ref) {
  Drawing d = fixtures::dynamic_door(ref);
  for (auto& o : d.raw_mut().objects) {
    if (o.type_name != "BLOCKVISIBILITYPARAMETER") continue;
    for (std::size_t i = 0; i < o.tags.size(); ++i) {
      if (o.tags[i].code == 303 && o.tags[i].value == "Open") {
        o.tags[i + 1].value = "4";
        o.tags.insert(o.tags.begin() + static_cast<std::ptrdiff_t>(i) + 2, {{332, "3001"}, {332, "3004"}});
        break;
      }
    }
  }
  return d;
}
void expect_grip(const ReferenceGrip& g, std::int32_t node, GripPart part, GripShape shape, Vec2 at, Vec2 dir) {
  EXPECT_EQ(g.node, node);
  EXPECT_EQ(g.part, part);
  EXPECT_EQ(g.shape, shape);
  EXPECT_NEAR(g.at.x, at.x, 1e-9);
  EXPECT_NEAR(g.at.y, at.y, 1e-9);
  EXPECT_NEAR(g.dir.x, dir.x, 1e-9);
  EXPECT_NEAR(g.dir.y, dir.y, 1e-9);
}
}  // namespace

TEST(DynamicGrips, GripsOfTheCurrentState) {
  Handle ref;
  Drawing d = door_with_open_parameters(&ref);
  auto grips = dynamic_grips(d, ref);
  ASSERT_EQ(grips.size(), 4u);
  expect_grip(grips[0], 1, GripPart::Base, GripShape::Linear, {100, 0}, {-1, 0});
  expect_grip(grips[1], 1, GripPart::End, GripShape::Linear, {110, 0}, {1, 0});
  expect_grip(grips[2], 3, GripPart::At, GripShape::List, {100, 0}, {0, 0});
  EXPECT_EQ(grips[2].choices, (std::vector<std::string>{"Open", "Closed"}));
  EXPECT_EQ(grips[2].property, "Visibility1");
  expect_grip(grips[3], 4, GripPart::At, GripShape::Point, {102, 3}, {0, 0});

  // In the Closed state only the visibility parameter's own list grip is left.
  ASSERT_TRUE(DynamicBlock::set_property(d, ref, "Visibility1", "CLOSED"));
  grips = dynamic_grips(d, ref);
  ASSERT_EQ(grips.size(), 1u);
  EXPECT_EQ(grips[0].node, 3);

  // A plain reference and a line show none.
  EXPECT_TRUE(dynamic_grips(d, Handle{0x999}).empty());
  Insert plain;
  plain.block = "*U1";
  d.model.insert(Entity{Handle{0x800}, {}, plain});
  EXPECT_TRUE(dynamic_grips(d, Handle{0x800}).empty());
}

TEST(DynamicGrips, PlacedThroughTheReference) {
  Handle ref;
  Drawing d = door_with_open_parameters(&ref);
  ASSERT_TRUE(d.modify_entity(ref, [](Entity& e) {
    auto& ins = std::get<Insert>(e.kind);
    ins.insert = {10, 0, 0};
    ins.rotation = std::numbers::pi / 2;
    ins.scale = {2, 2, 1};
  }));
  const auto grips = dynamic_grips(d, ref);
  ASSERT_EQ(grips.size(), 4u);
  expect_grip(grips[1], 1, GripPart::End, GripShape::Linear, {10, 20}, {0, 1});
  expect_grip(grips[3], 4, GripPart::At, GripShape::Point, {4, 4}, {0, 0});
}

TEST(DynamicGrips, DraggedGripEditsTheReference) {
  Handle ref;
  Drawing d = door_with_open_parameters(&ref);
  const auto end = dynamic_grips(d, ref)[1];
  ASSERT_TRUE(DynamicBlock::drag_grip(d, ref, end.node, end.part, end.at.x + 10, end.at.y));
  EXPECT_EQ(DynamicBlock::properties(d, ref)->second[0].value, "20.0000");
  EXPECT_EQ(DynamicBlock::properties(d, ref)->second[4].value, "Large");
  const auto moved = dynamic_grips(d, ref)[1];
  EXPECT_NEAR(moved.at.x, 120, 1e-9);
}

TEST(DynamicGrips, GripPartNames) {
  EXPECT_EQ(parse_grip_part(" End "), GripPart::End);
  EXPECT_EQ(parse_grip_part("BASE"), GripPart::Base);
  EXPECT_EQ(parse_grip_part("at"), GripPart::At);
  EXPECT_FALSE(parse_grip_part("middle"));
  EXPECT_STREQ(grip_part_name(GripPart::End), "end");
  EXPECT_STREQ(grip_shape_name(GripShape::List), "list");
}
