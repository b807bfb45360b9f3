#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/cmd/modify/fillet.hpp"
#include "engine/session.hpp"
#include "geom/angle.hpp"
#include "modify_support.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

const doc::EntityKind& kind_of(const Session& s, doc::Handle h) { return test::drawing(s).entity(h)->kind; }

Json pair_args(doc::Handle h1, geom::Vec2 p1, doc::Handle h2, geom::Vec2 p2) {
  return Json{{"h1", h1.to_hex()}, {"p1", {p1.x, p1.y}}, {"h2", h2.to_hex()}, {"p2", {p2.x, p2.y}}};
}

struct Corner {
  Session s = test::session_with_drawing();
  doc::Handle x = test::add(s, doc::Line{{-2, 0, 0}, {10, 0, 0}});
  doc::Handle y = test::add(s, doc::Line{{0, -3, 0}, {0, 10, 0}});
};

}  // namespace

TEST(Fillet, TwoLinesGetATangentArc) {
  Corner c;
  auto r = c.s.run_command("fillet", [&] {
    auto a = pair_args(c.x, {5, 0}, c.y, {0, 5});
    a["radius"] = 1;
    return a;
  }());
  ASSERT_TRUE(r) << r.error().fmt();
  test::expect_line(kind_of(c.s, c.x), {10, 0}, {1, 0});
  test::expect_line(kind_of(c.s, c.y), {0, 10}, {0, 1});
  const auto& arc = std::get<doc::Arc>(kind_of(c.s, *doc::Handle::parse_hex((*r)["arc"].get<std::string>())));
  EXPECT_NEAR(arc.center.x, 1, 1e-9);
  EXPECT_NEAR(arc.center.y, 1, 1e-9);
  EXPECT_NEAR(arc.radius, 1, 1e-12);
  EXPECT_NEAR(arc.start, geom::kPi, 1e-9);
  EXPECT_NEAR(arc.end, 1.5 * geom::kPi, 1e-9);
  EXPECT_EQ(c.s.current()->undo.back().label, "Fillet");

  // Radius 0 (and a negative one) brings both lines to their corner; no arc.
  Corner z;
  auto a = pair_args(z.x, {5, 0}, z.y, {0, 5});
  a["radius"] = -2;
  r = z.s.run_command("fillet", a);
  ASSERT_TRUE(r);
  EXPECT_TRUE((*r)["arc"].is_null());
  test::expect_line(kind_of(z.s, z.x), {10, 0}, {0, 0});

  // trim false: an arc, lines as they were.
  Corner k;
  a = pair_args(k.x, {5, 0}, k.y, {0, 5});
  a["radius"] = 1;
  a["trim"] = false;
  r = k.s.run_command("fillet", a);
  ASSERT_TRUE(r);
  EXPECT_FALSE((*r)["arc"].is_null());
  test::expect_line(kind_of(k.s, k.x), {-2, 0}, {10, 0});
}

TEST(Chamfer, DistancesAndLengthAngle) {
  Corner c;
  auto a = pair_args(c.x, {5, 0}, c.y, {0, 5});
  a["d1"] = 2;
  auto r = c.s.run_command("chamfer", a);
  ASSERT_TRUE(r) << r.error().fmt();
  test::expect_line(kind_of(c.s, c.x), {10, 0}, {2, 0});
  test::expect_line(kind_of(c.s, c.y), {0, 10}, {0, 2});  // d2 defaults to d1
  test::expect_line(kind_of(c.s, *doc::Handle::parse_hex((*r)["line"].get<std::string>())), {2, 0}, {0, 2});

  Corner la;
  a = pair_args(la.x, {5, 0}, la.y, {0, 5});
  a["length"] = 1;
  a["angle"] = 45;
  ASSERT_TRUE(la.s.run_command("chamfer", a));
  test::expect_line(kind_of(la.s, la.y), {0, 10}, {0, 1});

  Corner zero;
  a = pair_args(zero.x, {5, 0}, zero.y, {0, 5});
  a["d1"] = 0;
  r = zero.s.run_command("chamfer", a);
  ASSERT_TRUE(r);
  EXPECT_TRUE((*r)["line"].is_null());
}

