#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/stretch.hpp"
#include "engine/cmd/transform/erase.hpp"
#include "engine/session.hpp"
#include "engine/transform_apply.hpp"
#include "modify_support.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

doc::Line seg(double x0, double y0, double x1, double y1) { return {{x0, y0, 0}, {x1, y1, 0}}; }

const doc::EntityKind& kind_of(const Session& s, doc::Handle h) { return test::drawing(s).entity(h)->kind; }

Json hex(std::initializer_list<doc::Handle> hs) {
  Json a = Json::array();
  for (auto h : hs) a.push_back(h.to_hex());
  return a;
}

void lock_layer(Session& s, const char* name) {
  doc::Drawing& d = **s.active_document_mut();
  d.ensure_layer(name);
  for (auto& l : d.layers)
    if (l.name == name) l.locked = true;
}

std::vector<doc::Handle> order(const Session& s) {
  std::vector<doc::Handle> out;
  for (const auto& e : *test::drawing(s).space(std::nullopt)) out.push_back(e->handle);
  return out;
}

doc::Handle handle_of(const Json& v) { return doc::Handle(std::stoull(v.get<std::string>(), nullptr, 16)); }

}  // namespace

TEST(TransformService, UniformPositiveScaleTolerance) {
  EXPECT_TRUE(transform::uniform_positive_scale({1, 1e-13, 0, 1, 5, 5}));
  EXPECT_FALSE(transform::uniform_positive_scale({1, 2e-12, 0, 1, 0, 0}));
  EXPECT_TRUE(transform::uniform_positive_scale({2, 0, 0, 2, 0, 0}));
  EXPECT_FALSE(transform::uniform_positive_scale({1, 0, 0, 2, 0, 0}));
  EXPECT_FALSE(transform::uniform_positive_scale({-1, 0, 0, -1, 0, 0}));
}

TEST(TransformService, OleFramesFollowOnlyMovesAndUniformScales) {
  Session s = test::session_with_drawing();
  lock_layer(s, "L");
  doc::Common c;
  c.layer = "L";
  const auto ole = *s.add_entity_in_space(std::nullopt, c, doc::Unknown{"OLE2FRAME", {}});
  const std::vector<doc::Handle> hs = {ole};
  EXPECT_TRUE(transform::apply(s, hs, {1, 0, 0, 1, 3, 0}, true));
  EXPECT_TRUE(transform::apply(s, hs, {2, 0, 0, 2, 0, 0}, true));
  // In place, the locked frame is not looked at; copying looks at it.
  EXPECT_TRUE(transform::apply(s, hs, {0, 1, -1, 0, 0, 0}, false));
  for (const geom::Affine2 m : {geom::Affine2{0, 1, -1, 0, 0, 0}, geom::Affine2{1, 0, 0, -1, 0, 0},
                                geom::Affine2{1, 0, 0, 2, 0, 0}}) {
    auto r = transform::apply(s, hs, m, true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), transform::ole_refusal());
  }
}

