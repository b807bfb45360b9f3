#include <gtest/gtest.h>

#include <numbers>

#include "doc/dynamic_block.hpp"
#include "dynblock_fixture.hpp"

using namespace doc;

TEST(DynamicBlockValues, ConstrainDistances) {
  struct Case {
    const char* what;
    LinearValues v;
    double x, want;
  } const cases[] = {
      {"nearest list value", {8, 0, 0, 0, {1, 2, 3}}, 2.5, 2},
      {"increment from the minimum", {1 | 4, 0.25, 0, 0.5, {}}, 1.0, 1.25},
      {"increment rounds halves away from zero", {4, 0, 0, 0.5, {}}, -0.75, -1.0},
      {"increment of zero ignored", {4, 0, 0, 0, {}}, 0.3, 0.3},
      {"negative maximum not applied", {2, 0, -1, 0, {}}, 7, 7},
      {"maximum", {2, 0, 5, 0, {}}, 7, 5},
      {"minimum", {1, 2, 0, 0, {}}, 1, 2},
      {"list then increment", {8 | 4, 0, 0, 2, {3.2}}, 0, 4},
      {"NaN list value never wins", {8, 0, 0, 0, {std::nan(""), 9}}, 1, 9},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(LinearValues::constrain(c.v, c.x), c.want) << c.what;
}

TEST(DynamicBlockValues, ParseNumber) {
  EXPECT_EQ(parse_number(" 2.5 "), 2.5);
  EXPECT_EQ(parse_number("-.5e1"), -5);
  EXPECT_EQ(parse_number("1."), 1);
  EXPECT_EQ(parse_number("+5"), 5);
  for (const char* bad : {"1e999", "inf", "abc", "nan", "", "1,5", ".", "1e", "+-5", "0x10"}) {
    const auto r = parse_number(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error(), "\"" + std::string(bad) + "\" is not a number.");
  }
}

TEST(DynamicBlockValues, LinearPointsAndParameterValues) {
  auto [b, e] = DynamicBlock::linear_points({0, 0, 0}, {0, 10, 0}, 4, false);
  EXPECT_EQ(b, (Vec3{0, 0, 0}));
  EXPECT_EQ(e, (Vec3{0, 4, 0}));
  std::tie(b, e) = DynamicBlock::linear_points({0, 0, 0}, {10, 0, 0}, 4, true);
  EXPECT_EQ(b, (Vec3{3, 0, 0}));
  EXPECT_EQ(e, (Vec3{7, 0, 0}));
  std::tie(b, e) = DynamicBlock::linear_points({1, 1, 0}, {1, 1, 0}, 2, false);
  EXPECT_EQ(e, (Vec3{3, 1, 0}));  // no direction: along x

  const std::vector<DynamicParameter> params = {{1, Handle{1}, "", true, VisibilityParam{}, {}},
                                                {2, Handle{2}, "", true, LookupParam{}, {}}};
  EXPECT_EQ(DynamicBlock::parameter_value(params, {}, 1), (std::optional<ParamValue>{ParamText{""}}));
  EXPECT_FALSE(DynamicBlock::parameter_value(params, {}, 2));
  EXPECT_FALSE(DynamicBlock::parameter_value(params, {{9, ParamText{"x"}}}, 9));
}

TEST(DynamicBlockActions, FrameTests) {
  const std::vector<Vec2> box{{0, 0}, {2, 2}};
  const std::vector<Vec2> tri{{0, 0}, {4, 0}, {0, 4}};
  EXPECT_TRUE(frame_contains({}, {100, 100}));
  EXPECT_TRUE(frame_contains(box, {2, 1}));   // on the edge
  EXPECT_FALSE(frame_contains(box, {2.1, 1}));
  EXPECT_TRUE(frame_contains(tri, {1, 1}));
  EXPECT_TRUE(frame_contains(tri, {2, 2}));   // on the slanted edge
  EXPECT_TRUE(frame_contains(tri, {4, 0}));   // a frame vertex
  EXPECT_FALSE(frame_contains(tri, {3, 3}));
  EXPECT_EQ(frame_vertex_indices(box, {{5, 5}, {1, 1}, {0, 0}}), (std::vector<std::int32_t>{1, 2}));
}

TEST(DynamicBlockActions, ConnectionDeltaAndMoves) {
  const std::vector<DynamicParameter> params = {
      {1, Handle{1}, "", true, LinearParam{{{0, 0, 0}, {10, 0, 0}}, "W", "", {}, false}, {}}};
  DynamicAction a;
  a.connections = {{1, "BaseX"}, {1, "UPDATEDDISTANCE"}};
  const ParamValues overrides{{1, ParamPoints{{1, 2, 0}, {13, 4, 0}}}};
  EXPECT_EQ(DynamicBlock::connection_delta(a, 0, overrides, params, {}), 1);  // base x
  EXPECT_EQ(DynamicBlock::connection_delta(a, 1, overrides, params, {}), 4);  // end y
  EXPECT_EQ(DynamicBlock::connection_delta(a, 2, overrides, params, {}), 0);
  EXPECT_EQ(DynamicBlock::connection_delta(a, 0, {{1, ParamText{"x"}}}, params, {}), 0);

  Entity line{Handle{1}, {}, Line{{0, 0, 0}, {1, 0, 0}}};
  DynamicBlock::apply_move(line, {std::vector<std::int32_t>{1, 7}, 2, 3});
  EXPECT_EQ(std::get<Line>(line.kind).b, (Vec3{3, 3, 0}));
  EXPECT_EQ(std::get<Line>(line.kind).a, (Vec3{0, 0, 0}));
  Entity pl{Handle{2}, {}, LwPolyline{{{{0, 0}}, {{1, 0}}}, false, 0, 0, false}};
  DynamicBlock::apply_move(pl, {std::vector<std::int32_t>{0, 0, -1}, 1, 0});
  EXPECT_EQ(std::get<LwPolyline>(pl.kind).vertices[0].p, (Vec2{2, 0}));
  Entity circle{Handle{3}, {}, Circle{{0, 0, 0}, 1}};
  DynamicBlock::apply_move(circle, {std::vector<std::int32_t>{0}, 1, 1});
  EXPECT_EQ(std::get<Circle>(circle.kind).center, (Vec3{1, 1, 0}));
}

TEST(DynamicBlockEval, ElementTags) {
  struct Case {
    std::vector<RawTag> xdata;
    std::optional<std::int64_t> want;
  } const cases[] = {
      {{{1001, "AcDbBlockRepETag"}, {1070, "1"}, {1071, " 42 "}}, 42},
      {{{1001, "acdbblockrepetag"}, {1071, "-7"}}, -7},
      {{{1001, "AcDbBlockRepETag"}, {1071, "+"}}, std::nullopt},
      {{{1001, "AcDbBlockRepETag"}, {1071, ""}}, std::nullopt},
      {{{1001, "AcDbBlockRepETag"}, {1071, "4a"}, {1071, "5"}}, std::nullopt},
      {{{1001, "AcDbBlockRepETag"}, {1001, "Other"}, {1071, "5"}}, std::nullopt},
      {{{1071, "5"}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(element_tag(c.xdata), c.want);
}

TEST(DynamicBlockEval, UnusedNamesAndSharedRepresentationBlocks) {
  Handle ref;
  Drawing d = fixtures::dynamic_door(&ref);
  d.blocks["*U1"] = std::make_shared<Block>(Block::new_("*U1"));
  d.blocks["*U2"] = std::make_shared<Block>(Block::new_("*U2"));
  ASSERT_TRUE(DynamicBlock::set_property(d, ref, "Width", "20"));
  EXPECT_EQ(std::get<Insert>(d.entity(ref)->kind).block, "*U3");

  // A copy of the reference keeps the shared block alive when the first is edited again.
  Entity copy = *d.entity(ref);
  copy.handle = Handle{0x600};
  d.model.insert(copy);
  ASSERT_TRUE(DynamicBlock::set_property(d, ref, "Width", "10"));
  EXPECT_TRUE(d.blocks.contains("*U3"));
}

TEST(DynamicBlockEval, AttributesFollowTheirMovedDefinitions) {
  Handle ref;
  Drawing d = fixtures::dynamic_door(&ref);
  auto door = std::make_shared<Block>(*d.blocks["Door"]);
  Attrib def;
  def.tag = "num";
  door->entities.insert(Entity{Handle{0x1003}, {}, def});
  d.blocks["Door"] = door;
  d.raw_mut().objects[6].tags[5].value = "1003";  // the move action now selects the attribute definition
  ASSERT_TRUE(d.modify_entity(ref, [](Entity& e) {
    auto& ins = std::get<Insert>(e.kind);
    ins.rotation = std::numbers::pi / 2;
    ins.scale = {2, 1, 1};
    Attrib a;
    a.tag = "NUM";
    a.text.insert = {100, 0, 0};
    ins.attribs = {a};
  }));
  // Position1 from (2, 3) to (3, 3): the definition moves by (1, 0) in block units.
  ASSERT_TRUE(DynamicBlock::set_property(d, ref, "Position1 X", "6"));
  const Vec3 at = std::get<Insert>(d.entity(ref)->kind).attribs[0].text.insert;
  EXPECT_NEAR(at.x, 100, 1e-12);
  EXPECT_NEAR(at.y, 2, 1e-12);
}
