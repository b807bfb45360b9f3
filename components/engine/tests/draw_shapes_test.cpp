// The draw operations and commands: the geometry they add, their refusals, and one undo step each.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kB = 0.41421356237309503;  // a quarter arc
// The closed polyline of the rectangle from (0,0) to (4,2).
const std::vector<double> kRect42 = {1, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 2, 0, 0, 0, 0, 2, 0, 0, 0};

// The numbers that define each kind of geometry, in a fixed order, for comparing with a tolerance.
std::vector<double> flat(const doc::EntityKind& k) {
  std::vector<double> out;
  auto p3 = [&](const geom::Vec3& p) { out.insert(out.end(), {p.x, p.y}); };
  std::visit(doc::overloaded{
                 [&](const doc::Line& l) { p3(l.a), p3(l.b); },
                 [&](const doc::Point& p) { p3(p.p); },
                 [&](const doc::Circle& c) { p3(c.center), out.push_back(c.radius); },
                 [&](const doc::Arc& a) { p3(a.center), out.insert(out.end(), {a.radius, a.start, a.end}); },
                 [&](const doc::Ellipse& e) {
                   p3(e.center), p3(e.major), out.insert(out.end(), {e.ratio, e.start, e.end});
                 },
                 [&](const doc::LwPolyline& pl) {
                   out.insert(out.end(), {pl.closed ? 1.0 : 0.0, pl.const_width});
                   for (const auto& v : pl.vertices)
                     out.insert(out.end(), {v.p.x, v.p.y, v.bulge, v.start_width, v.end_width});
                 },
                 [&](const doc::Ray& r) { p3(r.base), p3(r.dir); },
                 [&](const doc::XLine& r) { p3(r.base), p3(r.dir); },
                 // Splines by their degree, closed flag, fit points and control points.
                 [&](const doc::Spline& sp) {
                   out.insert(out.end(), {double(sp.degree), sp.closed ? 1.0 : 0.0});
                   for (auto p : sp.fit) out.insert(out.end(), {p.x, p.y});
                   out.push_back(double(sp.control.size()));
                 },
                 [&](const doc::Wipeout& w) {
                   for (auto p : w.boundary) out.insert(out.end(), {p.x, p.y});
                 },
                 [&](const doc::Solid& s) {
                   for (const auto& c : s.corners) p3(c);
                 },
                 [&](const auto&) { out.push_back(std::numeric_limits<double>::quiet_NaN()); },
             },
             k);
  return out;
}

void expect_near(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " at " << i;
}

// The geometry of the model-space entities in drawing order.
std::vector<doc::EntityKind> model_kinds(const Session& s) {
  std::vector<doc::EntityKind> out;
  for (const auto& e : test::drawing(s).model) out.push_back(e->kind);
  return out;
}

void expect_model(const Session& s, const std::vector<std::vector<double>>& want, const std::string& what) {
  const auto kinds = model_kinds(s);
  ASSERT_EQ(kinds.size(), want.size()) << what;
  for (std::size_t i = 0; i < kinds.size(); ++i) expect_near(flat(kinds[i]), want[i], what);
}

}  // namespace