TEST(TransformService, LockedLayersCopiesGroupsAndHandles) {
  Session s = test::session_with_drawing();
  lock_layer(s, "L");
  const auto a = test::add(s, seg(0, 0, 1, 0));
  doc::Common c;
  c.layer = "L";
  const auto b = *s.add_entity_in_space(std::nullopt, c, seg(0, 1, 1, 1));
  auto moved = transform::apply(s, {a, b}, {1, 0, 0, 1, 5, 0}, false);
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved, std::vector<doc::Handle>{a});

  (*s.active_document_mut())->groups.push_back(doc::ObjectGroup{"G1", "two", {a, b}, false});
  (*s.active_document_mut())->groups.push_back(doc::ObjectGroup{"*A1", "", {}, true});
  auto copies = transform::apply(s, {a, b}, {1, 0, 0, 1, 0, 10}, true);
  ASSERT_TRUE(copies);
  ASSERT_EQ(copies->size(), 2u);
  EXPECT_LT((*copies)[0].value, (*copies)[1].value);
  EXPECT_EQ(test::drawing(s).handle_seed, (*copies)[1].value + 1);
  EXPECT_EQ(test::drawing(s).entity((*copies)[1])->common.layer, "L");
  const auto& groups = test::drawing(s).groups;
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[2].name, "*A2");
  EXPECT_EQ(groups[2].members, *copies);
  EXPECT_EQ(groups[2].description, "two");
  EXPECT_FALSE(groups[2].selectable);
  // One member alone gets no group.
  ASSERT_TRUE(transform::apply(s, {a}, {1, 0, 0, 1, 0, 10}, true));
  EXPECT_EQ(test::drawing(s).groups.size(), 3u);

  auto paper = *s.add_entity_in_space(std::string("Layout1"), {}, seg(0, 0, 1, 1));
  auto pc = transform::apply(s, {paper}, {1, 0, 0, 1, 1, 0}, true);
  ASSERT_TRUE(pc);
  EXPECT_EQ(test::drawing(s).space_of(pc->at(0))->layout, std::optional<std::string>("Layout1"));
}

TEST(TransformService, ScaleAlsoScalesElevationAndThickness) {
  Session s = test::session_with_drawing();
  doc::Common c;
  c.thickness = 1;
  const auto h = *s.add_entity_in_space(std::nullopt, c, doc::Circle{{1, 0, 7}, 1});
  ASSERT_TRUE(transform::apply_scale(s, {h}, {0, 0, 5}, 2, false));
  const auto e = test::drawing(s).entity(h);
  const auto& circle = std::get<doc::Circle>(e->kind);
  EXPECT_DOUBLE_EQ(circle.center.z, 9);
  EXPECT_DOUBLE_EQ(circle.center.x, 2);
  EXPECT_DOUBLE_EQ(circle.radius, 2);
  EXPECT_DOUBLE_EQ(e->common.thickness, 2);
}

