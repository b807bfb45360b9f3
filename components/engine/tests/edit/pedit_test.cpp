#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/cow.hpp"
#include "engine/cmd/pedit/pedit.hpp"
#include "engine/session.hpp"
#include "../test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;
using geom::PolyVertex;
using test::error_of;
using test::run;

namespace {

doc::LwPolyline poly(std::vector<geom::Vec2> pts, bool closed = false) {
  doc::LwPolyline pl;
  for (auto p : pts) pl.vertices.push_back(PolyVertex{p});
  pl.closed = closed;
  return pl;
}

const doc::LwPolyline& pl_of(const Session& s, doc::Handle h) {
  return std::get<doc::LwPolyline>(test::drawing(s).entity(h)->kind);
}

std::vector<geom::Vec2> points_of(const doc::LwPolyline& pl) {
  std::vector<geom::Vec2> out;
  for (const auto& v : pl.vertices) out.push_back(v.p);
  return out;
}

Json with(doc::Handle h, Json args) {
  args["handle"] = h.to_hex();
  return args;
}

}  // namespace

TEST(PeditOperation, OptionsChangeTheGeometryOnly) {
  Session s = test::session_with_drawing();
  const doc::Handle h = test::add(s, poly({{0, 0}, {4, 0}, {4, 4}}));
  run(s, "pedit", with(h, {{"option", "C"}}).dump().c_str());
  EXPECT_TRUE(pl_of(s, h).closed);
  run(s, "pedit", with(h, {{"option", "open"}}).dump().c_str());
  EXPECT_FALSE(pl_of(s, h).closed);
  run(s, "pedit", with(h, {{"option", "fit"}}).dump().c_str());
  EXPECT_EQ(pl_of(s, h).vertices.size(), 5u);
  EXPECT_NE(pl_of(s, h).vertices[0].bulge, 0.0);
  run(s, "pedit", with(h, {{"option", "d"}}).dump().c_str());
  EXPECT_EQ(pl_of(s, h).vertices[0].bulge, 0.0);

  const doc::Handle sp = test::add(s, poly({{0, 0}, {4, 0}, {4, 4}}));
  for (auto [segs, want] : {std::pair{8, 17u}, std::pair{0, 3u}, std::pair{100, 129u}}) {
    doc::make_mut(s.current()->drawing).header.set("SPLINESEGS", std::int64_t{segs});
    doc::make_mut(s.current()->drawing).modify_entity(sp, [](doc::Entity& e) { e.kind = poly({{0, 0}, {4, 0}, {4, 4}}); });
    run(s, "pedit", with(sp, {{"option", "spline"}}).dump().c_str());
    const auto& v = pl_of(s, sp).vertices;
    EXPECT_EQ(v.size(), want) << segs;
    EXPECT_EQ(v.front().p, (geom::Vec2{0, 0}));
    EXPECT_NEAR(v.back().p.x, 4, 1e-12);
    EXPECT_NEAR(v.back().p.y, 4, 1e-12);
  }

  const doc::Handle closed = test::add(s, poly({{0, 0}, {4, 0}, {4, 4}}, true));
  run(s, "pedit", with(closed, {{"option", "fit"}}).dump().c_str());
  EXPECT_EQ(pl_of(s, closed).vertices.size(), 6u);

  // Reverse twice gives the first vertices back.
  doc::LwPolyline bulged = poly({{0, 0}, {4, 0}, {4, 4}}, true);
  bulged.vertices[0].bulge = 0.5;
  bulged.vertices[1].start_width = 1;
  EXPECT_EQ(pedit::reversed(pedit::reversed(bulged)), bulged);
  EXPECT_EQ(pedit::reversed(bulged).vertices[1].bulge, -0.5);
}

