#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/file_commands.hpp"
#include "engine/cmd/modify/trim_extend.hpp"
#include "engine/session.hpp"
#include "geom/angle.hpp"
#include "modify_support.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

const doc::EntityKind& kind_of(const Session& s, doc::Handle h) { return test::drawing(s).entity(h)->kind; }

doc::Handle hex(const Json& v) { return *doc::Handle::parse_hex(v.get<std::string>()); }

Json pick_args(doc::Handle h, double x, double y) { return Json{{"handle", h.to_hex()}, {"pick", {x, y}}}; }

}  // namespace

TEST(Trim, LinesArcsAndCirclesAtTheirCuttingEdges) {
  Session s = test::session_with_drawing();
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  test::add(s, doc::Line{{3, -1, 0}, {3, 1, 0}});
  test::add(s, doc::Line{{7, -1, 0}, {7, 1, 0}});
  // The middle goes: the object keeps the left part, a new object holds the right one.
  auto r = s.run_command("trim", pick_args(line, 5, 0));
  ASSERT_TRUE(r) << r.error().fmt();
  ASSERT_EQ((*r)["handles"].size(), 2u);
  EXPECT_EQ(hex((*r)["handles"][0]), line);
  test::expect_line(kind_of(s, line), {0, 0}, {3, 0});
  test::expect_line(kind_of(s, hex((*r)["handles"][1])), {7, 0}, {10, 0});
  EXPECT_EQ(s.current()->undo.back().label, "Trim");
  // An end piece: one piece left.
  const auto other = test::add(s, doc::Line{{0, 5, 0}, {10, 5, 0}});
  test::add(s, doc::Line{{4, 4, 0}, {4, 6, 0}});
  r = s.run_command("trim", pick_args(other, 1, 5));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["handles"].size(), 1u);
  test::expect_line(kind_of(s, other), {4, 5}, {10, 5});

  // A circle cut by a line through its centre keeps the half away from the pick.
  Session c = test::session_with_drawing();
  const auto circle = test::add(c, doc::Circle{{0, 0, 0}, 2});
  test::add(c, doc::Line{{-5, 0, 0}, {5, 0, 0}});
  r = c.run_command("trim", pick_args(circle, 0, -2));
  ASSERT_TRUE(r) << r.error().fmt();
  const auto& half = std::get<doc::Arc>(kind_of(c, circle));
  EXPECT_NEAR(half.start, 0, 1e-9);
  EXPECT_NEAR(half.end, geom::kPi, 1e-9);
  // The arc's upper quarter toward 90° trimmed by a vertical line at x = 0.
  const auto cut = test::add(c, doc::Line{{0, -5, 0}, {0, 5, 0}});
  r = c.run_command("trim", pick_args(circle, 1.5, 1.3));
  ASSERT_TRUE(r) << r.error().fmt();
  const auto& quarter = std::get<doc::Arc>(kind_of(c, circle));
  EXPECT_NEAR(quarter.start, geom::kPi / 2, 1e-9);
  EXPECT_NEAR(quarter.end, geom::kPi, 1e-9);
  (void)cut;
}