TEST(TransformService, StretchPointsByKind) {
  const std::vector<StretchRegion> window = {{{{-1, -1}, {1, 1}}}};
  doc::EntityKind line = seg(1, 1, 5, 5);  // the start lies on the window's corner
  stretch_points(line, window, 2, 0);
  test::expect_line(line, {3, 1}, {5, 5});
  doc::EntityKind circle = doc::Circle{{5, 5, 0}, 5};  // first grip: the centre, outside
  stretch_points(circle, window, 2, 0);
  EXPECT_DOUBLE_EQ(std::get<doc::Circle>(circle).center.x, 5);
  circle = doc::Circle{{0, 0, 0}, 5};
  stretch_points(circle, window, 2, 0);
  EXPECT_DOUBLE_EQ(std::get<doc::Circle>(circle).center.x, 2);
  doc::Dimension dim;
  dim.defpt = {50, 50, 0};
  dim.block = "*D1";
  doc::EntityKind dk = dim;
  stretch_points(dk, window, 1, 1);
  EXPECT_FALSE(std::get<doc::Dimension>(dk).block);
  const std::vector<StretchRegion> two = {{{{0, 0}, {1, 0}, {1, 1}}}};
  EXPECT_TRUE(two[0].contains({0.9, 0.1}));
  const StretchRegion square{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  EXPECT_FALSE(square.contains({2, 2}));
  const StretchRegion too_few{{{0, 0}, {1, 1}, {0, 0}}};
  EXPECT_FALSE(too_few.contains({0.5, 0.5}));
}

TEST(TransformOps, MoveCopyRotateScaleMirror) {
  Session s = test::session_with_drawing();
  const auto l = test::add(s, seg(1, 0, 2, 0));
  s.set_selection({l});
  ASSERT_EQ(*s.run_command("move", {{"delta", {5, 0}}}), (Json{{"moved", 1}}));
  test::expect_line(kind_of(s, l), {6, 0}, {7, 0});
  ASSERT_TRUE(s.run_command("move", {{"handles", hex({l})}, {"delta", "bad"}, {"from", {1, 1}}, {"to", {4, 5}}}));
  test::expect_line(kind_of(s, l), {9, 4}, {10, 4});
  ASSERT_TRUE(s.run_command("move", {{"handles", hex({l})}, {"delta", {-8, -4}}}));

  auto copied = s.run_command("copy", {{"handles", hex({l})}, {"delta", {10, 0}}, {"count", 3}});
  ASSERT_TRUE(copied);
  ASSERT_EQ((*copied)["handles"].size(), 3u);
  test::expect_line(kind_of(s, handle_of((*copied)["handles"][2])), {31, 0}, {32, 0});
  for (const Json bad : {Json(10001), Json(0), Json(2.5), Json(nullptr), Json(-1)}) {
    auto r = s.run_command("copy", {{"handles", hex({l})}, {"delta", {1, 0}}, {"count", bad}});
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().fmt().find("`count` must be an integer from 1 to 10000"), std::string::npos);
  }

  auto rotated = s.run_command("rotate", {{"handles", hex({l})}, {"base", {0, 0}}, {"angle", 90}});
  ASSERT_TRUE(rotated);
  test::expect_line(kind_of(s, l), {0, 1}, {0, 2});
  auto no_base = s.run_command("rotate", {{"handles", hex({l})}, {"angle", 90}});
  ASSERT_FALSE(no_base);
  EXPECT_NE(no_base.error().fmt().find("`base` ([x, y]) is required"), std::string::npos);

  for (const Json f : {Json(0), Json(-1)})
    EXPECT_FALSE(s.run_command("scale", {{"handles", hex({l})}, {"base", {0, 0}}, {"factor", f}}));
  auto bad_z = s.run_command("scale", {{"handles", hex({l})}, {"base", {1, 2, "z"}}, {"factor", 2}});
  ASSERT_FALSE(bad_z);
  EXPECT_NE(bad_z.error().fmt().find("`base` Z must be a number"), std::string::npos);
  (*s.active_document_mut())->header.set("ELEVATION", 3.0);
  ASSERT_TRUE(s.run_command("scale", {{"handles", hex({l})}, {"base", {0, 0}}, {"factor", 2}}));
  EXPECT_DOUBLE_EQ(std::get<doc::Line>(kind_of(s, l)).a.z, -3);  // (0 - 3) * 2 + 3

  EXPECT_FALSE(s.run_command("mirror", {{"handles", hex({l})}, {"p1", {1, 1}}, {"p2", {1, 1}}}));
  auto mirrored = s.run_command("mirror", {{"handles", hex({l})}, {"p1", {1, 0}}, {"p2", {1, 1}}});
  ASSERT_TRUE(mirrored);
  ASSERT_EQ((*mirrored)["handles"].size(), 1u);
  test::expect_line(kind_of(s, l), {0, 2}, {0, 4});
  test::expect_line(kind_of(s, handle_of((*mirrored)["handles"][0])), {2, 2}, {2, 4});
  auto in_place = s.run_command("mirror", {{"handles", hex({l})}, {"p1", {1, 0}}, {"p2", {1, 1}}, {"erase", true}});
  ASSERT_TRUE(in_place);
  EXPECT_EQ((*in_place)["handles"], hex({l}));
}