TEST(DrawOperations, GeometryAndRefusals) {
  struct Case {
    const char* op;
    const char* args;
    std::vector<std::vector<double>> want;  // the new entities, when there is no error
    const char* error = nullptr;
    const char* name = nullptr;  // the operation named in errors, when not the row
  };
  const double h = kPi / 2;
  const double r2 = std::sqrt(2.0);
  auto ang = [](double y, double x) { return std::fmod(std::atan2(y, x) + 2 * kPi, 2 * kPi); };
  const Case cases[] = {
      // Polylines
      {"pline", R"({"vertices": [[0,0], "x", {"p": [1,0], "bulge": 1}]})", {{0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0}}},
      {"pline", R"({"points": [[0,0],[1,1]], "closed": true, "width": 0.5})", {{1, 0.5, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0}}},
      {"pline", R"({"vertices": [{"x": 1, "y": 0, "bulge": 1}, [2,0]]})", {{0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0}}},
      {"pline", R"({"vertices": [[0,0],[1,1]], "closed": 1})", {{0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0}}},
      {"pline", R"({"vertices": [[0,0]], "width": -1})", {}, "`vertices` needs at least 2 points"},
      {"pline", R"({"vertices": [{"p": [0,0], "startWidth": -1}, [1,1]]})", {}, "`startWidth` must be zero or positive"},
      {"pline", R"({"vertices": [[0,0],[1,1]], "width": -1})", {}, "`width` must be zero or positive"},
      // Circles
      {"circle", R"({"center": [0,0], "diameter": 4})", {{0, 0, 2}}},
      {"circle", R"({"p1": [0,0], "p2": [2,0], "p3": "x"})", {{1, 0, 1}}},
      {"circle", R"({"p1": [1,0], "p2": [0,1], "p3": [-1,0]})", {{0, 0, 1}}},
      {"circle", R"({"center": [0,0], "radius": 0})", {}, "`radius` must be positive"},
      {"circle", R"({"center": [0,0], "radius": 1e-13})", {}, "radius must be positive"},
      {"circle", R"({"center": [0,0]})", {}, "`radius` or `diameter` is required"},
      {"circle", R"({"p1": [0,0], "p2": [1,1], "p3": [2,2]})", {}, "points are collinear"},
      {"circle", R"({"center": [0,0], "radius": 1e308, "p1": 0})", {{0, 0, 1e308}}},
      {"circle", R"({"p1": [-1e308,-1e308], "p2": [1e308,1e308]})", {}, "radius must be positive"},
      {"circle", R"([1, 2])", {}, "give {center, radius} or {p1, p2[, p3]}"},
      // Arcs
      {"arc", R"({"center": [0,0], "radius": 1, "start": 90, "end": 0})", {{0, 0, 1, h, 0}}},
      {"arc", R"({"start": [1,0], "center": [0,0], "end": [0,5]})", {{0, 0, 1, 0, h}}},
      {"arc", R"({"p1": [1,0], "p2": [0,1], "p3": [-1,0]})", {{0, 0, 1, 0, kPi}}},
      {"arc", R"({"p1": [-1,0], "p2": [0,1], "p3": [1,0]})", {{0, 0, 1, 0, kPi}}},
      {"arc", R"({"center": [0,0], "radius": 0, "start": 0, "end": 90})", {}, "these values do not define an arc"},
      {"arc", R"({"center": [0,0], "radius": -1, "start": 0, "end": 90})", {}, "`radius` must be positive"},
      {"arc", R"({"center": [0,0], "radius": 1, "start": 0})", {}, "`end` (number) is required"},
      {"arc", R"({"p1": [0,0], "p2": [1,1], "p3": [2,2]})", {}, "points are collinear"},
      // Ellipses
      {"ellipse", R"({"center": [0,0], "major": [2,0], "ratio": 0.5})", {{0, 0, 2, 0, 0.5, 0, 2 * kPi}}},
      {"ellipse", R"({"center": [0,0], "major": [2,0], "ratio": 1.5})", {}, "ratio must be in (0, 1] and major non-zero"},
      {"ellipse.axis", R"({"p1": [-2,0], "p2": [2,0], "distance": 3})", {{0, 0, 0, -3, 2.0 / 3.0, 0, 2 * kPi}}},
      {"ellipse.axis", R"({"p1": [-2,0], "p2": [2,0], "distance": 1})", {{0, 0, -2, 0, 0.5, 0, 2 * kPi}}},
      {"ellipse.axis", R"({"p1": [-2,0], "p2": [2,0], "distance": 0})", {}, "degenerate ellipse"},
      {"ellipse.arc", R"({"center": [0,0], "major": [2,0], "ratio": 1, "start": 0, "end": 90})",
       {{0, 0, 2, 0, 1, 0, h}}},
      // Points, donuts, rays, solids
      {"point", R"({"at": "3,4"})", {{3, 4}}},
      {"point.multiple", R"({"points": [[1,1],[2,2]]})", {{1, 1}, {2, 2}}},
      {"point", R"({})", {}, "`at` or `points` is required"},
      {"donut", R"({"center": [5,5], "inside": 0, "outside": 2})", {{1, 1, 4.5, 5, 1, 0, 0, 5.5, 5, 1, 0, 0}}},
      {"donut", R"({"center": [0,0], "inside": 1, "outside": 1})", {{1, 0, -0.5, 0, 1, 0, 0, 0.5, 0, 1, 0, 0}}},
      {"donut", R"({"center": [0,0], "inside": 3, "outside": 2})", {}, "`inside` must not be larger than `outside`"},
      {"ray", R"({"base": [1,1], "through": [1,5]})", {{1, 1, 0, 1}}},
      {"ray", R"({"base": [1,1], "through": [1,1]})", {}, "through point equals base"},
      {"solid", R"({"points": [[0,0],[1,0],[0,1]]})", {{0, 0, 1, 0, 0, 1, 0, 1}}},
      {"solid", R"({"points": [[0,0],[1,0],[0,1],[1,1],[0,2]]})", {{0, 0, 1, 0, 0, 1, 1, 1}, {0, 1, 1, 1, 0, 2, 0, 2}}},
      {"solid", R"({"points": [[0,0],[1,0]]})", {}, "`points` needs at least three points"},
      // Polygons
      {"polygon", R"({"sides": 4, "edge": [[0,0],[2,0]]})", {{1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 2, 0, 0, 0}}},
      {"polygon", R"({"sides": 4, "center": [0,0], "radius": 1, "angle": 0})",
       {{1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0, 0, 0, -1, 0, 0, 0}}},
      {"polygon", R"({"sides": 4, "center": [0,0], "radius": 1, "inscribed": false})",
       {{1, 0, 1, -1, 0, 0, 0, 1, 1, 0, 0, 0, -1, 1, 0, 0, 0, -1, -1, 0, 0, 0}}},
      {"polygon", R"({"sides": 2, "center": [0,0], "radius": 1})", {}, "`sides` must be a whole number from 3 to 1024"},
      // Splines
      {"spline", R"({"fit": [[0,0],[1,1],[2,0]]})", {{2, 0, 0, 0, 1, 1, 2, 0, 3}}},
      {"spline", R"({"control": [[0,0],[1,1],[2,0],[3,1]], "degree": 2})", {{2, 0, 4}}},
      {"spline", R"({"fit": [[0,0],[0,0]]})", {}, "need 2+ different fit points"},
      {"spline", R"({"control": [[0,0]]})", {}, "need 2+ control points"},
      {"spline", R"({})", {}, "`fit` or `control` points are required"},
      {"spline", R"({"fit": [[0,0],[1,1]], "knots": "x"})", {}, "`knots` must be \"chord\", \"sqrt\" or \"uniform\""},
      {"spline", R"({"fit": [[0,0],[1,1]], "tolerance": -1})", {}, "`tolerance` must be zero or positive"},
      {"spline", R"({"fit": [[0,0],[1,1]], "startTangent": [0,0]})", {}, "`startTangent` must be a non-zero direction [dx, dy]"},
      // Arc constructions
      {"arc.sea", R"({"start": [0,0], "end": [2,0], "angle": 90})", {{1, 1, r2, 5 * kPi / 4, 7 * kPi / 4}}},
      {"arc.sea", R"({"start": [0,0], "end": [2,0], "angle": -90})", {{1, -1, r2, kPi / 4, 3 * kPi / 4}}},
      {"arc.ser", R"({"start": [0,0], "end": [6,0], "radius": 5})", {{3, 4, 5, ang(-4, -3), ang(-4, 3)}}},
      {"arc.ser", R"({"start": [0,0], "end": [6,0], "radius": -5})", {{3, -4, 5, ang(4, -3), ang(4, 3)}}},
      {"arc.ser", R"({"start": [0,0], "end": [6,0], "radius": 2.9})", {}, "these values do not define an arc", "arc"},
      {"arc.sed", R"({"start": [0,0], "end": [1,1], "direction": [1,0]})", {{0, 1, 1, 3 * kPi / 2, 0}}},
      {"arc.sed", R"({"start": [0,0], "end": [1,1], "direction": 0})", {{0, 1, 1, 3 * kPi / 2, 0}}},
      {"arc.sed", R"({"start": [0,0], "end": [2,0], "direction": [1,0]})", {}, "these values do not define an arc", "arc"},
      {"arc.scl", R"({"start": [1,0], "center": [0,0], "length": 2})", {{0, 0, 1, 0, kPi}}},
      {"arc.csl", R"({"start": [1,0], "center": [0,0], "length": -1})", {{0, 0, 1, 0, 5 * kPi / 3}}},
      {"arc.scl", R"({"start": [1,0], "center": [0,0], "length": 2.5})", {}, "these values do not define an arc", "arc"},
      {"arc.sca", R"({"start": [1,0], "center": [0,0], "angle": 0})", {}, "these values do not define an arc", "arc"},
      {"arc.csa", R"({"start": [1,0], "center": [0,0], "angle": -90})", {{0, 0, 1, 3 * kPi / 2, 0}}},
      {"arc.sce", R"({"start": [1,0], "center": [0,0], "end": [0,5]})", {{0, 0, 1, 0, kPi / 2}}},
      {"arc.cse", R"({"center": [0,0]})", {}, "give start with center and/or end (see params)", "arc"},
      {"arc.sea", R"({"start": [0,0], "end": [1,0]})", {}, "start+end needs `angle`, `direction` or `radius`", "arc"},
      {"arc.csa", R"({"start": [0,0], "center": [1,0]})", {}, "start+center needs `end`, `angle` or `length`", "arc"},
      // Construction lines
      {"xline", R"({"base": [0,0], "through": [0,2]})", {{0, 0, 0, 1}}},
      {"xline", R"({"base": [1,1], "hor": true})", {{1, 1, 1, 0}}},
      {"xline", R"({"base": [0,0], "angle": 90})", {{0, 0, 0, 1}}},
      {"xline", R"({"vertex": [0,0], "start": [1,0], "end": [-1,0]})", {{0, 0, 0, 1}}},
      {"xline", R"({"vertex": [0,0], "start": [2,0], "end": [0,3]})", {{0, 0, std::sqrt(0.5), std::sqrt(0.5)}}},
      {"xline", R"({"vertex": [0,0], "start": [0,0], "end": [0,1]})", {}, "degenerate angle"},
      {"xline", R"({"through": [0,0]})", {}, "`angle` (number) is required"},
      {"xline", R"({})", {}, "`base` is required"},
      {"xline", R"({"base": [0,0], "through": [0,0]})", {}, "through point equals base"},
      // Wipeouts
      {"wipeout", R"({"points": [[0,0],[0,2],[2,2]]})", {{0, 0, 0, 2, 2, 2}}},
      {"wipeout", R"({"points": [[0,0],[1,1],[2,2]]})", {}, "need 3+ points enclosing an area"},
      {"wipeout", R"({"frames": true})", {}, "`points` (3 or more) or `handle` is required"},
      // Rectangles
      {"rectang", R"({"p1": [0,0], "p2": [4,2]})", {kRect42}},
      {"rectang", R"({"p1": [0,0], "area": 8, "length": 4, "breadth": 1})", {kRect42}},
      {"rectang", R"({"p1": [0,0], "p2": [4,2], "fillet": 1.5, "chamfer": [1.5, 1]})", {kRect42}},
      {"rectang", R"({"p1": [0,0], "dimensions": [4, 2], "p2": [-1,-1]})",
       {{1, 0, 0, 0, 0, 0, 0, -4, 0, 0, 0, 0, -4, -2, 0, 0, 0, 0, -2, 0, 0, 0}}},
      {"rectang", R"({"p1": [1,1], "p2": [3,2], "center": true})",
       {{1, 0, -1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 2, 0, 0, 0, -1, 2, 0, 0, 0}}},
      {"rectang", R"({"p1": [0,0], "p2": [4,2], "fillet": 0.5})",
       {{1, 0, 0, 0.5, kB, 0, 0, 0.5, 0, 0, 0, 0, 3.5, 0, kB, 0, 0, 4, 0.5, 0, 0, 0,
         4, 1.5, kB, 0, 0, 3.5, 2, 0, 0, 0, 0.5, 2, kB, 0, 0, 0, 1.5, 0, 0, 0}}},
      {"rectang", R"({"p1": [0,0], "p2": [4,0]})", {}, "rectangle has no area"},
      {"rectang", R"({"p1": [0,0], "area": 8})", {}, "area needs `length` or `breadth`"},
      {"rectang", R"({"p1": [0,0], "p2": [4,2], "chamfer": [-1, 1]})", {}, "`chamfer` distances must be zero or positive"},
      {"rectang", R"({"p2": [4,2]})", {}, "`p1` ([x, y]) is required"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.op) + " " + c.args;
    Session s = test::session_with_drawing();
    auto r = s.run_command(c.op, Json::parse(c.args));
    if (c.error) {
      ASSERT_FALSE(r) << what;
      EXPECT_EQ(r.error().fmt(), fmt::format("invalid parameters for `{}`: {}", c.name ? c.name : c.op, c.error)) << what;
      EXPECT_TRUE(test::drawing(s).model.empty()) << what;
      EXPECT_TRUE(s.current()->undo.empty()) << what;
      continue;
    }
    ASSERT_TRUE(r) << what << ": " << r.error().fmt();
    expect_model(s, c.want, what);
    EXPECT_EQ(s.current()->undo.size(), 1u) << what;
  }
}