TEST(Trim, RefusalsAndQuickModeErasure) {
  Session s = test::session_with_drawing();
  const auto alone = test::add(s, doc::Line{{0, 5, 0}, {10, 5, 0}});
  const auto circle = test::add(s, doc::Circle{{50, 50, 0}, 1});
  test::add(s, doc::Line{{50, 40, 0}, {50, 49, 0}});  // touches the circle once
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  test::add(s, doc::Line{{3, -1, 0}, {3, 1, 0}});
  const auto pt = test::add(s, doc::Point{{20, 20, 0}});
  struct Case {
    Json args;
    const char* error;
  };
  const Case cases[] = {
      {pick_args(alone, 5, 5), "Object does not intersect a cutting edge."},
      {pick_args(circle, 51, 50), "Circle must intersect cutting edges at two or more points."},
      {pick_args(line, 3, 0), "The pick is on the cut: nothing to trim."},
      {pick_args(pt, 20, 20), "Cannot trim that object."},
      {pick_args(doc::Handle{0xFFFF}, 0, 0), "no such object"},
      {Json{{"handle", line.to_hex()}}, "invalid parameters for `trim`: `pick` ([x, y]) is required: select the portion of the object to trim away"},
      {Json{{"handle", line.to_hex()}, {"pick", {1, 0}}, {"mode", "q"}}, "invalid parameters for `trim`: `mode` must be \"quick\" or \"standard\""},
      {Json{{"handle", line.to_hex()}, {"pick", {1, 0}}, {"edgeMode", 1}}, "invalid parameters for `trim`: `edgeMode` must be \"extend\" or \"none\""},
      {Json{{"fence", {{0, 0}}}}, "invalid parameters for `trim`: `fence` needs two or more points [[x,y], ...]"},
      {Json{{"crossing", {{0, 0}, {1, 1}, {2, 2}}}}, "invalid parameters for `trim`: `crossing` needs two corners [[x,y], [x,y]]"},
      {Json{{"fence", {{100, 100}, {101, 101}}}}, "No objects found."},
      {Json::object(), "invalid parameters for `trim`: `handle` is required"},
  };
  for (const auto& c : cases) {
    const auto before = s.current()->drawing;
    auto r = s.run_command("trim", c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().fmt(), c.error) << c.args.dump();
    EXPECT_EQ(s.current()->drawing, before) << "the drawing is untouched";
  }
  // Quick mode erases an object that nothing cuts, but not one picked on its cut.
  auto r = s.run_command("trim", Json{{"handle", alone.to_hex()}, {"pick", {5, 5}}, {"mode", "QUICK"}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ(*r, Json::parse(R"({"handles": []})"));
  EXPECT_FALSE(test::drawing(s).entity(alone));
  EXPECT_FALSE(s.run_command("trim", Json{{"handle", line.to_hex()}, {"pick", {3, 0}}, {"mode", "quick"}}));
}

TEST(Trim, EdgesListAndImpliedExtension) {
  Session s = test::session_with_drawing();
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  const auto short_edge = test::add(s, doc::Line{{4, 1, 0}, {4, 2, 0}});  // its line crosses at x = 4
  test::add(s, doc::Line{{6, -1, 0}, {6, 1, 0}});
  // Only the short edge, which does not reach the line: nothing to cut unless extended.
  Json args = pick_args(line, 8, 0);
  args["edges"] = Json::array({short_edge.to_hex()});
  EXPECT_EQ(s.run_command("trim", args).error().fmt(), "Object does not intersect a cutting edge.");
  args["edgeMode"] = "No_Extend";
  EXPECT_FALSE(s.run_command("trim", args));
  args["edgeMode"] = "EXTEND";
  ASSERT_TRUE(s.run_command("trim", args));
  test::expect_line(kind_of(s, line), {0, 0}, {4, 0});
}

TEST(Trim, FenceCutsEveryCrossingInOrder) {
  Session s = test::session_with_drawing();
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  for (double x : {2.0, 5.0, 8.0}) test::add(s, doc::Line{{x, -1, 0}, {x, 1, 0}});
  // Crosses the line between the edges at x=3.5 and x=6.5 (and the edges themselves away from it).
  auto r = s.run_command("trim", Json{{"fence", {{3.5, 2}, {3.5, -2}, {6.5, -2}, {6.5, 2}}}});
  ASSERT_TRUE(r) << r.error().fmt();
  std::vector<std::pair<double, double>> spans;
  for (const auto& e : *test::drawing(s).space(std::nullopt)) {
    const auto* l = std::get_if<doc::Line>(&e->kind);
    if (l != nullptr && l->a.y == 0 && l->b.y == 0) spans.emplace_back(l->a.x, l->b.x);
  }
  std::sort(spans.begin(), spans.end());
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_NEAR(spans[0].second, 2, 1e-9);
  EXPECT_NEAR(spans[1].first, 8, 1e-9);
  (void)line;
}

TEST(Extend, LinesAndArcsReachTheNearestEdgeAhead) {
  Session s = test::session_with_drawing();
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {5, 0, 0}});
  test::add(s, doc::Line{{8, -1, 0}, {8, 1, 0}});
  test::add(s, doc::Line{{12, -1, 0}, {12, 1, 0}});
  test::add(s, doc::Line{{-3, -1, 0}, {-3, 1, 0}});
  auto r = s.run_command("extend", pick_args(line, 7, 0));
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_TRUE(r->is_null());
  test::expect_line(kind_of(s, line), {0, 0}, {8, 0});
  ASSERT_TRUE(s.run_command("extend", pick_args(line, 1, 0)));
  test::expect_line(kind_of(s, line), {-3, 0}, {8, 0});
  EXPECT_EQ(s.current()->undo.back().label, "Extend");

  const auto arc = test::add(s, doc::Arc{{0, 20, 0}, 5, 0, geom::kPi / 4});
  test::add(s, doc::Line{{0, 20, 0}, {0, 40, 0}});  // meets the circle at 90 degrees
  ASSERT_TRUE(s.run_command("extend", pick_args(arc, 3, 24)));
  EXPECT_NEAR(std::get<doc::Arc>(kind_of(s, arc)).end, geom::kPi / 2, 1e-9);

  const auto parallel = test::add(s, doc::Line{{0, 100, 0}, {5, 100, 0}});
  const auto circle = test::add(s, doc::Circle{{0, -50, 0}, 1});
  test::add(s, doc::Line{{0, 101, 0}, {10, 101, 0}});
  EXPECT_EQ(s.run_command("extend", pick_args(parallel, 4, 100)).error().fmt(), "Object does not intersect an edge.");
  EXPECT_EQ(s.run_command("extend", pick_args(circle, 1, -50)).error().fmt(), "Cannot extend that object.");
  EXPECT_EQ(s.run_command("extend", Json{{"handle", line.to_hex()}}).error().fmt(),
            "invalid parameters for `extend`: `pick` ([x, y]) is required: point toward the boundary to extend to, "
            "selecting the nearer end");
}

