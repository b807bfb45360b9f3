#include <gtest/gtest.h>

#include "doc/dynamic_block.hpp"
#include "dynblock_fixture.hpp"

using namespace doc;

namespace {
const Entity& member(const Drawing& d, const std::string& block, std::size_t pos) {
  auto b = d.block(block);
  auto it = b->entities.begin();
  std::advance(it, static_cast<std::ptrdiff_t>(pos));
  return **it;
}
std::string block_of(const Drawing& d, Handle h) { return std::get<Insert>(d.entity(h)->kind).block; }
std::vector<DynamicProperty> props(const Drawing& d, Handle h) { return DynamicBlock::properties(d, h)->second; }
}  // namespace

TEST(DynamicBlockData, ReadsParametersActionsAndGrips) {
  const Drawing d = fixtures::dynamic_door();
  const auto data = dynamic_block_data(d, "  door ");
  ASSERT_TRUE(data);
  ASSERT_EQ(data->parameters.size(), 4u);
  ASSERT_EQ(data->actions.size(), 3u);
  EXPECT_EQ(data->other, std::vector<std::string>{"BLOCKLINEARGRIP"});
  EXPECT_EQ(data->grips, (std::vector<DynamicGrip>{{9, Handle{0x3008}}}));
  const auto& width = data->parameters[0];
  EXPECT_EQ(width.node, 1);
  EXPECT_EQ(width.element, "Linear");
  EXPECT_TRUE(width.show_properties);
  EXPECT_EQ(width.grips, (std::vector<std::int32_t>{5, 6}));
  const auto& lin = std::get<LinearParam>(width.kind);
  EXPECT_EQ(lin.label, "Width");
  EXPECT_EQ(lin.end, (Vec3{10, 0, 0}));
  const auto& vis = std::get<VisibilityParam>(data->parameters[1].kind);
  EXPECT_EQ(vis.controlled, (std::vector<Handle>{Handle{0x1000}, Handle{0x1001}}));
  ASSERT_EQ(vis.states.size(), 2u);
  EXPECT_EQ(vis.states[1].name, "Closed");
  EXPECT_EQ(data->parameters[1].grips, std::vector<std::int32_t>{7});
  const auto& stretch = std::get<StretchAction>(data->actions[0].kind);
  EXPECT_EQ(stretch.frame, (std::vector<Vec2>{{5, -1}, {15, 1}}));
  EXPECT_EQ(data->actions[0].selection, std::vector<Handle>{Handle{0x1000}});
  EXPECT_EQ(data->actions[0].connections[0].name, "UpdatedDeltaX");
  const auto& lookup = std::get<LookupAction>(data->actions[2].kind);
  EXPECT_EQ(lookup.rows, (std::vector<std::vector<std::string>>{{"10", "Small"}, {"20", "Large"}}));
  ASSERT_EQ(lookup.columns.size(), 2u);
  EXPECT_TRUE(lookup.columns[1].lookup);
  EXPECT_EQ(lookup.columns[1].unmatched, "Custom");
  EXPECT_FALSE(dynamic_block_data(d, "Window"));
}

TEST(DynamicBlockData, MissingGraphLinksMeanNotDynamic) {
  struct Case {
    const char* what;
    std::vector<RawTag> dict_tags;
  } const cases[] = {
      {"entry is the last tag", {{3, "ACAD_ENHANCEDBLOCK"}}},
      {"entry followed by another code", {{3, "ACAD_ENHANCEDBLOCK"}, {340, "2001"}}},
      {"entry names no object", {{3, "ACAD_ENHANCEDBLOCK"}, {360, "9999"}}},
      {"entry names an object of another type", {{3, "ACAD_ENHANCEDBLOCK"}, {360, "3001"}}},
  };
  for (const auto& c : cases) {
    Drawing d = fixtures::dynamic_door();
    d.raw_mut().objects[0].tags = c.dict_tags;
    EXPECT_FALSE(dynamic_block_data(d, "Door")) << c.what;
  }
  Drawing lower = fixtures::dynamic_door();
  lower.raw_mut().objects[0].tags = {{3, "acad_enhancedblock"}, {350, "2001"}};
  lower.raw_mut().objects[1].type_name = "acad_evaluation_graph";
  EXPECT_TRUE(dynamic_block_data(lower, "Door"));
}

