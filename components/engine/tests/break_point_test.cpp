#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/modify/break_point.hpp"
#include "engine/session.hpp"
#include "geom/angle.hpp"
#include "modify_support.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {
const doc::EntityKind& kind_of(const Session& s, doc::Handle h) { return test::drawing(s).entity(h)->kind; }
doc::Handle hex(const Json& v) { return *doc::Handle::parse_hex(v.get<std::string>()); }
}  // namespace

TEST(BreakAtPoint, SplitsLinesArcsAndPolylines) {
  Session s = test::session_with_drawing();
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  auto r = s.run_command("breakatpoint", Json{{"handle", line.to_hex()}, {"at", {4, 1}}});
  ASSERT_TRUE(r) << r.error().fmt();
  ASSERT_EQ((*r)["handles"].size(), 2u);
  test::expect_line(kind_of(s, line), {0, 0}, {4, 0});
  test::expect_line(kind_of(s, hex((*r)["handles"][1])), {4, 0}, {10, 0});
  EXPECT_EQ(s.current()->undo.back().label, "Break At Point");

  const auto arc = test::add(s, doc::Arc{{0, 0, 0}, 2, 0, geom::kPi});
  r = s.run_command("breakatpoint", Json{{"handle", arc.to_hex()}, {"at", {0, 5}}});
  ASSERT_TRUE(r);
  EXPECT_NEAR(std::get<doc::Arc>(kind_of(s, arc)).end, geom::kPi / 2, 1e-12);

  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}};
  const auto p = test::add(s, pl);
  r = s.run_command("breakatpoint", Json{{"handle", p.to_hex()}, {"at", {10, 3}}});
  ASSERT_TRUE(r);
  EXPECT_EQ(std::get<doc::LwPolyline>(kind_of(s, p)).vertices.size(), 3u);
  EXPECT_EQ(std::get<doc::LwPolyline>(kind_of(s, hex((*r)["handles"][1]))).vertices.size(), 2u);

  const auto circle = test::add(s, doc::Circle{{0, 0, 0}, 1});
  const auto text = test::add(s, doc::Text{});
  struct Case {
    Json args;
    const char* error;
  };
  const Case cases[] = {
      {Json{{"handle", circle.to_hex()}, {"at", {1, 0}}}, "Arc cannot be full 360 degrees"},
      {Json{{"handle", text.to_hex()}, {"at", {0, 0}}}, "Cannot break that object."},
      {Json{{"handle", line.to_hex()}, {"at", {0, 0}}}, "Cannot break that object."},
      {Json{{"handle", "FFFF"}, {"at", {0, 0}}}, "no such object"},
      {Json{{"handle", line.to_hex()}}, "invalid parameters for `breakatpoint`: `at` ([x, y]) is required"},
  };
  for (const auto& k : cases) {
    const auto before = s.current()->drawing;
    auto bad = s.run_command("breakatpoint", k.args);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().fmt(), k.error);
    EXPECT_EQ(s.current()->drawing, before);
  }
}

TEST(BreakAtPointCommand, PicksThenBreaks) {
  Session s = test::session_with_drawing();
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  ASSERT_TRUE(s.submit_line("breakatpoint"));
  EXPECT_EQ(s.current_prompt()->message, "Select object");
  ASSERT_TRUE(s.input_line(input::Point{{50, 50}}));
  EXPECT_EQ(s.history.back(), "*Invalid selection*");
  EXPECT_EQ(s.current_prompt()->message, "Select object");
  ASSERT_TRUE(s.input_line(input::Point{{5, 0}}));
  EXPECT_EQ(s.current_prompt()->message, "Specify break point");
  ASSERT_TRUE(s.input_line(input::Point{{6, 0}}));
  EXPECT_FALSE(s.active_command);
  test::expect_line(kind_of(s, line), {0, 0}, {6, 0});
  EXPECT_TRUE(s.current()->selection.empty());
}