TEST(TrimCommand, QuickPicksFencesAndInCommandUndo) {
  Session s = test::session_with_drawing();
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  test::add(s, doc::Line{{3, -1, 0}, {3, 1, 0}});
  test::add(s, doc::Line{{7, -1, 0}, {7, 1, 0}});
  const std::size_t steps = s.current()->undo.size();
  ASSERT_TRUE(s.submit_line("tr"));
  ASSERT_TRUE(s.active_command);
  EXPECT_EQ(s.history.back(), "Current settings: Projection=UCS, Edge=None, Mode=Quick");
  EXPECT_EQ(s.current_prompt()->message, "Select object to trim or shift-select to extend");
  ASSERT_TRUE(s.input_line(input::Point{{5, 0}}));
  test::expect_line(kind_of(s, line), {0, 0}, {3, 0});
  ASSERT_TRUE(s.input_line(input::Keyword{"Undo"}));
  test::expect_line(kind_of(s, line), {0, 0}, {10, 0});
  ASSERT_TRUE(s.input_line(input::Keyword{"Undo"}));
  EXPECT_EQ(s.history.back(), "Nothing to undo.");
  // Bad option text: the message and the same prompt again.
  ASSERT_TRUE(s.input_line(input::Keyword{"mOde"}));
  const auto before = s.current()->drawing;
  (void)s.input_line(input::Text{"x"});
  EXPECT_EQ(s.history.back(), "Invalid option keyword.");
  EXPECT_EQ(s.current()->drawing, before);
  EXPECT_EQ(s.current_prompt()->message, "Enter a trim mode option");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  // Empty space: a quick fence from there.
  ASSERT_TRUE(s.input_line(input::Point{{5, 3}}));
  EXPECT_EQ(s.current_prompt()->message, "Specify next fence point");
  ASSERT_TRUE(s.input_line(input::Point{{5, -3}}));
  test::expect_line(kind_of(s, line), {0, 0}, {3, 0});
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.current()->undo.size(), steps + 1);
}