TEST(DynamicBlock, ReferenceWithoutRepresentationDataIsItsDefinition) {
  Handle ref;
  const Drawing d = fixtures::dynamic_door(&ref);
  const auto state = DynamicBlock::reference_state(d, ref);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->definition, "Door");
  EXPECT_TRUE(state->values.empty());
  const auto rows = props(d, ref);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (DynamicProperty{"Width", "10.0000", {}, true}));
  EXPECT_EQ(rows[1], (DynamicProperty{"Visibility1", "Open", {"Open", "Closed"}, true}));
  EXPECT_EQ(rows[2], (DynamicProperty{"Position1 X", "2.0000", {}, true}));
  EXPECT_EQ(rows[3], (DynamicProperty{"Position1 Y", "3.0000", {}, true}));
  EXPECT_EQ(rows[4], (DynamicProperty{"Size", "Small", {"Small", "Large"}, true}));
}

TEST(DynamicBlock, SetPropertyStretchesThroughTheLookupAndStoresTheValues) {
  Handle ref;
  Drawing d = fixtures::dynamic_door(&ref);
  ASSERT_TRUE(DynamicBlock::set_property(d, ref, " width ", "20"));
  EXPECT_EQ(block_of(d, ref), "*U1");
  const auto& line = std::get<Line>(member(d, "*U1", 0).kind);
  EXPECT_EQ(line.a, (Vec3{0, 0, 0}));
  EXPECT_EQ(line.b, (Vec3{20, 0, 0}));
  EXPECT_EQ(std::get<Circle>(member(d, "*U1", 1).kind).center, (Vec3{2, 3, 0}));
  EXPECT_GE(member(d, "*U1", 0).handle.value, 0x4000u);
  EXPECT_TRUE(d.block("Door"));  // the definition stays

  const auto state = DynamicBlock::reference_state(d, ref);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->definition, "Door");
  EXPECT_EQ(state->values.at(1), (ParamValue{ParamPoints{{0, 0, 0}, {20, 0, 0}}}));
  EXPECT_EQ(state->values.at(6), (ParamValue{ParamText{"Large"}}));
  const auto rows = props(d, ref);
  EXPECT_EQ(rows[0].value, "20.0000");
  EXPECT_EQ(rows[4].value, "Large");

  // The representation block links back to the definition's block record.
  const auto& link = d.raw->entry_extras.at({"BLOCK_RECORD", "*U1"});
  EXPECT_EQ(link.xdata, (std::vector<RawTag>{{1001, "AcDbBlockRepBTag"}, {1070, "1"}, {1005, "1F0"}}));

  // A second edit stretches from the new geometry and drops the unused representation block.
  ASSERT_TRUE(DynamicBlock::set_property(d, ref, "Size", "small"));
  EXPECT_EQ(block_of(d, ref), "*U2");
  EXPECT_FALSE(d.blocks.contains("*U1"));
  EXPECT_EQ(std::get<Line>(member(d, "*U2", 0).kind).b, (Vec3{10, 0, 0}));
  EXPECT_EQ(DynamicBlock::reference_state(d, ref)->values.at(6), (ParamValue{ParamText{"Small"}}));
}

TEST(DynamicBlock, DragGripMovesThePointAndItsEntities) {
  Handle ref;
  Drawing d = fixtures::dynamic_door(&ref);
  ASSERT_TRUE(DynamicBlock::drag_grip(d, ref, 4, GripPart::At, 105, 7));
  const auto& circle = std::get<Circle>(member(d, block_of(d, ref), 1).kind);
  EXPECT_EQ(circle.center, (Vec3{5, 7, 0}));
  EXPECT_EQ(DynamicBlock::reference_state(d, ref)->values.at(4), (ParamValue{ParamPoint{{5, 7, 0}}}));

  ASSERT_TRUE(DynamicBlock::drag_grip(d, ref, 1, GripPart::End, 130, 4));
  EXPECT_EQ(std::get<Line>(member(d, block_of(d, ref), 0).kind).b, (Vec3{30, 0, 0}));
  EXPECT_EQ(props(d, ref)[0].value, "30.0000");
  EXPECT_EQ(props(d, ref)[4].value, "Custom");  // no row has 30
}