TEST(Fillet, Refusals) {
  Corner c;
  const auto parallel = test::add(c.s, doc::Line{{0, 5, 0}, {10, 5, 0}});
  const auto arc = test::add(c.s, doc::Arc{{20, 20, 0}, 1, 0, 1});
  struct Case {
    const char* op;
    Json args;
    const char* error;
  };
  auto with = [](Json j, const char* k, Json v) {
    j[k] = std::move(v);
    return j;
  };
  const Case cases[] = {
      {"fillet", pair_args(c.x, {5, 0}, parallel, {5, 5}), "Lines are parallel."},
      {"fillet", pair_args(c.x, {5, 0}, c.x, {6, 0}), "Lines are parallel."},
      {"chamfer", pair_args(c.x, {5, 0}, parallel, {5, 5}), "Lines are parallel."},
      {"chamfer", pair_args(c.x, {5, 0}, arc, {21, 20}),
       "CHAMFER works on lines (and polylines with the Polyline option); it cannot chamfer arcs, circles, ellipses or "
       "splines."},
      {"chamfer", with(pair_args(c.x, {5, 0}, c.y, {0, 5}), "angle", 30),
       "invalid parameters for `chamfer`: `length` (>= 0) and `angle` (degrees, 0 to 180) go together"},
      {"chamfer", with(with(pair_args(c.x, {5, 0}, c.y, {0, 5}), "angle", 180), "length", 1),
       "invalid parameters for `chamfer`: `length` (>= 0) and `angle` (degrees, 0 to 180) go together"},
      {"chamfer", with(with(pair_args(c.x, {5, 0}, c.y, {0, 5}), "angle", 95), "length", 1),
       "The chamfer angle does not fit this corner."},
      {"chamfer", with(pair_args(c.x, {5, 0}, c.y, {0, 5}), "d1", -1),
       "invalid parameters for `chamfer`: `d1` and `d2` must be >= 0"},
      {"fillet", Json::object(), "invalid parameters for `fillet`: `h1` is required"},
      {"fillet", Json{{"h1", "1"}}, "invalid parameters for `fillet`: `h2` is required"},
      {"fillet", Json{{"polyline", true}}, "invalid parameters for `fillet`: `handle` (polyline) is required"},
      {"fillet", pair_args(c.x, {5, 0}, doc::Handle{0xFFFF}, {0, 0}), "no such object"},
  };
  for (const auto& k : cases) {
    const auto before = c.s.current()->drawing;
    auto r = c.s.run_command(k.op, k.args);
    ASSERT_FALSE(r) << k.args.dump();
    EXPECT_EQ(r.error().fmt(), k.error) << k.args.dump();
    EXPECT_EQ(c.s.current()->drawing, before);
  }
}

