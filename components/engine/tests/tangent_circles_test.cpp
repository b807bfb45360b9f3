// Circles tangent to objects: the two operations, their refusals and the interactive command.
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/tangent_circles.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

doc::Line line(double x0, double y0, double x1, double y1) { return doc::Line{{x0, y0, 0}, {x1, y1, 0}}; }
doc::Circle circle(double x, double y, double r) { return doc::Circle{{x, y, 0}, r}; }

// The circle added last to model space.
std::optional<doc::Circle> last_circle(const Session& s) {
  std::optional<doc::Circle> out;
  for (const auto& e : test::drawing(s).model)
    if (const auto* c = doc::kind_as<doc::Circle>(*e)) out = *c;
  return out;
}

}  // namespace

TEST(TangentCircles, OperationsDrawTheCircleNearestThePicks) {
  struct Case {
    const char* what;
    std::vector<doc::EntityKind> objects;
    const char* args;  // {h1} ... filled by handle order "%1" "%2" "%3"
    std::optional<std::array<double, 3>> want;  // center and radius; none: "Circle does not exist."
  };
  const Case cases[] = {
      {"ttr two crossing lines", {line(-10, 0, 10, 0), line(0, -10, 0, 10)},
       R"({"op": "circle.ttr", "h1": "%1", "p1": [5,0], "h2": "%2", "p2": [0,5], "radius": 1})", {{1, 1, 1}}},
      {"ttr parallel lines", {line(-10, 0, 10, 0), line(-10, 4, 10, 4)},
       R"({"op": "circle.ttr", "h1": "%1", "p1": [0,0], "h2": "%2", "p2": [0,4], "radius": 2})", std::nullopt},
      {"ttr two circles outside", {circle(0, 0, 1), circle(4, 0, 1)},
       R"({"op": "circle.ttr", "h1": "%1", "p1": [1,0], "h2": "%2", "p2": [3,0], "radius": 1})", {{2, 0, 1}}},
      {"ttr inside a circle, above the line", {circle(0, 0, 2), line(-5, 0, 5, 0)},
       R"({"op": "circle.ttr", "h1": "%1", "p1": [0,2], "h2": "%2", "p2": [0,0], "radius": 1})", {{0, 1, 1}}},
      {"ttr inside a circle, below the line", {circle(0, 0, 2), line(-5, 0, 5, 0)},
       R"({"op": "circle.ttr", "h1": "%1", "p1": [0,-2], "h2": "%2", "p2": [0,0], "radius": 1})", {{0, -1, 1}}},
      {"ttr zero radius", {line(-10, 0, 10, 0), line(0, -10, 0, 10)},
       R"({"op": "circle.ttr", "h1": "%1", "p1": [5,0], "h2": "%2", "p2": [0,5], "radius": 0})", std::nullopt},
      // The second segment of the polyline is the vertical side x = 4.
      {"ttr polyline segment", {doc::LwPolyline{{{{0, 0}, 0, 0, 0}, {{4, 0}, 0, 0, 0}, {{4, 4}, 0, 0, 0}}}, line(0, 4, 9, 4)},
       R"({"op": "circle.ttr", "h1": "%1", "p1": [4,2], "h2": "%2", "p2": [2,4], "radius": 1})", {{3, 3, 1}}},
      {"ttt triangle", {line(0, 0, 4, 0), line(4, 0, 0, 3), line(0, 3, 0, 0)},
       R"({"op": "circle.ttt", "h1": "%1", "p1": [2,0], "h2": "%2", "p2": [2,1.5], "h3": "%3", "p3": [0,1.5]})",
       {{1, 1, 1}}},
      {"ttt concurrent lines", {line(-1, 0, 1, 0), line(0, -1, 0, 1), line(-1, -1, 1, 1)},
       R"({"op": "circle.ttt", "h1": "%1", "p1": [1,0], "h2": "%2", "p2": [0,1], "h3": "%3", "p3": [1,1]})",
       std::nullopt},
  };
  for (const Case& c : cases) {
    Session s = test::session_with_drawing();
    std::string text = c.args;
    for (std::size_t i = 0; i < c.objects.size(); ++i) {
      const std::string hex = test::add(s, c.objects[i]).to_hex();
      text.replace(text.find(fmt::format("%{}", i + 1)), 2, hex);
    }
    Json args = Json::parse(text);
    const std::string op = args["op"];
    args.erase("op");
    const std::size_t before = test::drawing(s).model.size();
    auto r = s.run_command(op, args);
    if (!c.want) {
      ASSERT_FALSE(r) << c.what;
      EXPECT_EQ(r.error().fmt(), "Circle does not exist.") << c.what;
      EXPECT_EQ(test::drawing(s).model.size(), before) << c.what;
      continue;
    }
    ASSERT_TRUE(r) << c.what << ": " << r.error().fmt();
    auto got = last_circle(s);
    ASSERT_TRUE(got) << c.what;
    EXPECT_NEAR(got->center.x, (*c.want)[0], 1e-7) << c.what;
    EXPECT_NEAR(got->center.y, (*c.want)[1], 1e-7) << c.what;
    EXPECT_NEAR(got->radius, (*c.want)[2], 1e-7) << c.what;
    EXPECT_EQ(s.current()->undo.size(), 1u) << c.what;
  }
}

