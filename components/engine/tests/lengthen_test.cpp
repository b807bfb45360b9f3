#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/cmd/modify/lengthen.hpp"
#include "engine/session.hpp"
#include "geom/angle.hpp"
#include "modify_support.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {
const doc::EntityKind& kind_of(const Session& s, doc::Handle h) { return test::drawing(s).entity(h)->kind; }
}  // namespace

TEST(Lengthen, ModesOnLinesArcsPolylinesAndEllipses) {
  Session s = test::session_with_drawing();
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  auto r = s.run_command("lengthen", Json{{"handle", line.to_hex()}, {"delta", 5}, {"pick", {1, 0}}});
  ASSERT_TRUE(r) << r.error().fmt();
  test::expect_line(kind_of(s, line), {-5, 0}, {10, 0});
  EXPECT_EQ((*r)["length"], 15.0);
  ASSERT_TRUE(s.run_command("lengthen", Json{{"handle", line.to_hex()}, {"percent", 200}}));
  test::expect_line(kind_of(s, line), {-5, 0}, {25, 0});  // no pick: the end moves
  ASSERT_TRUE(s.run_command("lengthen", Json{{"handle", line.to_hex()}, {"total", 4}}));
  test::expect_line(kind_of(s, line), {-5, 0}, {-1, 0});
  ASSERT_TRUE(s.run_command("lengthen", Json{{"handle", line.to_hex()}, {"to", {7, 3}}}));
  test::expect_line(kind_of(s, line), {-5, 0}, {7, 0});
  EXPECT_EQ(s.current()->undo.back().label, "Lengthen");

  const auto arc = test::add(s, doc::Arc{{0, 0, 0}, 2, 0, geom::kPi / 2});
  r = s.run_command("lengthen", Json{{"handle", arc.to_hex()}});
  ASSERT_TRUE(r);
  EXPECT_NEAR((*r)["length"].get<double>(), geom::kPi, 1e-12);
  EXPECT_NEAR((*r)["angle"].get<double>(), 90, 1e-9);
  ASSERT_TRUE(s.run_command("lengthen", Json{{"handle", arc.to_hex()}, {"deltaAngle", 90}}));
  EXPECT_NEAR(std::get<doc::Arc>(kind_of(s, arc)).end, geom::kPi, 1e-12);
  ASSERT_TRUE(s.run_command("lengthen", Json{{"handle", arc.to_hex()}, {"totalAngle", 45}, {"pick", {2, 0}}}));
  EXPECT_NEAR(std::get<doc::Arc>(kind_of(s, arc)).start, geom::kPi * 3 / 4, 1e-12);

  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}}, {{10, 0}}, {{10, 5}}};
  const auto p = test::add(s, pl);
  ASSERT_TRUE(s.run_command("lengthen", Json{{"handle", p.to_hex()}, {"total", 20}}));
  EXPECT_NEAR(std::get<doc::LwPolyline>(kind_of(s, p)).vertices[2].p.y, 10, 1e-12);
  ASSERT_TRUE(s.run_command("lengthen", Json{{"handle", p.to_hex()}, {"delta", 2}, {"pick", {0, 0}}}));
  EXPECT_NEAR(std::get<doc::LwPolyline>(kind_of(s, p)).vertices[0].p.x, -2, 1e-12);

  const auto el = test::add(s, doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0, geom::kPi});
  r = s.run_command("lengthen", Json{{"handle", el.to_hex()}, {"percent", 50}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_NEAR(std::get<doc::Ellipse>(kind_of(s, el)).end, geom::kPi / 2, 1e-6);

  doc::LwPolyline bent;
  bent.vertices = {{{0, 0}, 1.0}, {{2, 0}}};
  const auto b = test::add(s, bent);
  const auto full = test::add(s, doc::Ellipse{});
  const auto text = test::add(s, doc::Text{});
  struct Case {
    Json args;
    const char* error;
  };
  const Case cases[] = {
      {Json{{"handle", line.to_hex()}, {"deltaAngle", 10}}, "Angle options apply to arcs."},
      {Json{{"handle", line.to_hex()}, {"delta", -12}}, "Lengthening would make the object zero length or negative."},
      {Json{{"handle", arc.to_hex()}, {"deltaAngle", 340}}, "The new arc would be zero length or a full circle."},
      {Json{{"handle", b.to_hex()}, {"delta", 1}}, "The end segment is an arc; explode the polyline or use an open line end."},
      {Json{{"handle", full.to_hex()}, {"delta", 1}}, "Cannot lengthen a closed ellipse."},
      {Json{{"handle", el.to_hex()}, {"percent", 500}}, "The new elliptical arc would be a full ellipse or longer."},
      {Json{{"handle", text.to_hex()}}, "Cannot measure that object."},
      {Json{{"handle", text.to_hex()}, {"delta", 1}}, "Select a line, arc, open polyline, elliptical arc or open spline."},
      {Json::object(), "invalid parameters for `lengthen`: `handle` is required"},
  };
  for (const auto& k : cases) {
    const auto before = s.current()->drawing;
    auto bad = s.run_command("lengthen", k.args);
    ASSERT_FALSE(bad) << k.args.dump();
    EXPECT_EQ(bad.error().fmt(), k.error) << k.args.dump();
    EXPECT_EQ(s.current()->drawing, before);
  }
}

TEST(LengthenCommand, MeasureModesChangeAndUndo) {
  Session s = test::session_with_drawing();
  const auto a = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  const auto b = test::add(s, doc::Line{{0, 5, 0}, {4, 5, 0}});
  ASSERT_TRUE(s.submit_line("len"));
  EXPECT_EQ(s.current_prompt()->message, "Select an object to measure");
  ASSERT_TRUE(s.input_line(input::Point{{5, 0}}));
  EXPECT_EQ(s.history.back(), "Current length: 10.0000");
  ASSERT_TRUE(s.input_line(input::Keyword{"DElta"}));
  (void)s.input_line(input::Text{"abc"});
  EXPECT_EQ(s.history.back(), "Requires a distance.");
  EXPECT_EQ(s.current_prompt()->message, "Enter delta length");
  ASSERT_TRUE(s.input_line(input::Text{"2"}));
  ASSERT_TRUE(s.input_line(input::Point{{9, 0}}));
  ASSERT_TRUE(s.input_line(input::Point{{3, 5}}));
  test::expect_line(kind_of(s, a), {0, 0}, {12, 0});
  test::expect_line(kind_of(s, b), {0, 5}, {6, 5});
  ASSERT_TRUE(s.input_line(input::Keyword{"Undo"}));
  test::expect_line(kind_of(s, b), {0, 5}, {4, 5});
  test::expect_line(kind_of(s, a), {0, 0}, {12, 0});
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
}

TEST(Lengthen, OpenSplines) {
  struct Case {
    Json args;            // without the handle
    double start_x, end_x;  // of the straight spline from (0,0) to (10,0) after the change
  };
  const Case cases[] = {
      {Json{{"delta", 5}}, 0, 15},
      {Json{{"delta", -4}, {"pick", {1, 0}}}, 4, 10},
      {Json{{"percent", 50}}, 0, 5},
      {Json{{"total", 10}}, 0, 10},
  };
  for (const Case& c : cases) {
    Session s = test::session_with_drawing();
    const auto sp = test::add(s, geom::Spline::clamped_uniform({{0, 0}, {5, 0}, {10, 0}}, 2));
    Json args = c.args;
    args["handle"] = sp.to_hex();
    auto r = s.run_command("lengthen", args);
    ASSERT_TRUE(r) << args.dump() << ": " << r.error().fmt();
    const auto& out = std::get<doc::Spline>(test::drawing(s).entity(sp)->kind);
    const auto d = geom::Spline::domain(out);
    EXPECT_NEAR(geom::Spline::point_at(out, d.lo).x, c.start_x, 1e-6) << args.dump();
    EXPECT_NEAR(geom::Spline::point_at(out, d.hi).x, c.end_x, 1e-6) << args.dump();
    EXPECT_NEAR((*r)["length"].get<double>(), c.end_x - c.start_x, 1e-6) << args.dump();
  }
  // Dynamic: past the end along its tangent the spline grows; a point beside it ends it there.
  const doc::Spline straight = geom::Spline::clamped_uniform({{0, 0}, {5, 0}, {10, 0}}, 2);
  for (const auto& [to, end_x] : {std::pair{geom::Vec2{13, 2}, 13.0}, std::pair{geom::Vec2{6, 1}, 6.0}}) {
    auto out = lengthen::lengthen_geometry(straight, geom::Vec2{9, 0}, lengthen::Dynamic{to});
    ASSERT_TRUE(out) << out.error().fmt();
    const auto& sp = std::get<doc::Spline>(*out);
    EXPECT_NEAR(geom::Spline::point_at(sp, geom::Spline::domain(sp).hi).x, end_x, 1e-6);
  }
  EXPECT_EQ(lengthen::lengthen_geometry(doc::Spline{}, std::nullopt, lengthen::Total{1}).error().fmt(), "Invalid spline.");

  Session s = test::session_with_drawing();
  const auto sp = test::add(s, straight);
  for (const auto& [args, error] : std::vector<std::pair<Json, const char*>>{
           {Json{{"delta", -10}}, "Lengthening would make the object zero length or negative."},
           {Json{{"deltaAngle", 10}}, "Angle options apply to arcs."}}) {
    Json a = args;
    a["handle"] = sp.to_hex();
    auto r = s.run_command("lengthen", a);
    ASSERT_FALSE(r) << a.dump();
    EXPECT_EQ(r.error().fmt(), error) << a.dump();
  }
}