TEST(Fillet, WholePolylineCorners) {
  Session s = test::session_with_drawing();
  doc::LwPolyline square;
  square.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}};
  square.closed = true;
  const auto h = test::add(s, square);
  auto r = s.run_command("fillet", Json{{"handle", h.to_hex()}, {"polyline", true}, {"radius", 1}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["filleted"], 4);
  const auto& pl = std::get<doc::LwPolyline>(kind_of(s, h));
  ASSERT_EQ(pl.vertices.size(), 8u);
  EXPECT_NEAR(pl.vertices[0].p.x, 0, 1e-12);
  EXPECT_NEAR(pl.vertices[0].p.y, 1, 1e-12);
  EXPECT_NEAR(pl.vertices[0].bulge, std::tan(geom::kPi / 8), 1e-12);
  EXPECT_EQ(pl.vertices[1].bulge, 0);
  EXPECT_NEAR(pl.vertices[1].p.x, 1, 1e-12);

  // Short middle segment: both corners that would overlap on it stay sharp.
  doc::LwPolyline zig;
  zig.vertices = {{{0, 0}}, {{5, 0}}, {{5, 1}}, {{10, 1}}};
  const auto z = test::add(s, zig);
  r = s.run_command("fillet", Json{{"handle", z.to_hex()}, {"polyline", true}, {"radius", 0.6}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["filleted"], 0);

  doc::LwPolyline open;
  open.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}};
  const auto o = test::add(s, open);
  r = s.run_command("chamfer", Json{{"handle", o.to_hex()}, {"polyline", true}, {"d1", 1}, {"d2", 0}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["chamfered"], 1);
  const auto& cut = std::get<doc::LwPolyline>(kind_of(s, o));
  ASSERT_EQ(cut.vertices.size(), 4u);
  EXPECT_NEAR(cut.vertices[1].p.x, 9, 1e-12);
  EXPECT_NEAR(cut.vertices[2].p.x, 10, 1e-12);
  EXPECT_NEAR(cut.vertices[2].p.y, 0, 1e-12);

  const auto line = test::add(s, doc::Line{{0, 0, 0}, {1, 1, 0}});
  EXPECT_EQ(s.run_command("fillet", Json{{"handle", line.to_hex()}, {"polyline", true}}).error().fmt(),
            "Select a 2D polyline.");
}

TEST(FilletCommand, PicksOptionsMultipleAndUndo) {
  Corner c;
  const auto far_x = test::add(c.s, doc::Line{{20, 0, 0}, {30, 0, 0}});
  const auto far_y = test::add(c.s, doc::Line{{20, 5, 0}, {20, 10, 0}});
  const std::size_t steps = c.s.current()->undo.size();
  ASSERT_TRUE(c.s.submit_line("f"));
  EXPECT_EQ(c.s.history.back(), "Current settings: Mode = TRIM, Radius = 0.0000");
  EXPECT_EQ(c.s.current_prompt()->message, "Select first object");
  ASSERT_TRUE(c.s.input_line(input::Keyword{"Radius"}));
  (void)c.s.input_line(input::Text{"-1"});
  EXPECT_EQ(c.s.history.back(), "Requires a non-negative distance.");
  EXPECT_EQ(c.s.current_prompt()->message, "Specify fillet radius");
  ASSERT_TRUE(c.s.input_line(input::Text{"1"}));
  ASSERT_TRUE(c.s.input_line(input::Keyword{"Multiple"}));
  ASSERT_TRUE(c.s.input_line(input::Point{{50, 50}}));
  EXPECT_EQ(c.s.history.back(), "*Invalid selection*");
  ASSERT_TRUE(c.s.input_line(input::Point{{5, 0}}));
  EXPECT_EQ(c.s.current_prompt()->message, "Select second object or shift-select to apply corner");
  ASSERT_TRUE(c.s.input_line(input::Point{{0, 5}}));
  test::expect_line(kind_of(c.s, c.x), {10, 0}, {1, 0});
  ASSERT_TRUE(c.s.input_line(input::Point{{25, 0}}));
  ASSERT_TRUE(c.s.input_line(input::Point{{20, 7}}));
  test::expect_line(kind_of(c.s, far_x), {30, 0}, {21, 0});
  ASSERT_TRUE(c.s.input_line(input::Keyword{"Undo"}));
  test::expect_line(kind_of(c.s, far_x), {20, 0}, {30, 0});
  test::expect_line(kind_of(c.s, c.x), {10, 0}, {1, 0});
  EXPECT_EQ(test::drawing(c.s).header.real_or("FILLETRAD", 0), 1);  // settings survive the undo
  ASSERT_TRUE(c.s.input_line(input::Enter{}));
  EXPECT_FALSE(c.s.active_command);
  EXPECT_EQ(c.s.current()->undo.size(), steps + 1);
  (void)far_y;
}