TEST(ExtendCommand, StandardModeAsksForBoundaryEdges) {
  Session s = test::session_with_drawing();
  (*s.active_document_mut())->header.set("TRIMEXTENDMODE", doc::HeaderValue(0));
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {5, 0, 0}});
  const auto near = test::add(s, doc::Line{{8, -1, 0}, {8, 1, 0}});
  test::add(s, doc::Line{{6, -1, 0}, {6, 1, 0}});
  ASSERT_TRUE(s.submit_line("ex"));
  EXPECT_EQ(s.history.back(), "Select boundary edges ...");
  EXPECT_EQ(s.current_prompt()->message, "Select objects or");
  ASSERT_TRUE(s.input_line(input::Handles{{near}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.current_prompt()->message, "Select object to extend or shift-select to trim");
  ASSERT_TRUE(s.input_line(input::Point{{4.9, 0}}));
  test::expect_line(kind_of(s, line), {0, 0}, {8, 0});
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
}

TEST(TrimCommand, ScriptLinesAnswerThePrompts) {
  Session s = test::session_with_drawing();
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  test::add(s, doc::Line{{3, -1, 0}, {3, 1, 0}});
  test::add(s, doc::Line{{7, -1, 0}, {7, 1, 0}});
  const auto bottom = test::add(s, doc::Line{{0, 5, 0}, {5, 5, 0}});
  test::add(s, doc::Line{{8, 4, 0}, {8, 6, 0}});
  ASSERT_TRUE(engine::run_script(s, "trim\n5,0\n\nex\n4.9,5\n\n"));
  test::expect_line(kind_of(s, line), {0, 0}, {3, 0});
  test::expect_line(kind_of(s, bottom), {0, 5}, {8, 5});
  EXPECT_FALSE(s.active_command);
}

TEST(Trim, PolylinesWithBulgesOpenAndClosed) {
  Session s = test::session_with_drawing();
  // Open: straight, then a half circle (bulge 1) up to (10, 4); a vertical edge at x = 3 and one through the arc.
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}}, {{10, 0}, 1.0}, {{10, 4}}};
  const auto h = test::add(s, pl);
  test::add(s, doc::Line{{3, -1, 0}, {3, 1, 0}});
  test::add(s, doc::Line{{11, 2, 0}, {20, 2, 0}});  // meets the arc at its far point (12, 2)
  auto r = s.run_command("trim", pick_args(h, 6, 0));
  ASSERT_TRUE(r) << r.error().fmt();
  ASSERT_EQ((*r)["handles"].size(), 2u);
  const auto& left = std::get<doc::LwPolyline>(kind_of(s, h));
  ASSERT_EQ(left.vertices.size(), 2u);
  EXPECT_NEAR(left.vertices[1].p.x, 3, 1e-9);
  const auto& right = std::get<doc::LwPolyline>(kind_of(s, hex((*r)["handles"][1])));
  ASSERT_EQ(right.vertices.size(), 2u);  // the upper quarter of the arc, from (12, 2) to (10, 4)
  EXPECT_NEAR(right.vertices[0].p.x, 12, 1e-9);
  EXPECT_NEAR(right.vertices[0].p.y, 2, 1e-9);
  EXPECT_NEAR(right.vertices[0].bulge, std::tan(geom::kPi / 8), 1e-9);
  EXPECT_NEAR(right.vertices[1].p.y, 4, 1e-9);

  // Closed square crossed by one line: two cuts, the side with the pick goes.
  Session c = test::session_with_drawing();
  doc::LwPolyline sq;
  sq.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}};
  sq.closed = true;
  const auto box = test::add(c, sq);
  const auto cutter = test::add(c, doc::Line{{5, -5, 0}, {5, 15, 0}});
  r = c.run_command("trim", pick_args(box, 0, 5));
  ASSERT_TRUE(r) << r.error().fmt();
  const auto& u = std::get<doc::LwPolyline>(kind_of(c, box));
  EXPECT_FALSE(u.closed);
  ASSERT_EQ(u.vertices.size(), 4u);
  EXPECT_NEAR(u.vertices.front().p.x, 5, 1e-9);
  EXPECT_NEAR(u.vertices.front().p.y, 0, 1e-9);
  EXPECT_NEAR(u.vertices.back().p.x, 5, 1e-9);
  EXPECT_NEAR(u.vertices.back().p.y, 10, 1e-9);
  // Once: a closed polyline touched by a single crossing refuses.
  Session once = test::session_with_drawing();
  const auto box2 = test::add(once, sq);
  test::add(once, doc::Line{{5, 5, 0}, {5, 15, 0}});
  EXPECT_EQ(once.run_command("trim", pick_args(box2, 0, 5)).error().fmt(),
            "Curve must intersect cutting edges at least twice.");
  (void)cutter;
}

