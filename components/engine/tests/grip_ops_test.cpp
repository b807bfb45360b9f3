#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/bindings.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

doc::Handle add_line(Session& s, double x0, double y0, double x1, double y1) {
  auto h = s.add_entity_in_space(std::nullopt, {}, doc::Line{{x0, y0, 0}, {x1, y1, 0}});
  EXPECT_TRUE(h);
  return *h;
}

const doc::Line& line_of(const Session& s, doc::Handle h) {
  return std::get<doc::Line>(test::drawing(s).model.get(h)->kind);
}

}  // namespace

TEST(GripOps, MoveStretchRotateScaleMirror) {
  Session s = test::session_with_drawing();
  const auto a = add_line(s, 0, 0, 10, 10);
  add_line(s, 10, 10, 20, 0);
  s.set_selection({a});
  // Without `mode` the grip is stretched; with "MOVE" the line moves by the grip's displacement.
  ASSERT_TRUE(s.run_command("grip.move", Json::parse(R"({"index": 0, "to": [5, 0]})")));
  EXPECT_EQ(line_of(s, a).a, (doc::Vec3{5, 0, 0}));
  EXPECT_EQ(line_of(s, a).b, (doc::Vec3{10, 10, 0}));
  ASSERT_TRUE(s.run_command("grip.move", Json::parse(R"({"mode": "MOVE", "index": 0, "to": [6, 0]})")));
  EXPECT_EQ(line_of(s, a).a, (doc::Vec3{6, 0, 0}));
  EXPECT_EQ(line_of(s, a).b, (doc::Vec3{11, 10, 0}));
  EXPECT_EQ(s.current()->undo.back().label, "Grip Stretch");

  // The shared end of two selected lines: both move, the named one first in the reply.
  const auto c = add_line(s, 0, 0, 5, 5);
  const auto d = add_line(s, 5, 5, 9, 0);
  s.set_selection({c, d});
  const auto r = s.run_command("grip.stretch", Json::parse(R"({"index": 2, "to": [6, 6]})"));
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ(*r, (Json{{"handle", c.to_hex()}, {"handles", {c.to_hex(), d.to_hex()}}}));
  EXPECT_EQ(line_of(s, d).a, (doc::Vec3{6, 6, 0}));
  // Several hot grips by displacement, as copies.
  const auto copies = s.run_command(
      "grip.stretch",
      Json::parse(fmt::format(R"({{"grips": [["{}", 0]], "delta": [1, 0], "handles": [], "copy": true}})", c.to_hex())));
  ASSERT_TRUE(copies) << copies.error().fmt();
  ASSERT_EQ((*copies)["handles"].size(), 1u);
  EXPECT_EQ(line_of(s, c).a, (doc::Vec3{0, 0, 0}));

  const auto rot = s.run_command(
      "grip.rotate", Json::parse(fmt::format(R"({{"handles": ["{}"], "base": [6, 0], "angle": 90}})", a.to_hex())));
  ASSERT_TRUE(rot);
  EXPECT_EQ((*rot)["handles"], Json::array({a.to_hex()}));
  EXPECT_NEAR(line_of(s, a).b.x, 6 - 10, 1e-9);

  struct Err {
    const char* op;
    const char* args;
    const char* text;
  };
  const Err errs[] = {
      {"grip.scale", R"({"base": [0, 0], "factor": 0})",
       "invalid parameters for `grip.scale`: factor must be positive"},
      {"grip.scale", R"({"base": [0, 0], "factor": "2"})", "invalid parameters for `grip.scale`: `to` ([x, y]) is required"},
      {"grip.mirror", R"({"base": [1, 1], "to": [1, 1]})",
       "invalid parameters for `grip.mirror`: the mirror line needs two distinct points"},
      {"grip.stretch", R"({"grips": []})", "invalid parameters for `grip.stretch`: `grips` is empty"},
      {"grip.stretch", R"({"grips": [[1]]})", "invalid parameters for `grip.stretch`: `grips`: [1] is not a [handle, index] pair"},
      {"grip.stretch", R"({"grips": 3})",
       "invalid parameters for `grip.stretch`: `grips` must be an array of [handle, index] pairs"},
      {"grip.option", R"({"handle": "1", "index": 0, "option": "bend"})",
       "invalid parameters for `grip.option`: `option` must be addVertex, removeVertex, toArc, toLine, lengthen or radius"},
      {"grip", R"({})",
       "invalid parameters for `grip`: GRIP is interactive; use grip.stretch, grip.move, grip.rotate, grip.scale or grip.mirror"},
  };
  for (const auto& e : errs) {
    const auto res = s.run_command(e.op, Json::parse(e.args));
    ASSERT_FALSE(res) << e.op << " " << e.args;
    EXPECT_EQ(res.error().fmt(), e.text);
  }
}