TEST(DrawOperations, ResultsNameTheNewHandles) {
  Session s = test::session_with_drawing();
  EXPECT_EQ(*s.run_command("circle", Json::parse(R"({"center": [0,0], "radius": 1})")), Json::parse(R"({"handle": "100"})"));
  EXPECT_EQ(*s.run_command("solid", Json::parse(R"({"points": [[0,0],[1,0],[0,1],[1,1],[0,2]]})")),
            Json::parse(R"({"handles": ["101", "102"]})"));
  ASSERT_EQ(s.current()->undo.size(), 2u);
  EXPECT_EQ(s.current()->undo.back().label, "2D Solid");
}

TEST(DrawCommands, ScriptsDrawOneUndoStepEach) {
  struct Case {
    const char* script;
    std::vector<std::vector<double>> want;
    const char* label;
  };
  const double b45 = std::tan(kPi / 8);
  const double r2 = std::sqrt(2.0);
  const Case cases[] = {
      {"circle 0,0 5", {{0, 0, 5}}, "Circle"},
      {"c 0,0 d 10", {{0, 0, 5}}, "Circle"},
      {"circle 0,0 3,4", {{0, 0, 5}}, "Circle"},
      {"circle 2p 0,0 10,0", {{5, 0, 5}}, "Circle"},
      {"circle 3p 1,0 0,1 -1,0", {{0, 0, 1}}, "Circle"},
      {"arc 1,0 0,1 -1,0", {{0, 0, 1, 0, kPi}}, "Arc"},
      {"a c 0,0 1,0 0,1", {{0, 0, 1, 0, kPi / 2}}, "Arc"},
      {"arc 0,0 e 2,0 1,0", {{1, 0, 1, kPi, 0}}, "Arc"},
      {"arc 0,0 c 1,0 2,0", {{1, 0, 1, kPi, 0}}, "Arc"},
      {"pline 0,0 10,0 a 20,10 l 20,20 c",
       {{1, 0, 0, 0, 0, 0, 0, 10, 0, b45, 0, 0, 20, 10, 0, 0, 0, 20, 20, 0, 0, 0}},
       "Polyline"},
      {"pl 0,0 w 1\n\n5,0 u 6,0\n", {{0, 1, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0}}, "Polyline"},
      {"pline 0,0 w 0 2 5,0 5,5\n", {{0, 0, 0, 0, 0, 0, 2, 5, 0, 0, 2, 2, 5, 5, 0, 0, 0}}, "Polyline"},
      {"polygon 4 0,0 c 1", {{1, 0, 1, -1, 0, 0, 0, 1, 1, 0, 0, 0, -1, 1, 0, 0, 0, -1, -1, 0, 0, 0}}, "Polygon"},
      {"pol 3 e 0,0 2,0", {{1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, std::sqrt(3.0), 0, 0, 0}}, "Polygon"},
      {"polygon 4 0,0 i 0,1", {{1, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0, 0}}, "Polygon"},
      {"po 3,3", {{3, 3}}, "Point"},
      {"rectang 0,0 4,2", {kRect42}, "Rectangle"},
      {"so 0,0 1,0 0,1 1,1 0,2\n", {{0, 0, 1, 0, 0, 1, 1, 1}, {0, 1, 1, 1, 0, 2, 0, 2}}, "2D Solid"},
      {"circle.cd 1,1 4", {{1, 1, 2}}, "Center, Diameter"},
      {"circle.2p 0,0 0,4", {{0, 2, 2}}, "2 Points"},
      {"circle.3p 1,0 0,1 -1,0", {{0, 0, 1}}, "3 Points"},
      {"wipeout 0,0 2,0 u 4,0 4,4\n", {{0, 0, 4, 0, 4, 4}}, "Wipeout"},
      {"ellipse 0,0 10,0 2", {{5, 0, -5, 0, 0.4, 0, 2 * kPi}}, "Ellipse"},
      {"el c 0,0 5,0 0,2", {{0, 0, 5, 0, 0.4, 0, 2 * kPi}}, "Ellipse"},
      {"ellipse 0,0 10,0 r 60", {{5, 0, -5, 0, 0.5, 0, 2 * kPi}}, "Ellipse"},
      {"ellipse 0,0 2,0 1,4", {{1, 0, 0, -4, 0.25, 0, 2 * kPi}}, "Ellipse"},
      {"ellipse a c 0,0 2,0 1 0 90", {{0, 0, 2, 0, 0.5, 0, kPi / 2}}, "Ellipse"},
      {"xline 0,0 1,1 0,1\n", {{0, 0, 1 / r2, 1 / r2}, {0, 0, 0, 1}}, "Construction Line"},
      {"xl h 0,5\n", {{0, 5, 1, 0}}, "Construction Line"},
      {"xline b 0,0 1,0 0,1\n", {{0, 0, 1 / r2, 1 / r2}}, "Construction Line"},
      {"spline 0,0 1,1 2,0\n", {{2, 0, 0, 0, 1, 1, 2, 0, 3}}, "Spline"},
      {"spl 0,0 1,1 2,0 c", {{3, 1, 0, 0, 1, 1, 2, 0, 6}}, "Spline"},
      {"rec 0,0 d 4 2 9,9", {kRect42}, "Rectangle"},
      {"rectang 0,0 a 8 w 2", {kRect42}, "Rectangle"},
      {"rectang ce 2,1 4,2", {kRect42}, "Rectangle"},
      {"rectang 0,0 r 90 2,4", {{1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 2, 4, 0, 0, 0, 2, 0, 0, 0, 0}}, "Rectangle"},
      {"donut 0 2 5,5 1,1\n", {{1, 1, 4.5, 5, 1, 0, 0, 5.5, 5, 1, 0, 0}, {1, 1, 0.5, 1, 1, 0, 0, 1.5, 1, 1, 0, 0}}, "Donut"},
      {"ray 0,0 0,0 1,0 3,3\n", {{0, 0, 1, 0}, {0, 0, 1 / r2, 1 / r2}}, "Ray"},
  };
  for (const Case& c : cases) {
    Session s = test::session_with_drawing();
    ASSERT_TRUE(s.run_script(c.script)) << c.script;
    if (s.active_command) {
      ASSERT_TRUE(s.input_line(input::Enter{})) << c.script;
    }
    EXPECT_FALSE(s.active_command) << c.script;
    expect_model(s, c.want, c.script);
    ASSERT_EQ(s.current()->undo.size(), 1u) << c.script;
    EXPECT_EQ(s.current()->undo.back().label, c.label) << c.script;
    ASSERT_TRUE(s.undo_one());
    EXPECT_TRUE(test::drawing(s).model.empty()) << c.script;
  }
}

