#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/modify/join.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {
Json handles(std::initializer_list<doc::Handle> hs) {
  Json a = Json::array();
  for (const auto h : hs) a.push_back(h.to_hex());
  return Json{{"handles", a}};
}
}  // namespace

TEST(Join, ChainsLinesArcsAndPolylinesEndToEnd) {
  Session s = test::session_with_drawing();
  const auto a = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  const auto b = test::add(s, doc::Line{{10, 10, 0}, {10, 0, 0}});  // reversed: its end meets
  const auto c = test::add(s, doc::Arc{{5, 10, 0}, 5, 0, 3.141592653589793});
  auto r = s.run_command("join", handles({a, b, c}));
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["message"], "3 objects joined into 1 polyline");
  const auto& pl = std::get<doc::LwPolyline>(test::drawing(s).entity(a)->kind);
  ASSERT_EQ(pl.vertices.size(), 4u);
  EXPECT_EQ(pl.vertices[2].p, (geom::Vec2{10, 10}));
  EXPECT_NEAR(pl.vertices[2].bulge, 1.0, 1e-12);  // half circle, counter-clockwise
  EXPECT_NEAR(pl.vertices[3].p.x, 0, 1e-9);
  EXPECT_FALSE(test::drawing(s).entity(b));
  EXPECT_FALSE(test::drawing(s).entity(c));
  EXPECT_EQ(s.current()->undo.back().label, "Join");

  // Closing the last gap closes the polyline.
  const auto d = test::add(s, doc::Line{{0, 10, 0}, {0, 0, 0}});
  ASSERT_TRUE(s.run_command("join", handles({a, d})));
  EXPECT_TRUE(std::get<doc::LwPolyline>(test::drawing(s).entity(a)->kind).closed);

  const auto far = test::add(s, doc::Line{{50, 50, 0}, {60, 50, 0}});
  const auto other = test::add(s, doc::Line{{70, 50, 0}, {80, 50, 0}});
  const auto circle = test::add(s, doc::Circle{{0, 0, 0}, 1});
  const auto arc = test::add(s, doc::Arc{{0, 0, 0}, 2, 0, 1});
  struct Case {
    Json args;
    const char* error;
  };
  const Case cases[] = {
      {handles({far, other}), "Objects are not connected end to end."},
      {handles({far}), "Select at least two objects to join."},
      {handles({far, circle}), "Only lines, arcs and open polylines join into a polyline."},
      {Json{{"handles", {far.to_hex(), other.to_hex()}}, {"close", true}}, "Close works on a single arc or elliptical arc."},
  };
  for (const auto& k : cases) {
    const auto before = s.current()->drawing;
    auto bad = s.run_command("join", k.args);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().fmt(), k.error);
    EXPECT_EQ(s.current()->drawing, before);
  }
  ASSERT_TRUE(s.run_command("join", Json{{"handle", arc.to_hex()}, {"close", true}}));
  EXPECT_EQ(std::get<doc::Circle>(test::drawing(s).entity(arc)->kind).radius, 2);
}

TEST(JoinCommand, SelectsThenJoins) {
  Session s = test::session_with_drawing();
  const auto a = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  const auto b = test::add(s, doc::Line{{10, 0, 0}, {10, 5, 0}});
  ASSERT_TRUE(s.submit_line("j"));
  ASSERT_TRUE(s.input_line(input::Handles{{a, b}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.history.back(), "2 objects joined into 1 polyline");
  EXPECT_TRUE(std::holds_alternative<doc::LwPolyline>(test::drawing(s).entity(a)->kind));
}