TEST(PeditOperation, LinesBecomePolylinesAndJoin) {
  Session s = test::session_with_drawing();
  doc::Common walls;
  walls.layer = "Walls";
  const doc::Handle line = *s.add_entity_in_space(std::nullopt, walls, doc::Line{{0, 0, 0}, {10, 0, 0}});
  EXPECT_EQ(error_of(s, "pedit", with(line, {{"option", "w"}, {"width", 2}, {"convert", false}}).dump().c_str()),
            "Object selected is not a polyline.");
  EXPECT_TRUE(std::holds_alternative<doc::Line>(test::drawing(s).entity(line)->kind));

  const doc::Handle up = test::add(s, doc::Line{{10, 0, 0}, {10, 10, 0}});
  // Drawn back to front: it is reversed to fit; the end is half a millionth off.
  const doc::Handle back = test::add(s, doc::Line{{0, 0.0000005, 0}, {10, 10, 0}});
  const Json r = run(s, "pedit", with(line, {{"option", "join"}, {"handles2", {up.to_hex(), back.to_hex()}}}).dump().c_str());
  EXPECT_EQ(r["joined"], 2);
  const auto& pl = pl_of(s, line);
  EXPECT_TRUE(pl.closed);
  EXPECT_EQ(points_of(pl), (std::vector<geom::Vec2>{{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_EQ(test::drawing(s).entity(line)->common.layer, "Walls");
  EXPECT_FALSE(test::drawing(s).entity(up));
  EXPECT_FALSE(test::drawing(s).entity(back));

  const doc::Handle lone = test::add(s, doc::Line{{50, 0, 0}, {60, 0, 0}});
  EXPECT_EQ(run(s, "pedit", with(lone, {{"option", "join"}}).dump().c_str())["joined"], 0);
  EXPECT_TRUE(std::holds_alternative<doc::LwPolyline>(test::drawing(s).entity(lone)->kind));
  run(s, "pedit", with(lone, {{"option", "width"}, {"width", 2}}).dump().c_str());
  EXPECT_EQ(pl_of(s, lone).const_width, 2);
}

TEST(PeditOperation, VertexActionsAndRefusals) {
  Session s = test::session_with_drawing();
  const doc::Handle h = test::add(s, poly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  const Json broken = run(s, "pedit", with(h, {{"option", "vertex"}, {"action", "break"}, {"index", 0}, {"index2", 2}}).dump().c_str());
  EXPECT_EQ(broken["handles"], Json::array({h.to_hex()}));
  EXPECT_EQ(points_of(pl_of(s, h)), (std::vector<geom::Vec2>{{2, 0}, {3, 0}, {4, 0}}));
  run(s, "pedit", with(h, {{"option", "e"}, {"action", "insert"}, {"index", 0}, {"to", {2.5, 1}}}).dump().c_str());
  run(s, "pedit", with(h, {{"option", "e"}, {"index", 3}, {"to", {4, 2}}}).dump().c_str());
  EXPECT_EQ(points_of(pl_of(s, h)), (std::vector<geom::Vec2>{{2, 0}, {2.5, 1}, {3, 0}, {4, 2}}));
  run(s, "pedit", with(h, {{"option", "e"}, {"action", "straighten"}, {"index", 3}, {"index2", 0}}).dump().c_str());
  EXPECT_EQ(points_of(pl_of(s, h)), (std::vector<geom::Vec2>{{2, 0}, {4, 2}}));

  const doc::Handle circle = test::add(s, doc::Circle{{0, 0, 0}, 1});
  struct Case {
    Json args;
    const char* error;
  };
  const std::vector<Case> cases = {
      {with(h, {{"option", "e"}, {"action", "break"}, {"index", 0}, {"index2", 0}}), "Cannot break a polyline at its end vertex."},
      {with(h, {{"option", "e"}, {"action", "Move"}, {"index", 0}, {"to", {0, 0}}}),
       "invalid parameters for `pedit`: action must be move, insert, straighten, break, width or regen"},
      {with(h, {{"option", "e"}, {"index", 9}, {"to", {0, 0}}}), "invalid parameters for `pedit`: vertex index out of range"},
      {with(h, {{"option", "e"}, {"to", {0, 0}}}), "invalid parameters for `pedit`: `index` is required"},
      {with(h, {{"option", "w"}, {"width", -1}}), "invalid parameters for `pedit`: width must be non-negative"},
      {with(h, {{"option", "x"}}), "invalid parameters for `pedit`: unknown option"},
      {with(h, {}), "invalid parameters for `pedit`: `option` is required"},
      {with(circle, {{"option", "c"}}), "Object selected is not a polyline."},
      {{{"handles", Json::array()}, {"option", "c"}}, "invalid parameters for `pedit`: `handle` is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(error_of(s, "pedit", c.args.dump().c_str()), c.error);
  }
}

TEST(PeditCommand, ConvertOptionsAndItsOwnUndo) {
  Session s = test::session_with_drawing();
  const doc::Handle line = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  const doc::Handle other = test::add(s, doc::Line{{10, 0, 0}, {10, 5, 0}});
  ASSERT_TRUE(s.submit_line("pedit"));
  EXPECT_EQ(s.prompt_text(), "PEDIT Select polyline or [Multiple]:");
  ASSERT_TRUE(s.input_line(input::Point{{5, 0}}));
  EXPECT_EQ(s.prompt_text(), "PEDIT Object selected is not a polyline. Do you want to turn it into one? [Yes/No] <Y>:");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  ASSERT_TRUE(std::holds_alternative<doc::LwPolyline>(test::drawing(s).entity(line)->kind));
  ASSERT_TRUE(s.submit_typed_line("w"));
  ASSERT_TRUE(s.submit_typed_line("2"));
  EXPECT_EQ(pl_of(s, line).const_width, 2);
  ASSERT_TRUE(s.submit_typed_line("u"));
  EXPECT_EQ(pl_of(s, line).const_width, 0);
  ASSERT_TRUE(s.submit_typed_line("j"));
  ASSERT_TRUE(s.input_line(input::Handles{{other}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.history.back(), "1 segments added to polyline");
  EXPECT_EQ(pl_of(s, line).vertices.size(), 3u);
  ASSERT_TRUE(s.submit_typed_line("e"));
  ASSERT_TRUE(s.submit_typed_line("x"));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.current()->undo.back().label, "Polyline");
}