// A wrong answer prints the message and asks again; the drawing stays as it was.
TEST(DrawCommands, BadAnswersAskAgain) {
  struct Case {
    const char* start;   // script that starts the command and reaches the prompt
    PromptInput answer;  // the bad answer
    const char* message;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"circle", input::Text{"abc"}, "Point or option keyword required."},
      {"circle", input::Point{{nan, 0}}, "Invalid point."},
      {"circle 0,0", input::Text{"abc"}, "Requires numeric distance or second point."},
      {"circle 0,0", input::Text{"0"}, "Value must be positive and nonzero."},
      {"circle 0,0", input::Text{"-3"}, "Value must be positive and nonzero."},
      {"circle 0,0", input::Point{{0, 0}}, "Value must be positive and nonzero."},
      {"circle 0,0", input::Point{{nan, 1}}, "Invalid point."},
      {"circle -1e308,-1e308", input::Point{{1e308, 1e308}}, "Value must be positive and nonzero."},
      {"circle 2p -1e308,-1e308", input::Point{{1e308, 1e308}}, "Invalid point."},
      {"circle 2p", input::Text{"abc"}, "Invalid point."},
      {"circle 3p 0,0 1,1", input::Point{{2, 2}}, "The three points are collinear; specify another third point."},
      {"arc 0,0 1,1", input::Point{{2, 2}}, "Invalid arc for these values."},
      {"arc", input::Text{"abc"}, "Point or option keyword required."},
      {"arc 0,0", input::Point{{0, 0}}, "Invalid point."},
      {"pline 0,0", input::Text{"abc"}, "Point or option keyword required."},
      {"pline 0,0 w", input::Text{"abc"}, "Requires a distance."},
      {"pline 0,0", input::Point{{nan, 0}}, "Invalid point."},
      {"polygon", input::Text{"2"}, "Requires an integer between 3 and 1024."},
      {"polygon 4", input::Text{"abc"}, "Point or option keyword required."},
      {"polygon 4 0,0 i", input::Text{"abc"}, "Requires numeric distance or second point."},
      {"polygon 4 0,0 i", input::Text{"nan"}, "Requires numeric distance or second point."},
      {"polygon 4 e 0,0", input::Point{{0, 0}}, "Value must be positive and nonzero."},
      {"donut", input::Text{"abc"}, "Requires a distance."},
      {"ray", input::Point{{nan, nan}}, "Invalid point."},
      {"solid 0,0", input::Text{"abc"}, "Invalid point."},
      {"rectang 0,0", input::Point{{4, 0}}, "The rectangle has no area."},
      {"spline 0,0", input::Text{"abc"}, "Point or option keyword required."},
      {"wipeout 0,0 1,1 2,2", input::Enter{}, "A wipeout needs three or more points enclosing an area."},
      {"wipeout f", input::Text{"maybe"}, "Frames mode must be ON, OFF or Display."},
      {"ellipse 0,0 10,0", input::Text{"abc"}, "Requires a distance."},
      {"ellipse 0,0 10,0 r", input::Text{"90"}, "Requires an angle between 0 and 89.4 degrees."},
      {"ellipse a c 0,0 2,0 1", input::Text{"abc"}, "Requires an angle."},
      {"xline b 0,0 1,0", input::Point{{0, 0}}, "Invalid angle."},
      {"xline a", input::Text{"abc"}, "Requires a valid angle."},
      {"xline o", input::Text{"-1"}, "Requires a non-negative distance."},
      {"xline", input::Text{"abc"}, "Invalid input."},
      {"spline 0,0 t", input::Point{{0, 0}}, "The tangent point must differ from the fit point."},
      {"spline 0,0 l", input::Text{"-1"}, "Requires a non-negative number."},
      {"rectang 0,0 a", input::Text{"-1"}, "Value must be positive."},
      // PLINE's arc options and Length
      {"pline 0,0 a a", input::Text{"abc"}, "Requires an angle."},
      {"pline 0,0 a a", input::Text{"0"}, "The included angle must be between 0 and 360 degrees."},
      {"pline 0,0 a a", input::Text{"360"}, "The included angle must be between 0 and 360 degrees."},
      {"pline 0,0 a a", input::Point{{1, 1}}, "Invalid arc for these values."},
      {"pline 0,0 a a 90", input::Text{"abc"}, "Point or option keyword required."},
      {"pline 0,0 a r", input::Text{"0"}, "Requires a nonzero radius."},
      {"pline 0,0 a r", input::Text{"abc"}, "Requires a nonzero radius."},
      {"pline 0,0 a r 1", input::Point{{5, 0}}, "Invalid arc for these values."},
      {"pline 0,0 a a 90 r", input::Text{"-1"}, "Requires a positive radius."},
      {"pline 0,0 a a 90 r 1", input::Point{{0, 0}}, "Requires a direction."},
      {"pline 0,0 a ce", input::Point{{0, 0}}, "Invalid arc for these values."},
      {"pline 0,0 a ce 1,0 l", input::Text{"abc"}, "Requires a distance."},
      {"pline 0,0 a d", input::Text{"abc"}, "Requires an angle."},
      {"pline 0,0 a d", input::Point{{0, 0}}, "Requires a direction."},
      {"pline 0,0 a s", input::Point{{nan, 0}}, "Invalid point."},
      {"pline 0,0 l", input::Text{"-1"}, "Requires a positive length."},
  };
  for (const Case& c : cases) {
    Session s = test::session_with_drawing();
    ASSERT_TRUE(s.run_script(c.start)) << c.start;
    ASSERT_TRUE(s.active_command) << c.start;
    const std::string prompt = s.prompt_text();
    const DrawingPtr before = s.current()->drawing;
    ASSERT_TRUE(s.input_line(c.answer)) << c.start;
    EXPECT_EQ(s.history.back(), c.message) << c.start;
    EXPECT_EQ(s.prompt_text(), prompt) << c.start;
    EXPECT_EQ(s.current()->drawing, before) << c.start;
  }
}