TEST(Extend, OpenPolylineEndsReachTheEdges) {
  Session s = test::session_with_drawing();
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}}, {{5, 0}}, {{5, 5}}};
  const auto h = test::add(s, pl);
  test::add(s, doc::Line{{0, 9, 0}, {10, 9, 0}});
  test::add(s, doc::Line{{-4, -1, 0}, {-4, 1, 0}});
  ASSERT_TRUE(s.run_command("extend", pick_args(h, 5, 4)));
  auto v = std::get<doc::LwPolyline>(kind_of(s, h)).vertices;
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(v[2].p.y, 9, 1e-9);
  ASSERT_TRUE(s.run_command("extend", pick_args(h, 1, 0)));
  v = std::get<doc::LwPolyline>(kind_of(s, h)).vertices;
  EXPECT_NEAR(v[0].p.x, -4, 1e-9);
  doc::LwPolyline closed = pl;
  closed.closed = true;
  const auto c = test::add(s, closed);
  EXPECT_EQ(s.run_command("extend", pick_args(c, 1, 0)).error().fmt(), "Cannot extend a closed polyline.");
}

TEST(Trim, EllipsesAndEllipticalArcs) {
  Session s = test::session_with_drawing();
  // x²/16 + y²/4 = 1 cut by the y axis: the half away from the pick stays.
  const auto el = test::add(s, doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0, 2 * geom::kPi});
  test::add(s, doc::Line{{0, -5, 0}, {0, 5, 0}});
  auto r = s.run_command("trim", pick_args(el, -4, 0));
  ASSERT_TRUE(r) << r.error().fmt();
  const auto& half = std::get<doc::Ellipse>(kind_of(s, el));
  EXPECT_NEAR(half.start, 1.5 * geom::kPi, 1e-6);
  EXPECT_NEAR(half.end, 0.5 * geom::kPi, 1e-6);
  // The remaining arc cut again by y = 1 (meets it at x = ±2√3): the upper part near the pick goes.
  test::add(s, doc::Line{{-5, 1, 0}, {5, 1, 0}});
  ASSERT_TRUE(s.run_command("trim", pick_args(el, 1, 1.95)));
  const auto& lower = std::get<doc::Ellipse>(kind_of(s, el));
  EXPECT_NEAR(lower.end, geom::kPi / 6, 1e-6);  // the point (2√3, 1) is at parameter 30°

  Session once = test::session_with_drawing();
  const auto full = test::add(once, doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0, 2 * geom::kPi});
  test::add(once, doc::Line{{4, -5, 0}, {4, 5, 0}});  // touches at one point
  EXPECT_EQ(once.run_command("trim", pick_args(full, -4, 0)).error().fmt(),
            "Ellipse must intersect cutting edges at two or more points.");
  EXPECT_EQ(once.run_command("extend", pick_args(full, -4, 0)).error().fmt(), "Cannot extend a closed ellipse.");

  // An elliptical arc from 0 to 90° extended at its end to the line x = -2.
  Session ext = test::session_with_drawing();
  const auto arc = test::add(ext, doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0, geom::kPi / 2});
  test::add(ext, doc::Line{{-2, -5, 0}, {-2, 5, 0}});
  ASSERT_TRUE(ext.run_command("extend", pick_args(arc, 0.1, 2)));
  EXPECT_NEAR(std::get<doc::Ellipse>(kind_of(ext, arc)).end, 2 * geom::kPi / 3, 1e-6);  // cos t = -1/2
}