TEST(TransformOps, Stretch) {
  Session s = test::session_with_drawing();
  const auto l = test::add(s, seg(0, 0, 10, 0));
  doc::MLine ml;
  ml.vertices = {{{9.5, 5, 0}, {}}, {{30, 5, 0}, {}}};
  const auto m = test::add(s, ml);
  auto r = s.run_command("stretch", {{"window", {{9, -1}, {11, 1}}}, {"delta", {2, 0}}});
  ASSERT_TRUE(r) << r.error().fmt();
  test::expect_line(kind_of(s, l), {0, 0}, {12, 0});
  r = s.run_command("stretch", {{"window", {{9, 4}, {10, 6}}}, {"delta", {1, 0}}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["stretched"], 1);
  EXPECT_DOUBLE_EQ(std::get<doc::MLine>(kind_of(s, m)).vertices[0].p.x, 10.5);

  auto one = s.run_command("stretch", {{"window", {{9, -1}}}, {"delta", {2, 0}}});
  ASSERT_FALSE(one);
  EXPECT_NE(one.error().fmt().find("window needs 2 corners"), std::string::npos);
  auto two = s.run_command("stretch", {{"polygon", {{0, 0}, {1, 1}}}, {"delta", {2, 0}}});
  ASSERT_FALSE(two);
  EXPECT_NE(two.error().fmt().find("`polygon` needs 3 to 10000 finite points"), std::string::npos);
  EXPECT_FALSE(s.run_command("stretch", {{"delta", {2, 0}}}));

  lock_layer(s, "L");
  doc::Common c;
  c.layer = "L";
  const auto locked = *s.add_entity_in_space(std::nullopt, c, seg(5, -5, 5, 5));
  // The fence wins over the window and moves the crossed objects whole.
  r = s.run_command("stretch", {{"fence", {{4, -10}, {4, 10}}}, {"window", {{0, 0}, {1, 1}}}, {"delta", {0, 1}}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["stretched"], 1);
  test::expect_line(kind_of(s, l), {0, 1}, {12, 1});
  test::expect_line(kind_of(s, locked), {5, -5}, {5, 5});
}

TEST(EraseOops, RestoresInDrawOrderOnce) {
  Session s = test::session_with_drawing();
  const auto p = test::add(s, seg(0, 0, 1, 0));
  const auto a = test::add(s, seg(0, 1, 1, 1));
  const auto b = test::add(s, seg(0, 2, 1, 2));
  const auto c = test::add(s, seg(0, 3, 1, 3));
  const auto q = test::add(s, seg(0, 4, 1, 4));
  const auto before = order(s);
  ASSERT_EQ(*s.run_command("erase", {{"handles", hex({b, c, a})}}), (Json{{"erased", 3}}));
  EXPECT_EQ(order(s), (std::vector<doc::Handle>{p, q}));
  EXPECT_EQ(*s.run_command("erase", {{"handles", hex({doc::Handle(0x9999)})}}), (Json{{"erased", 0}}));
  ASSERT_EQ(*s.run_command("oops", Json::object()), (Json{{"restored", 3}}));
  EXPECT_EQ(order(s), before);
  EXPECT_EQ(*s.run_command("oops", Json::object()), (Json{{"restored", 0}}));

  ASSERT_TRUE(s.run_command("erase", {{"handles", hex({p})}}));
  ASSERT_TRUE(s.run_command("oops", Json::object()));
  EXPECT_EQ(order(s), before);

  ASSERT_TRUE(s.run_command("erase", {{"handles", hex({q})}}));
  ASSERT_TRUE(s.undo_one());
  EXPECT_EQ(*s.run_command("oops", Json::object()), (Json{{"restored", 0}}));
}

TEST(EraseOops, LockedLayersDeletedLayersAndPurgedBlocks) {
  Session s = test::session_with_drawing();
  lock_layer(s, "L");
  doc::Common on_l;
  on_l.layer = "L";
  const auto locked = *s.add_entity_in_space(std::nullopt, on_l, seg(0, 0, 1, 0));
  doc::Common on_x;
  on_x.layer = "X";
  const auto gone_layer = *s.add_entity_in_space(std::nullopt, on_x, seg(0, 1, 1, 1));
  (*s.active_document_mut())->blocks.emplace("B", std::make_shared<doc::Block>(doc::Block::new_("B")));
  doc::Insert ins;
  ins.block = "B";
  const auto ref = test::add(s, ins);
  const auto keep = test::add(s, seg(0, 2, 1, 2));
  s.set_selection({locked, gone_layer, ref, keep});
  ASSERT_EQ(*s.run_command("erase", Json::object()), (Json{{"erased", 3}}));
  EXPECT_TRUE(s.current()->selection.empty());
  EXPECT_TRUE(test::drawing(s).entity(locked));
  doc::Drawing& d = **s.active_document_mut();
  std::erase_if(d.layers, [](const doc::Layer& l) { return l.name == "X"; });
  d.blocks.erase("B");
  EXPECT_EQ(*s.run_command("oops", Json::object()), (Json{{"restored", 1}}));
  EXPECT_TRUE(test::drawing(s).entity(keep));
}

TEST(DrawOrder, FrontBackAboveUnder) {
  Session s = test::session_with_drawing();
  std::vector<doc::Handle> h;
  for (int i = 0; i < 5; ++i) h.push_back(test::add(s, seg(0, i, 1, i)));
  const auto A = h[0], B = h[1], C = h[2], D = h[3], E = h[4];
  auto restore = [&] {
    auto* store = (*s.active_document_mut())->space_mut(std::nullopt);
    for (auto it = h.rbegin(); it != h.rend(); ++it) store->move_to_front(*it);
  };
  ASSERT_EQ(*s.run_command("draworder", {{"handles", hex({B, A})}, {"order", "FRONT"}}), (Json{{"moved", 2}}));
  EXPECT_EQ(order(s), (std::vector<doc::Handle>{C, D, E, A, B}));
  restore();
  ASSERT_EQ(*s.run_command("draworder.back", {{"handles", hex({D, C})}}), Json(nullptr));
  EXPECT_EQ(order(s), (std::vector<doc::Handle>{C, D, A, B, E}));
  restore();
  ASSERT_TRUE(s.run_command("draworder.above", {{"handles", hex({E, A})}, {"reference", hex({C})}}));
  EXPECT_EQ(order(s), (std::vector<doc::Handle>{B, C, A, E, D}));
  restore();
  ASSERT_TRUE(s.run_command("draworder", {{"handles", hex({E, A})}, {"order", "under"}, {"reference", hex({C})}}));
  EXPECT_EQ(order(s), (std::vector<doc::Handle>{B, A, E, C, D}));
  auto none = s.run_command("draworder.under", {{"handles", hex({A})}, {"reference", hex({A})}});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().fmt(), "no reference objects");
  for (const Json bad : {Json("top"), Json(3)}) {
    auto r = s.run_command("draworder", {{"handles", hex({A})}, {"order", bad}});
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().fmt().find("got " + bad.dump()), std::string::npos);
  }
  EXPECT_FALSE(s.run_command("draworder.above", {{"handles", hex({A})}}));
}