TEST(TangentCircles, ArgumentsHandlesAndTheRememberedRadius) {
  Session s = test::session_with_drawing();
  const doc::Handle a = test::add(s, line(-10, 0, 10, 0));
  const doc::Handle b = test::add(s, line(0, -10, 0, 10));
  const doc::Handle text = test::add(s, doc::Point{{3, 3, 0}, 0});
  // A handle as hexadecimal text or as its integer value.
  auto r = s.run_command("circle.ttr", Json{{"h1", a.value}, {"p1", {5, 0}}, {"h2", b.to_hex()}, {"p2", {0, 5}},
                                            {"radius", 1.5}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_DOUBLE_EQ(test::drawing(s).header.real_or("CIRCLERAD", 0), 1.5);
  r = s.run_command("circle.ttt", Json{{"h1", a.to_hex()}, {"p1", {5, 0}}, {"h2", b.to_hex()}, {"p2", {0, 5}},
                                       {"h3", text.to_hex()}, {"p3", {3, 3}}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().fmt(), "Select a line, circle, arc or polyline segment.");
  EXPECT_DOUBLE_EQ(test::drawing(s).header.real_or("CIRCLERAD", 0), 1.5);

  struct Bad {
    Json args;
    const char* error;
  };
  const Bad bad[] = {
      {Json{{"h1", 42.5}}, "`h1` is required"},
      {Json{{"h1", -1}}, "`h1` is required"},
      {Json{{"h1", a.to_hex()}}, "`p1` ([x, y]) is required"},
      {Json{{"h1", a.to_hex()}, {"p1", {0, 0}}}, "`h2` is required"},
      {Json{{"h1", a.to_hex()}, {"p1", {0, 0}}, {"h2", b.to_hex()}, {"p2", {0, 0}}}, "`radius` (number) is required"},
  };
  for (const Bad& c : bad) {
    auto e = s.run_command("circle.ttr", c.args);
    ASSERT_FALSE(e) << c.args.dump();
    EXPECT_EQ(e.error().fmt(), std::string("invalid parameters for `circle.ttr`: ") + c.error) << c.args.dump();
  }
  auto lines = cmd::tangent::line_endpoints_by_handle(s, a);
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->second, (geom::Vec2{10, 0}));
  EXPECT_EQ(cmd::tangent::line_endpoints_by_handle(s, text).error().fmt(), "Select a line.");
}

TEST(TangentCircles, CommandPicksObjectsThenAsksForTheRadius) {
  Session s = test::session_with_drawing();
  test::add(s, line(-10, 0, 10, 0));
  test::add(s, line(0, -10, 0, 10));
  test::add(s, line(-10, 4, 10, 4));
  ASSERT_TRUE(s.run_script("circle t"));
  ASSERT_TRUE(s.active_command);
  EXPECT_EQ(s.current_prompt()->message, "Specify point on object for first tangent of circle");
  ASSERT_TRUE(s.input_line(input::Point{{7, 7}}));
  EXPECT_EQ(s.history.back(), "*Invalid selection*");
  ASSERT_TRUE(s.input_line(input::Text{"abc"}));
  EXPECT_EQ(s.history.back(), "Select an object.");
  ASSERT_TRUE(s.input_line(input::Point{{5, 0}}));
  ASSERT_TRUE(s.input_line(input::Point{{0, 5}}));
  EXPECT_EQ(s.current_prompt()->message, "Specify radius of circle");
  ASSERT_TRUE(s.input_line(input::Text{"0"}));
  EXPECT_EQ(s.history.back(), "Value must be positive and nonzero.");
  ASSERT_TRUE(s.input_line(input::Text{"1"}));
  EXPECT_FALSE(s.active_command);
  auto c = last_circle(s);
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->center.x, 1, 1e-9);
  EXPECT_NEAR(c->center.y, 1, 1e-9);
  EXPECT_DOUBLE_EQ(test::drawing(s).header.real_or("CIRCLERAD", 0), 1.0);
  ASSERT_EQ(s.current()->undo.size(), 1u);

  // Parallel lines: the message is printed and the command ends without drawing.
  ASSERT_TRUE(s.run_script("circle.ttr 5,0 5,4 2"));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.history.back(), "Circle does not exist.");
  EXPECT_EQ(test::drawing(s).model.size(), 4u);

  // Three lines through one point admit no circle: the picks start over.
  Session t = test::session_with_drawing();
  test::add(t, line(-1, 0, 1, 0));
  test::add(t, line(0, -1, 0, 1));
  test::add(t, line(-1, -1, 1, 1));
  ASSERT_TRUE(t.run_script("circle.ttt 0.9,0 0,0.9 0.9,0.9"));
  ASSERT_TRUE(t.active_command);
  EXPECT_EQ(t.history.back(), "Circle does not exist.");
  EXPECT_EQ(t.current_prompt()->message, "Specify first point on circle: _tan to");
  EXPECT_EQ(test::drawing(t).model.size(), 3u);
}
