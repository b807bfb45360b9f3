#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/modify/join.hpp"
#include "engine/session.hpp"
#include "geom/angle.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {
Json handles(const std::vector<doc::Handle>& hs) {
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

TEST(Join, ArcsOfOneEllipseMerge) {
  constexpr double pi = geom::kPi;
  struct Case {
    const char* what;
    std::vector<doc::Ellipse> arcs;
    double start, end;  // of the merged ellipse
  };
  const Case cases[] = {
      // Two arcs leave [π/2, π] and [5π/4, 2π] open: the larger stretch stays open.
      {"two gaps", {{{0, 0, 0}, {4, 0, 0}, 0.5, 0, pi / 2}, {{0, 0, 0}, {4, 0, 0}, 0.5, pi, 1.25 * pi}}, 0, 1.25 * pi},
      {"with the full ellipse", {{{0, 0, 0}, {4, 0, 0}, 0.5, 0, pi / 2}, {{0, 0, 0}, {4, 0, 0}, 0.5, 0, 2 * pi}}, 0, 2 * pi},
      // The opposite major axis is the same ellipse, its parameters shifted by π.
      {"opposite axis", {{{0, 0, 0}, {4, 0, 0}, 0.5, 0, pi / 2}, {{0, 0, 0}, {-4, 0, 0}, 0.5, pi / 2, pi}}, 1.5 * pi, pi / 2},
  };
  for (const Case& c : cases) {
    Session s = test::session_with_drawing();
    std::vector<doc::Handle> hs;
    for (const auto& a : c.arcs) hs.push_back(test::add(s, a));
    auto r = s.run_command("join", handles(hs));
    ASSERT_TRUE(r) << c.what << ": " << r.error().fmt();
    ASSERT_EQ(test::drawing(s).model.size(), 1u) << c.what;
    const auto& e = std::get<doc::Ellipse>(test::drawing(s).entity(hs[0])->kind);
    EXPECT_NEAR(e.start, c.start, 1e-9) << c.what;
    EXPECT_NEAR(e.end, c.end, 1e-9) << c.what;
  }
}

TEST(Join, OpenCurvesChainIntoOneSpline) {
  const doc::Spline sp = geom::Spline::clamped_uniform({{0, 0}, {5, 2}, {10, 0}}, 2);
  // A line listed first keeps its handle and becomes the spline.
  Session s = test::session_with_drawing();
  const auto line = test::add(s, doc::Line{{-5, 0, 0}, {0, 0, 0}});
  const auto spline = test::add(s, sp);
  const auto loose = test::add(s, doc::Line{{50, 50, 0}, {60, 50, 0}});
  const auto arc = test::add(s, doc::Arc{{12, 0, 0}, 2, 0, geom::kPi});  // from (14,0) back to (10,0)
  auto r = s.run_command("join", handles({line, spline, loose, arc}));
  ASSERT_TRUE(r) << r.error().fmt();
  const auto& joined = std::get<doc::Spline>(test::drawing(s).entity(line)->kind);
  const auto d = geom::Spline::domain(joined);
  const auto a = geom::Spline::point_at(joined, d.lo), b = geom::Spline::point_at(joined, d.hi);
  EXPECT_NEAR(a.x, -5, 1e-9);
  EXPECT_NEAR(b.x, 14, 1e-9);
  EXPECT_FALSE(joined.closed);
  EXPECT_FALSE(test::drawing(s).entity(spline));
  EXPECT_FALSE(test::drawing(s).entity(arc));
  EXPECT_TRUE(test::drawing(s).entity(loose));
  EXPECT_EQ(s.current()->undo.size(), 1u);

  // Two splines meeting at both ends close.
  Session c = test::session_with_drawing();
  const auto top = test::add(c, sp);
  const auto bottom = test::add(c, geom::Spline::clamped_uniform({{0, 0}, {5, -2}, {10, 0}}, 2));
  ASSERT_TRUE(c.run_command("join", handles({top, bottom})));
  EXPECT_TRUE(std::get<doc::Spline>(test::drawing(c).entity(top)->kind).closed);

  struct Bad {
    std::vector<doc::EntityKind> objects;
    const char* error;
  };
  const Bad bad[] = {
      {{sp}, "Objects are not connected end to end."},
      {{doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0, 2 * geom::kPi}}, "Select at least two objects to join."},
      {{sp, doc::LwPolyline{{{{-9, 9}, 0, 0, 0}, {{-5, 0}, 0, 0, 0}, {{0, 0}, 0, 0, 0}, {{0, 9}, 0, 0, 0}}}},
       "Only part of a polyline connects; join it whole or explode it first."},
  };
  for (const Bad& k : bad) {
    Session e = test::session_with_drawing();
    std::vector<doc::Handle> hs;
    for (const auto& o : k.objects) hs.push_back(test::add(e, o));
    auto r2 = e.run_command("join", handles(hs));
    ASSERT_FALSE(r2) << k.error;
    EXPECT_EQ(r2.error().fmt(), k.error);
    EXPECT_EQ(test::drawing(e).model.size(), k.objects.size());
  }
}