TEST(DrawCommands, PromptsDefaultsAndRememberedValues) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.submit_typed_line("circle"));
  EXPECT_EQ(s.prompt_text(), "CIRCLE Specify center point for circle or [3P/2P/Ttr (tan tan radius)]:");
  ASSERT_TRUE(s.submit_typed_line("0,0"));
  EXPECT_EQ(s.prompt_text(), "CIRCLE Specify radius of circle or [Diameter]:");
  ASSERT_TRUE(s.submit_typed_line("2.5"));
  EXPECT_EQ(test::drawing(s).header.real_or("CIRCLERAD", 0), 2.5);
  // The next circle offers the last radius and Enter takes it.
  ASSERT_TRUE(s.run_script("circle 10,0"));
  EXPECT_EQ(s.prompt_text(), "CIRCLE Specify radius of circle or [Diameter] <2.5000>:");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  expect_model(s, {{0, 0, 2.5}, {10, 0, 2.5}}, "circles");

  ASSERT_TRUE(s.run_script("donut 1 3 0,0\n\n"));
  ASSERT_TRUE(s.run_script("donut"));
  EXPECT_EQ(s.prompt_text(), "DONUT Specify inside diameter of donut <1.0000>:");
  EXPECT_EQ(s.history.back(), "Command: DONUT");

  Session p = test::session_with_drawing();
  ASSERT_TRUE(p.run_script("pline 0,0"));
  EXPECT_EQ(p.history.back(), "Current line-width is 0.0000");
  EXPECT_EQ(p.prompt_text(), "PLINE Specify next point or [Arc/Halfwidth/Length/Undo/Width]:");
  ASSERT_TRUE(p.run_script("1,0 a"));
  EXPECT_EQ(p.prompt_text(), "PLINE Specify endpoint of arc or [Angle/CEnter/CLose/Direction/Halfwidth/Line/Radius/Second pt/Undo/Width]:");
  ASSERT_TRUE(p.run_script("h 1"));
  EXPECT_EQ(p.prompt_text(), "PLINE Specify ending half-width <1.0000>:");

  Session q = test::session_with_drawing();
  ASSERT_TRUE(q.run_script("point 1,1"));
  EXPECT_EQ(q.history[q.history.size() - 1], "Current point modes:  PDMODE=0  PDSIZE=0.0000");
  EXPECT_FALSE(q.active_command);
  ASSERT_TRUE(q.run_script("polygon"));
  EXPECT_EQ(q.prompt_text(), "POLYGON Enter number of sides <4>:");
}