TEST(ChamferCommand, DistancesAngleAndTrimMode) {
  Corner c;
  ASSERT_TRUE(c.s.submit_line("cha"));
  EXPECT_EQ(c.s.history.back(), "(TRIM mode) Current chamfer Dist1 = 0.0000, Dist2 = 0.0000");
  ASSERT_TRUE(c.s.input_line(input::Keyword{"Distance"}));
  ASSERT_TRUE(c.s.input_line(input::Text{"2"}));
  EXPECT_EQ(c.s.current_prompt()->message, "Specify second chamfer distance");
  ASSERT_TRUE(c.s.input_line(input::Enter{}));
  EXPECT_EQ(test::drawing(c.s).header.real_or("CHAMFERB", 0), 2);
  ASSERT_TRUE(c.s.input_line(input::Keyword{"Trim"}));
  (void)c.s.input_line(input::Text{"x"});
  EXPECT_EQ(c.s.history.back(), "Invalid option keyword.");
  EXPECT_EQ(c.s.current_prompt()->message, "Select first line");
  ASSERT_TRUE(c.s.input_line(input::Keyword{"Angle"}));
  ASSERT_TRUE(c.s.input_line(input::Enter{}));
  (void)c.s.input_line(input::Text{"200"});
  EXPECT_EQ(c.s.history.back(), "Requires an angle from 0 to 180 degrees.");
  ASSERT_TRUE(c.s.input_line(input::Keyword{"Angle"}));
  ASSERT_TRUE(c.s.input_line(input::Text{"1"}));
  ASSERT_TRUE(c.s.input_line(input::Text{"45"}));
  EXPECT_NEAR(test::drawing(c.s).header.real_or("CHAMFERD", 0), geom::kPi / 4, 1e-12);
  ASSERT_TRUE(c.s.input_line(input::Point{{5, 0}}));
  ASSERT_TRUE(c.s.input_line(input::Point{{0, 5}}));
  EXPECT_FALSE(c.s.active_command);
  test::expect_line(kind_of(c.s, c.x), {10, 0}, {1, 0});
  test::expect_line(kind_of(c.s, c.y), {0, 10}, {0, 1});
}

TEST(Fillet, LinesWithArcsAndCircles) {
  Session s = test::session_with_drawing();
  // A line along y = 0 and a circle of radius 2 centred at (0, 5): a fillet of radius 2 touching both.
  const auto line = test::add(s, doc::Line{{-10, 0, 0}, {10, 0, 0}});
  const auto circle = test::add(s, doc::Circle{{0, 5, 0}, 2});
  auto r = s.run_command("fillet", [&] {
    auto a = pair_args(line, {5, 0}, circle, {1, 4});
    a["radius"] = 2;
    return a;
  }());
  ASSERT_TRUE(r) << r.error().fmt();
  const auto& arc = std::get<doc::Arc>(kind_of(s, *doc::Handle::parse_hex((*r)["arc"].get<std::string>())));
  // Centre at y = 2 and 4 from (0, 5): x = √7.
  EXPECT_NEAR(arc.center.y, 2, 1e-9);
  EXPECT_NEAR(arc.center.x, std::sqrt(7.0), 1e-9);
  EXPECT_NEAR(arc.radius, 2, 1e-12);
  test::expect_line(kind_of(s, line), {std::sqrt(7.0), 0}, {10, 0});  // the line keeps its direction
  EXPECT_TRUE(std::holds_alternative<doc::Circle>(kind_of(s, circle)));  // a circle stays whole

  Session z = test::session_with_drawing();
  const auto l2 = test::add(z, doc::Line{{-10, 0, 0}, {-5, 0, 0}});
  const auto arc2 = test::add(z, doc::Arc{{0, 0, 0}, 3, geom::kPi / 2, geom::kPi * 0.9});
  auto a = pair_args(l2, {-7, 0}, arc2, {0, 3});
  a["radius"] = 0;
  ASSERT_TRUE(z.run_command("fillet", a));
  test::expect_line(kind_of(z, l2), {-10, 0}, {-3, 0});
  EXPECT_NEAR(std::get<doc::Arc>(kind_of(z, arc2)).end, geom::kPi, 1e-9);

  const auto far = test::add(z, doc::Circle{{100, 100, 0}, 1});
  a = pair_args(l2, {-7, 0}, far, {100, 101});
  a["radius"] = 0;
  EXPECT_EQ(z.run_command("fillet", a).error().fmt(), "The objects do not intersect.");
  Session big = test::session_with_drawing();
  const auto l3 = test::add(big, doc::Line{{-10, 0, 0}, {10, 0, 0}});
  const auto c3 = test::add(big, doc::Circle{{0, 5, 0}, 2});
  a = pair_args(l3, {5, 0}, c3, {1, 4});
  a["radius"] = 1;  // the gap of 3 is wider than the fillet's diameter
  EXPECT_EQ(big.run_command("fillet", a).error().fmt(), "Radius is too large.");
  EXPECT_EQ(big.run_command("fillet", pair_args(c3, {0, 3}, c3, {0, 7})).error().fmt(), "Cannot fillet an object to itself.");
}