TEST(DrawOrder, AnnotationsAndHatches) {
  Session s = test::session_with_drawing();
  const auto leader = test::add(s, doc::Leader{});
  const auto text = test::add(s, doc::Text{});
  const auto line = test::add(s, seg(0, 0, 1, 0));
  const auto hatch = test::add(s, doc::Hatch{});
  auto r = s.run_command("texttofront", {{"objects", "leaders"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (Json{{"moved", 1}, {"message", "1 object(s) brought to front."}}));
  EXPECT_EQ(order(s), (std::vector<doc::Handle>{text, line, hatch, leader}));
  EXPECT_EQ((*s.run_command("texttofront.dimensions", Json::object()))["moved"], 0);
  r = s.run_command("hatchtoback", Json::object());
  EXPECT_EQ((*r)["message"], "1 hatch object(s) sent to back.");
  EXPECT_EQ(order(s).front(), hatch);
}

TEST(StretchCommand, WindowsFencesAndPicks) {
  Session s = test::session_with_drawing();
  const auto l = test::add(s, seg(0, 0, 10, 0));
  const auto inside = test::add(s, seg(9.5, 0.5, 9.8, 0.5));
  ASSERT_TRUE(s.submit_line("stretch"));
  EXPECT_EQ(s.history.back(), "Select objects to stretch by crossing-window or crossing-polygon...");
  // A click on empty space, then one to its left: a crossing window.
  ASSERT_TRUE(s.input_line(input::Point{{11, 1}}));
  EXPECT_EQ(s.current_prompt()->message, "Specify opposite corner");
  ASSERT_TRUE(s.input_line(input::Point{{9, -1}}));
  EXPECT_EQ(s.history.back(), "2 found, 2 total");
  ASSERT_TRUE(s.input_line(input::Text{"g"}));
  EXPECT_EQ(s.history.back(), "*Invalid selection*");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.current_prompt()->message, "Specify base point");
  ASSERT_TRUE(s.input_line(input::Point{{0, 0}}));
  EXPECT_FALSE(s.active_command->command->preview(s, 1, 1).empty());
  ASSERT_TRUE(s.input_line(input::Point{{2, 0}}));
  EXPECT_FALSE(s.active_command);
  test::expect_line(kind_of(s, l), {0, 0}, {12, 0});
  test::expect_line(kind_of(s, inside), {11.5, 0.5}, {11.8, 0.5});

  // A fence moves whole; Enter at the second point uses the base point as displacement.
  ASSERT_TRUE(s.submit_line("stretch"));
  ASSERT_TRUE(s.input_line(input::Text{"f"}));
  ASSERT_TRUE(s.input_line(input::Point{{5, -1}}));
  ASSERT_TRUE(s.input_line(input::Point{{5, 1}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.history.back(), "1 found, 1 total");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  ASSERT_TRUE(s.input_line(input::Point{{0, 3}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  test::expect_line(kind_of(s, l), {0, 3}, {12, 3});

  // Enter at the displacement prompt changes nothing.
  ASSERT_TRUE(s.submit_line("stretch"));
  ASSERT_TRUE(s.input_line(input::Handles{{l}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.current_prompt()->message, "Specify displacement");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  test::expect_line(kind_of(s, l), {0, 3}, {12, 3});
}

TEST(DrawOrder, Command) {
  Session s = test::session_with_drawing();
  const auto a = test::add(s, seg(0, 0, 1, 0));
  const auto b = test::add(s, seg(0, 1, 1, 1));
  const auto c = test::add(s, seg(0, 2, 1, 2));
  ASSERT_TRUE(s.submit_line("dr"));
  ASSERT_TRUE(s.input_line(input::Handles{{c}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.current_prompt()->message, "Enter object ordering option");
  ASSERT_TRUE(s.input_line(input::Text{"x"}));
  EXPECT_EQ(s.history.back(), "Invalid option keyword.");
  ASSERT_TRUE(s.input_line(input::Text{"u"}));
  EXPECT_EQ(s.current_prompt()->message, "Select reference objects");
  ASSERT_TRUE(s.input_line(input::Handles{{b}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(order(s), (std::vector<doc::Handle>{a, c, b}));
  s.set_selection({a});
  ASSERT_TRUE(s.submit_line("dr"));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(order(s), (std::vector<doc::Handle>{a, c, b}));
  s.set_selection({b});
  ASSERT_TRUE(s.submit_line("dr"));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(order(s), (std::vector<doc::Handle>{b, a, c}));
}

TEST(EraseOops, TypedEraseCanBeUndoneByOops) {
  Session s = test::session_with_drawing();
  const auto a = test::add(s, seg(0, 0, 1, 0));
  const auto b = test::add(s, seg(0, 1, 1, 1));
  s.set_selection({a});
  ASSERT_TRUE(s.submit_line("erase"));
  EXPECT_FALSE(test::drawing(s).entity(a));
  ASSERT_TRUE(s.submit_line("oops"));
  EXPECT_EQ(order(s), (std::vector<doc::Handle>{a, b}));
}
