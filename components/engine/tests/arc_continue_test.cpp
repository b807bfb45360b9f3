// Arcs continued from the last line, arc or polyline: the operation, the command and their refusals.
#include <gtest/gtest.h>

#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

constexpr double kPi = std::numbers::pi;

// The arc added last to model space.
doc::Arc last_arc(const Session& s) {
  doc::Arc out;
  for (const auto& e : test::drawing(s).model)
    if (const auto* a = doc::kind_as<doc::Arc>(*e)) out = *a;
  return out;
}

void expect_arc(const doc::Arc& a, std::array<double, 5> want, const std::string& what) {
  EXPECT_NEAR(a.center.x, want[0], 1e-9) << what;
  EXPECT_NEAR(a.center.y, want[1], 1e-9) << what;
  EXPECT_NEAR(a.radius, want[2], 1e-9) << what;
  EXPECT_NEAR(a.start, want[3], 1e-9) << what;
  EXPECT_NEAR(a.end, want[4], 1e-9) << what;
}

}  // namespace

TEST(ArcContinue, LeavesTheLastCurveAlongItsTangent) {
  struct Case {
    const char* what;
    doc::EntityKind from;
    std::optional<geom::Vec2> last_point;
    geom::Vec2 end;
    std::array<double, 5> want;
  };
  const Case cases[] = {
      {"line", doc::Line{{0, 0, 0}, {1, 0, 0}}, {}, {2, 1}, {1, 1, 1, 3 * kPi / 2, 0}},
      {"arc from its end", doc::Arc{{0, 0, 0}, 1, 0, kPi / 2}, {}, {-1, 0}, {0, 0, 1, kPi / 2, kPi}},
      // The last point on the arc's start leaves it backwards, clockwise around the same centre.
      {"arc from its start", doc::Arc{{0, 0, 0}, 1, 0, kPi / 2}, geom::Vec2{1, 0}, {0, -1}, {0, 0, 1, 3 * kPi / 2, 0}},
      {"polyline ending in an arc",
       doc::LwPolyline{{{{0, 0}, 0, 0, 0}, {{2, 0}, 1, 0, 0}, {{4, 0}, 0, 0, 0}}},
       {},
       {2, 0},
       {3, 0, 1, 0, kPi}},
  };
  for (const Case& c : cases) {
    Session s = test::session_with_drawing();
    test::add(s, c.from);
    if (c.last_point) s.last_point = *c.last_point;
    auto r = s.run_command("arc.continue", Json{{"end", {c.end.x, c.end.y}}});
    ASSERT_TRUE(r) << c.what << ": " << r.error().fmt();
    expect_arc(last_arc(s), c.want, c.what);
    EXPECT_EQ(s.last_point, c.end) << c.what;
    EXPECT_EQ(s.current()->undo.size(), 1u) << c.what;
  }
}

TEST(ArcContinue, GivenStartAndDirectionAndRefusals) {
  Session s = test::session_with_drawing();
  auto r = s.run_command("arc.continue", Json::parse(R"({"end": [1,1], "start": [0,0], "direction": 0})"));
  ASSERT_TRUE(r) << r.error().fmt();
  expect_arc(last_arc(s), {0, 1, 1, 3 * kPi / 2, 0}, "given start");

  struct Case {
    const char* args;
    const char* error;
  };
  const Case cases[] = {
      {R"({"end": [1,1]})", "no line or arc to continue from"},
      {R"({"end": [2,0], "start": [0,0], "direction": [1,0]})", "end point is on the tangent line"},
      {R"({"start": [0,0]})", "`end` ([x, y]) is required"},
  };
  for (const Case& c : cases) {
    Session e = test::session_with_drawing();
    auto bad = e.run_command("arc.continue", Json::parse(c.args));
    ASSERT_FALSE(bad) << c.args;
    EXPECT_EQ(bad.error().fmt(), std::string("invalid parameters for `arc.continue`: ") + c.error) << c.args;
    EXPECT_TRUE(test::drawing(e).model.empty()) << c.args;
  }
}

TEST(ArcContinue, CommandAsksForTheEndAndRefusesWithoutACurve) {
  Session s = test::session_with_drawing();
  const std::size_t before = s.history.size();
  ASSERT_TRUE(s.run_script("arc.continue"));
  EXPECT_FALSE(s.active_command);
  const auto said = test::printed_since(s, before);
  EXPECT_NE(std::find(said.begin(), said.end(), "No line or arc to continue."), said.end());

  test::add(s, doc::Line{{0, 0, 0}, {1, 0, 0}});
  ASSERT_TRUE(s.run_script("arc.continue"));
  ASSERT_TRUE(s.active_command);
  EXPECT_EQ(s.current_prompt()->message, "Specify end point of arc (hold Ctrl to switch direction)");
  // On the tangent line: the message, and the prompt again.
  ASSERT_TRUE(s.input_line(input::Point{{3, 0}}));
  EXPECT_EQ(s.history.back(), "Invalid end point.");
  ASSERT_TRUE(s.active_command);
  EXPECT_EQ(test::drawing(s).model.size(), 1u);
  ASSERT_TRUE(s.input_line(input::Point{{2, 1}}));
  EXPECT_FALSE(s.active_command);
  expect_arc(last_arc(s), {1, 1, 1, 3 * kPi / 2, 0}, "command");
}