TEST(DynamicBlock, VisibilityStatesHideControlledEntities) {
  Handle ref;
  Drawing d = fixtures::dynamic_door(&ref);
  ASSERT_TRUE(DynamicBlock::set_property(d, ref, "visibility1", "closed"));
  EXPECT_TRUE(member(d, block_of(d, ref), 0).common.visible);
  EXPECT_FALSE(member(d, block_of(d, ref), 1).common.visible);
  EXPECT_TRUE(member(d, block_of(d, ref), 2).common.visible);  // not controlled
  EXPECT_EQ(DynamicBlock::reference_state(d, ref)->values.at(3), (ParamValue{ParamText{"Closed"}}));
}

TEST(DynamicBlock, EditErrorsLeaveTheDrawingAlone) {
  Handle ref;
  const Drawing before = fixtures::dynamic_door(&ref);
  struct Case {
    const char* what;
    std::function<DynamicBlock::Result(Drawing&)> edit;
    std::string message;
  } const cases[] = {
      {"unknown property", [&](Drawing& d) { return DynamicBlock::set_property(d, ref, "Height", "1"); },
       "The reference has no property \"Height\"."},
      {"not a number", [&](Drawing& d) { return DynamicBlock::set_property(d, ref, "Width", " abc"); },
       "\" abc\" is not a number."},
      {"zero distance", [&](Drawing& d) { return DynamicBlock::set_property(d, ref, "Width", "0"); },
       "Width must be more than 0."},
      {"linear with an axis", [&](Drawing& d) { return DynamicBlock::set_property(d, ref, "Width X", "1"); },
       "Vellmore can't change Width X yet."},
      {"point without an axis", [&](Drawing& d) { return DynamicBlock::set_property(d, ref, "Position1", "1"); },
       "Vellmore can't change Position1 yet."},
      {"no such state", [&](Drawing& d) { return DynamicBlock::set_property(d, ref, "Visibility1", "Ajar"); },
       "\"Ajar\" is not a state of Visibility1: Open, Closed."},
      {"no such lookup value", [&](Drawing& d) { return DynamicBlock::set_property(d, ref, "Size", "Huge"); },
       "\"Huge\" is not a value of Size."},
      {"invalid point",
       [&](Drawing& d) { return DynamicBlock::drag_grip(d, ref, 1, GripPart::End, std::nan(""), 0); },
       "Invalid point."},
      {"no such parameter", [&](Drawing& d) { return DynamicBlock::drag_grip(d, ref, 99, GripPart::End, 0, 0); },
       "The reference has no such parameter."},
      {"wrong grip part", [&](Drawing& d) { return DynamicBlock::drag_grip(d, ref, 3, GripPart::At, 0, 0); },
       "That grip can't be dragged."},
      {"base beyond the end", [&](Drawing& d) { return DynamicBlock::drag_grip(d, ref, 1, GripPart::Base, 120, 0); },
       "Width must be more than 0."},
      {"not dynamic", [&](Drawing& d) { return DynamicBlock::set_property(d, Handle{0x999}, "Width", "1"); },
       "Not a dynamic block reference."},
  };
  for (const auto& c : cases) {
    Drawing d = before;
    const auto r = c.edit(d);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), c.message) << c.what;
    EXPECT_EQ(*d.raw, *before.raw) << c.what;
    EXPECT_EQ(block_of(d, ref), "Door") << c.what;
  }
  Drawing zero = before;
  ASSERT_TRUE(zero.modify_entity(ref, [](Entity& e) { std::get<Insert>(e.kind).scale.x = 0; }));
  EXPECT_EQ(DynamicBlock::drag_grip(zero, ref, 1, GripPart::End, 0, 0).error(), "The reference has a zero scale.");
}