TEST(GripOps, OptionsAndLocks) {
  Session s = test::session_with_drawing();
  const auto a = add_line(s, 0, 0, 10, 0);
  const auto res = s.run_command(
      "grip.option", Json::parse(fmt::format(R"({{"handle": "{}", "index": 2, "option": "lengthen", "value": -1}})", a.to_hex())));
  ASSERT_TRUE(res) << res.error().fmt();
  EXPECT_EQ((*res)["handle"], a.to_hex());
  EXPECT_EQ(line_of(s, a).b, (doc::Vec3{9, 0, 0}));
  (*s.active_document_mut())->layers[0].locked = true;
  const auto locked = s.run_command(
      "grip.stretch", Json::parse(fmt::format(R"({{"handle": "{}", "index": 0, "to": [1, 1]}})", a.to_hex())));
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error().fmt(), "The object is on a locked layer.");
  EXPECT_EQ(line_of(s, a).a, (doc::Vec3{0, 0, 0}));
}

TEST(GripOps, JsonPoint) {
  EXPECT_EQ(cmd::json_point({1, INFINITY}).dump(), "[1.0,null]");
  EXPECT_EQ(cmd::json_point({-2.5, 3}).dump(), "[-2.5,3.0]");
}

// Stretching a dimension's definition point places its text again by its style (with the
// dimension's own overrides and DIMSCALE); other grips leave the text where it was.
TEST(GripOps, StretchedDimensionTextFollowsItsLine) {
  struct Case {
    const char* name;
    std::size_t grip;
    doc::Vec2 to;
    bool user_text;
    doc::Vec3 want;
  };
  const doc::Vec3 start_text{5, 5.5, 0};
  const Case cases[] = {
      {"definition point moved", 2, {0, 8}, false, {5, 8 + 0.18 * 2, 0}},
      {"text the user placed stays", 2, {0, 8}, true, start_text},
      {"first point moved", 0, {1, 0}, false, start_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s = test::session_with_drawing();
    (*s.active_document_mut())->header.set("DIMSCALE", 2.0);
    doc::Dimension d;
    d.kind.type = doc::DimKind::Type::Linear;
    d.p13 = {0, 0, 0};
    d.p14 = {10, 0, 0};
    d.defpt = {0, 5, 0};
    d.text_mid = start_text;
    d.user_text_pos = c.user_text;
    d.overrides["textAbove"] = 1;
    d.overrides["scale"] = 0.0;  // the drawing's DIMSCALE applies
    const doc::Handle h = test::add(s, d);
    const auto r = s.run_command(
        "grip.stretch",
        Json::parse(fmt::format(R"({{"handles": ["{}"], "index": {}, "to": [{}, {}]}})", h.to_hex(), c.grip, c.to.x,
                                c.to.y)));
    ASSERT_TRUE(r) << r.error().fmt();
    const auto& got = std::get<doc::Dimension>(test::drawing(s).model.get(h)->kind);
    EXPECT_NEAR(got.text_mid.x, c.want.x, 1e-12);
    EXPECT_NEAR(got.text_mid.y, c.want.y, 1e-12);
  }
}