TEST(DrawCommands, PolylineUndoBackToOneVertexTakesItOutOfTheDrawing) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.run_script("pline 0,0 5,0"));
  EXPECT_EQ(test::drawing(s).model.count(), 1u);
  ASSERT_TRUE(s.run_script("u"));
  EXPECT_TRUE(test::drawing(s).model.empty());
  ASSERT_TRUE(s.run_script("u u 3,3 4,4"));
  EXPECT_EQ(s.history.back(), "Current line-width is 0.0000");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  expect_model(s, {{0, 0, 3, 3, 0, 0, 0, 4, 4, 0, 0, 0}}, "after undo");
}

TEST(DrawOperations, ConstructionLinesParallelToALine) {
  Session s = test::session_with_drawing();
  const doc::Handle line = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  const doc::Handle circle = test::add(s, doc::Circle{{0, 0, 0}, 1});
  const std::string h = line.to_hex(), c = circle.to_hex();
  ASSERT_TRUE(s.run_command("xline", Json{{"handle", h}, {"distance", 2}, {"side", {5, -5}}}));
  ASSERT_TRUE(s.run_command("xline", Json{{"handle", h}, {"through", "3,3"}}));
  auto r = s.run_command("xline", Json{{"handle", c}, {"through", "3,3"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().fmt(), "Select a line object.");
  expect_model(s, {{0, 0, 10, 0}, {0, 0, 1}, {0, -2, 1, 0}, {3, 3, 1, 0}}, "parallels");
}

TEST(DrawOperations, WipeoutsFromPolylinesAndFrameModes) {
  Session s = test::session_with_drawing();
  doc::LwPolyline square;
  square.closed = true;
  square.vertices = {{{0, 0}}, {{2, 0}}, {{2, 2}}, {{0, 2}}};
  const doc::Handle pl = test::add(s, square);
  doc::LwPolyline bulged = square;
  bulged.vertices[1].bulge = 1;
  const doc::Handle arc = test::add(s, bulged);
  square.closed = false;
  const doc::Handle open = test::add(s, square);
  struct Case {
    Json args;
    const char* error;
  };
  const Case refused[] = {
      {{{"handle", arc.to_hex()}}, "Polylines with arc segments cannot be used for wipeouts."},
      {{{"handle", open.to_hex()}}, "The polyline must be closed with at least three vertices."},
      {{{"frames", "maybe"}}, "Frames mode must be ON, OFF or Display."},
  };
  for (const auto& c : refused) {
    auto r = s.run_command("wipeout", c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().fmt(), c.error);
  }
  for (const char* word : {"Display but not plot", "display", "D", "2"}) {
    EXPECT_EQ(*s.run_command("wipeout", Json{{"frames", word}}), Json::parse(R"({"WIPEOUTFRAME": 2})")) << word;
  }
  EXPECT_EQ(*s.run_command("wipeout", Json{{"frames", "off"}}), Json::parse(R"({"WIPEOUTFRAME": 0})"));
  ASSERT_TRUE(s.run_command("wipeout", Json{{"handle", pl.to_hex()}, {"erase", true}}));
  EXPECT_FALSE(test::drawing(s).model.get(pl));
  EXPECT_EQ(test::drawing(s).model.count(), 3u);
}

TEST(DrawOperations, CircleConstructionsRememberTheRadius) {
  struct Case {
    const char* op;
    const char* args;
    std::vector<std::vector<double>> want;
    const char* error = nullptr;
  };
  const Case cases[] = {
      {"circle.cd", R"({"center": [0,0], "diameter": -4})", {{0, 0, 2}}},
      {"circle.2p", R"({"p1": [0,0], "p2": [2,0], "p3": "x"})", {{1, 0, 1}}},
      {"circle.3p", R"({"p1": [1,0], "p2": [0,1], "p3": [-1,0]})", {{0, 0, 1}}},
      {"circle.cd", R"({"center": [0,0], "diameter": 0})", {}, "radius must be positive"},
      {"circle.3p", R"({"p1": [0,0], "p2": [1,1], "p3": [2,2]})", {}, "points are collinear"},
      {"circle.cd", R"({})", {}, "give {center, diameter}, {p1, p2} or {p1, p2, p3}"},
  };
  for (const Case& c : cases) {
    Session s = test::session_with_drawing();
    auto r = s.run_command(c.op, Json::parse(c.args));
    if (c.error) {
      ASSERT_FALSE(r) << c.args;
      EXPECT_EQ(r.error().fmt(), fmt::format("invalid parameters for `circle`: {}", c.error));
      EXPECT_TRUE(test::drawing(s).model.empty());
      continue;
    }
    ASSERT_TRUE(r) << c.args;
    expect_model(s, c.want, c.args);
    EXPECT_EQ(test::drawing(s).header.real_or("CIRCLERAD", 0), c.want[0][2]) << c.args;
  }
}

TEST(DrawOperations, CenterMarksAndLinesOnTheCenterLinetype) {
  Session s = test::session_with_drawing();
  const doc::Handle circle = test::add(s, doc::Circle{{1, 1, 0}, 5});
  const doc::Handle ellipse = test::add(s, doc::Ellipse{});
  const doc::Handle l1 = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  const doc::Handle l2 = test::add(s, doc::Line{{10, 2, 0}, {0, 2, 0}});
  const doc::Handle dot = test::add(s, doc::Line{{3, 3, 0}, {3, 3, 0}});
  auto r = s.run_command("centermark", Json{{"handle", circle.to_hex()}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["handles"].size(), 2u);
  ASSERT_TRUE(s.run_command("centerline", Json{{"h1", l1.to_hex()}, {"h2", l2.to_hex()}}));
  const auto kinds = model_kinds(s);
  ASSERT_EQ(kinds.size(), 8u);
  expect_near(flat(kinds[5]), {-4.12, 1, 6.12, 1}, "horizontal mark");
  expect_near(flat(kinds[6]), {1, -4.12, 1, 6.12}, "vertical mark");
  expect_near(flat(kinds[7]), {-0.12, 1, 10.12, 1}, "center line");
  int centered = 0;
  for (const auto& e : test::drawing(s).model) centered += e->common.linetype == "CENTER";
  EXPECT_EQ(centered, 3);
  int center_types = 0;
  for (const auto& lt : test::drawing(s).linetypes) center_types += lt.name == "CENTER";
  EXPECT_EQ(center_types, 1);

  struct Refusal {
    const char* op;
    Json args;
    const char* error;
  };
  const Refusal refused[] = {
      {"centermark", Json{{"handle", ellipse.to_hex()}}, "Select a circle or arc."},
      {"centerline", Json{{"h1", dot.to_hex()}, {"h2", dot.to_hex()}}, "The lines do not define a center line."},
      {"centerline", Json{{"h1", circle.to_hex()}, {"h2", l1.to_hex()}}, "Select a line."},
      {"centerline", Json{{"h1", l1.to_hex()}}, "invalid parameters for `centerline`: `h2` is required"},
  };
  for (const auto& c : refused) {
    auto bad = s.run_command(c.op, c.args);
    ASSERT_FALSE(bad) << c.error;
    EXPECT_EQ(bad.error().fmt(), c.error);
  }
  EXPECT_EQ(test::drawing(s).model.count(), 8u);
}