TEST(DynamicBlock, ScaledReferenceTakesDrawingUnits) {
  Handle ref;
  Drawing d = fixtures::dynamic_door(&ref);
  ASSERT_TRUE(d.modify_entity(ref, [](Entity& e) { std::get<Insert>(e.kind).scale = {2, -2, 1}; }));
  ASSERT_TRUE(DynamicBlock::set_property(d, ref, "Width", "40"));  // 20 block units
  EXPECT_EQ(std::get<Line>(member(d, block_of(d, ref), 0).kind).b, (Vec3{20, 0, 0}));
  ASSERT_TRUE(DynamicBlock::set_property(d, ref, "position1 y", "10"));
  EXPECT_EQ(DynamicBlock::reference_state(d, ref)->values.at(4), (ParamValue{ParamPoint{{2, 5, 0}}}));
}

namespace {
// The door's graph with its node list replaced.
Drawing door_with_nodes(std::vector<RawObject> nodes) {
  Drawing d = fixtures::dynamic_door();
  RawDxf& raw = d.raw_mut();
  raw.objects.resize(2);
  raw.objects[1].tags = {{100, "AcDbEvalGraph"}};
  for (auto& n : nodes) {
    raw.objects[1].tags.push_back({360, n.handle.to_hex()});
    raw.objects.push_back(std::move(n));
  }
  return d;
}
}  // namespace