TEST(Fillet, SplinesAndEllipticalArcs) {
  // A straight spline along y = 0 and the line x = 12: the arc at (11, 1) nearest the picks.
  Session s = test::session_with_drawing();
  const auto sp = test::add(s, geom::Spline::clamped_uniform({{0, 0}, {10, 0}, {20, 0}}, 2));
  const auto line = test::add(s, doc::Line{{12, -5, 0}, {12, 5, 0}});
  auto a = pair_args(sp, {5, 0}, line, {12, 3});
  a["radius"] = 1;
  auto r = s.run_command("fillet", a);
  ASSERT_TRUE(r) << r.error().fmt();
  const auto& cut = std::get<doc::Spline>(kind_of(s, sp));
  const auto d = geom::Spline::domain(cut);
  EXPECT_NEAR(geom::Spline::point_at(cut, d.hi).x, 11, 1e-6);
  EXPECT_NEAR(geom::Spline::point_at(cut, d.lo).x, 0, 1e-9);
  test::expect_line(kind_of(s, line), {12, 1}, {12, 5});
  const auto arc = std::get<doc::Arc>(kind_of(s, *doc::Handle::parse_hex((*r)["arc"].get<std::string>())));
  EXPECT_NEAR(arc.center.x, 11, 1e-6);
  EXPECT_NEAR(arc.center.y, 1, 1e-6);
  EXPECT_NEAR(arc.radius, 1, 1e-12);
  EXPECT_NEAR(arc.start, 1.5 * geom::kPi, 1e-6);
  EXPECT_NEAR(std::remainder(arc.end, 2 * geom::kPi), 0, 1e-6);

  // The upper half of x²/16 + y²/4 = 1 and the line x = 2 brought to their corner.
  Session e = test::session_with_drawing();
  const auto half = test::add(e, doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0, geom::kPi});
  const auto upright = test::add(e, doc::Line{{2, -5, 0}, {2, 5, 0}});
  a = pair_args(half, {-3, 1.3}, upright, {2, 3});
  a["radius"] = 0;
  ASSERT_TRUE(e.run_command("fillet", a));
  const auto& kept = std::get<doc::Ellipse>(kind_of(e, half));
  EXPECT_NEAR(kept.start, geom::kPi / 3, 1e-6);
  EXPECT_NEAR(kept.end, geom::kPi, 1e-12);
  test::expect_line(kind_of(e, upright), {2, std::sqrt(3.0)}, {2, 5});

  a["radius"] = -1;
  EXPECT_EQ(e.run_command("fillet", a).error().fmt(), "The fillet radius must be zero or more.");
  a = pair_args(half, {-3, 1.3}, half, {3, 1.3});
  a["radius"] = 1;
  EXPECT_EQ(e.run_command("fillet", a).error().fmt(), "Cannot fillet an object to itself.");
}