TEST(Trim, SplinesOpenAndClosed) {
  const auto ends = [](const doc::EntityKind& k) {
    const auto& sp = std::get<doc::Spline>(k);
    const auto d = geom::Spline::domain(sp);
    return std::pair{geom::Spline::point_at(sp, d.lo), geom::Spline::point_at(sp, d.hi)};
  };
  // An arch from (0,0) to (10,0) cut at x = 5: the half away from the pick stays.
  Session s = test::session_with_drawing();
  const auto arch = test::add(s, geom::Spline::clamped_uniform({{0, 0}, {5, 5}, {10, 0}}, 2));
  test::add(s, doc::Line{{5, -10, 0}, {5, 10, 0}});
  auto r = s.run_command("trim", pick_args(arch, 8, 1.9));
  ASSERT_TRUE(r) << r.error().fmt();
  auto [a, b] = ends(kind_of(s, arch));
  EXPECT_NEAR(a.x, 0, 1e-9);
  EXPECT_NEAR(b.x, 5, 1e-7);
  EXPECT_NEAR(b.y, 2.5, 1e-7);
  EXPECT_FALSE(std::get<doc::Spline>(kind_of(s, arch)).closed);
  EXPECT_EQ(s.run_command("trim", pick_args(arch, 1, 0.9)).error().fmt(), "Object does not intersect a cutting edge.");

  // A closed spline crossed twice and picked between the crossings: the rest runs through the seam.
  Session c = test::session_with_drawing();
  ASSERT_TRUE(c.run_command("spline", Json::parse(R"({"fit": [[5,0],[0,5],[-5,0],[0,-5]], "closed": true})")));
  const doc::Handle ring = (*test::drawing(c).model.begin())->handle;
  test::add(c, doc::Line{{-10, 2, 0}, {10, 2, 0}});
  r = c.run_command("trim", pick_args(ring, 0, 5));
  ASSERT_TRUE(r) << r.error().fmt();
  const auto& open = std::get<doc::Spline>(kind_of(c, ring));
  EXPECT_FALSE(open.closed);
  auto [s0, s1] = ends(kind_of(c, ring));
  EXPECT_NEAR(s0.y, 2, 1e-6);
  EXPECT_NEAR(s1.y, 2, 1e-6);
  const auto d = geom::Spline::domain(open);
  EXPECT_LT(geom::Spline::point_at(open, (d.lo + d.hi) / 2).y, -4);
}

TEST(Extend, SplinesAlongTheirEndTangent) {
  Session s = test::session_with_drawing();
  const auto sp = test::add(s, geom::Spline::clamped_uniform({{0, 0}, {5, 0}, {10, 0}}, 2));
  test::add(s, doc::Line{{15, -5, 0}, {15, 5, 0}});
  EXPECT_EQ(s.run_command("extend", pick_args(sp, 1, 0)).error().fmt(), "Object does not intersect an edge.");
  auto r = s.run_command("extend", pick_args(sp, 9, 0));
  ASSERT_TRUE(r) << r.error().fmt();
  const auto& longer = std::get<doc::Spline>(kind_of(s, sp));
  const auto d = geom::Spline::domain(longer);
  EXPECT_NEAR(geom::Spline::point_at(longer, d.hi).x, 15, 1e-7);
  EXPECT_NEAR(geom::Spline::point_at(longer, d.lo).x, 0, 1e-9);
}