TEST(DynamicBlockData, NodeKindsAndDamagedCounts) {
  Drawing d = door_with_nodes({
      fixtures::kept("BLOCKUSERPARAMETER", 0x10, {{100, "AcDbEvalExpr"}, {90, "1"}}),
      fixtures::kept("blockmoveaction", 0x11, {{100, "AcDbBlockAction"}, {71, "3"}, {330, "zz"}, {330, "5"}}),
      fixtures::kept("BLOCKXYGRIP", 0x12, {{100, "AcDbEvalExpr"}, {90, "7"}}),
      fixtures::kept("SOMETHINGELSE", 0x13, {}),
      fixtures::kept("BLOCKXYPARAMETER", 0x14,
                     {{100, "AcDbBlock2PtParameter"}, {1010, "1"}, {1020, "2"}, {1011, "3"}, {1021, "4"},
                      {1031, "5"}, {170, "5"}, {91, "1"}, {91, "2"}, {91, "3"}}),
      fixtures::kept("BLOCKFLIPPARAMETER", 0x15, {{100, "AcDbBlock2PtParameter"}, {170, "-1"}, {91, "1"}}),
      fixtures::kept("BLOCKLINEARPARAMETER", 0x16,
                     {{100, "AcDbBlockLinearParameter"}, {96, "8"}, {175, "3"}, {144, "1"}, {144, "abc"},
                      {144, "3"}}),
      fixtures::kept("BLOCKLOOKUPACTION", 0x17,
                     {{100, "AcDbBlockLookupAction"}, {92, "50"}, {93, "2"}, {302, "a"}, {302, "b"}, {302, "c"}}),
      fixtures::kept("BLOCKMOVEACTION ", 0x18, {}),
  });
  // A node listed twice and a handle that names nothing add nothing.
  d.raw_mut().objects[1].tags.push_back({360, "10"});
  d.raw_mut().objects[1].tags.push_back({360, "FFFF"});
  const auto data = dynamic_block_data(d, "Door");
  ASSERT_TRUE(data);
  ASSERT_EQ(data->parameters.size(), 4u);
  EXPECT_EQ(std::get<OtherParam>(data->parameters[0].kind).dxf_type, "BLOCKUSERPARAMETER");
  const auto& xy = data->parameters[1];
  EXPECT_EQ(std::get<XyParam>(xy.kind).end, (Vec3{3, 4, 5}));
  EXPECT_EQ(xy.grips, (std::vector<std::int32_t>{1, 2}));
  EXPECT_TRUE(data->parameters[2].grips.empty());
  EXPECT_EQ(std::get<LinearParam>(data->parameters[3].kind).values.list, (std::vector<double>{1, 3}));
  ASSERT_EQ(data->actions.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<MoveAction>(data->actions[0].kind));
  EXPECT_EQ(data->actions[0].selection, std::vector<Handle>{Handle{5}});
  const auto& lookup = std::get<LookupAction>(data->actions[1].kind);
  // 50 rows of 2 columns ask for 100 cells; the group has 6 tags, so 6 cells are read.
  ASSERT_EQ(lookup.rows.size(), 3u);
  EXPECT_EQ(lookup.rows[0], (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(data->grips, (std::vector<DynamicGrip>{{7, Handle{0x12}}}));
  EXPECT_EQ(data->other, (std::vector<std::string>{"BLOCKXYGRIP", "SOMETHINGELSE", "BLOCKMOVEACTION "}));
}

TEST(DynamicBlock, PropertyNamesAndDisplayPrecision) {
  Handle ref;
  Drawing d = fixtures::dynamic_door(&ref);
  struct Case {
    std::optional<HeaderValue> luprec;
    std::string width;
  } const cases[] = {
      {std::nullopt, "10.0000"}, {HeaderValue(std::int64_t{2}), "10.00"}, {HeaderValue(std::int64_t{12}), "10.00000000"},
      {HeaderValue(std::int64_t{-3}), "10"}, {HeaderValue("3"), "10.000"}, {HeaderValue(2.5), "10.0000"},
  };
  for (const auto& c : cases) {
    Drawing copy = d;
    if (c.luprec) copy.header.set("LUPREC", *c.luprec);
    EXPECT_EQ(props(copy, ref)[0].value, c.width);
  }
  ASSERT_TRUE(d.modify_entity(ref, [](Entity& e) { std::get<Insert>(e.kind).scale.x = -2; }));
  EXPECT_EQ(props(d, ref)[0].value, "20.0000");
  EXPECT_EQ(props(d, ref)[2].value, "4.0000");
}

TEST(DynamicBlock, DraggingAMidpointLinearKeepsItsMiddle) {
  Handle ref;
  Drawing d = fixtures::dynamic_door(&ref);
  for (auto& t : d.raw_mut().objects[2].tags) {
    if (t.code == 177) t.value = "1";
  }
  ASSERT_TRUE(DynamicBlock::drag_grip(d, ref, 1, GripPart::End, 112, 0));
  const auto v = DynamicBlock::reference_state(d, ref)->values.at(1);
  EXPECT_EQ(v, (ParamValue{ParamPoints{{-2, 0, 0}, {12, 0, 0}}}));
}

TEST(DynamicBlockEval, CopiesKeepLinksToThemselves) {
  Handle ref;
  Drawing d = fixtures::dynamic_door(&ref);
  auto door = std::make_shared<Block>(*d.blocks["Door"]);
  Entity* circle = door->entities.get_mut(Handle{0x1001});
  circle->common.xdata = {{1001, "APP"}, {1005, "1001"}, {1005, "1000"}};
  HatchLoop loop;
  loop.sources = {Handle{0x1000}};
  Hatch hatch;
  hatch.loops = {loop};
  door->entities.insert(Entity{Handle{0x1004}, {}, hatch});
  d.blocks["Door"] = door;
  d.raw_mut().entity_extras[Handle{0x1001}].reactors = {Handle{0x1000}, Handle{0x9999}};
  ASSERT_TRUE(DynamicBlock::set_property(d, ref, "Width", "20"));
  const std::string rep = block_of(d, ref);
  const Entity& line = member(d, rep, 0);
  const Entity& copy = member(d, rep, 1);
  EXPECT_EQ(copy.common.xdata[1].value, copy.handle.to_hex());
  EXPECT_EQ(copy.common.xdata[2].value, "1000");
  EXPECT_EQ(d.raw->entity_extras.at(copy.handle).reactors, std::vector<Handle>{line.handle});
  EXPECT_EQ(std::get<Hatch>(member(d, rep, 3).kind).loops[0].sources, std::vector<Handle>{line.handle});
}
