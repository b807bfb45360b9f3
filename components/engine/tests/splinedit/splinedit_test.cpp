#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/splinedit/splinedit.hpp"
#include "engine/session.hpp"
#include "geom/spline_fit.hpp"
#include "../test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;
using geom::Spline;
using geom::Vec2;

namespace {

Spline fitted(std::vector<Vec2> pts, bool closed = false) { return geom::spline_fit::fit(pts, closed, geom::FitOptions{}); }
Spline control_only() { return Spline::clamped_uniform({{0, 0}, {1, 2}, {3, 2}, {4, 0}, {6, 1}}, 3); }

const doc::Entity& entity(const Session& s, doc::Handle h) { return *test::drawing(s).entity(h); }
const Spline& spline_of(const Session& s, doc::Handle h) { return std::get<Spline>(entity(s, h).kind); }

CmdResult<Json> run_splinedit(Session& s, doc::Handle h, Json args) {
  args["handle"] = h.to_hex();
  return s.run_command("splinedit", args);
}
std::string error_text(Session& s, doc::Handle h, Json args) {
  auto r = run_splinedit(s, h, std::move(args));
  return r ? std::string("(no error)") : r.error().fmt();
}

bool near(Vec2 a, Vec2 b, double tol = 1e-9) { return (a - b).length() <= tol; }

}  // namespace

// Every refusal names its cause and leaves the spline as it was.
TEST(SplineditOperation, RefusalsChangeNothing) {
  struct Case {
    Spline spline;
    const char* args;
    const char* error;
  };
  Spline closed_fit = fitted({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
  Spline weighted = control_only();
  const Case cases[] = {
      {control_only(), R"({})", "invalid parameters for `splinedit`: `option` is required"},
      {control_only(), R"({"option": 3})", "invalid parameters for `splinedit`: `option` is required"},
      {control_only(), R"({"option": "bend"})", "invalid parameters for `splinedit`: unknown option"},
      {control_only(), R"({"option": "vertexmove", "index": 2.0, "to": [1, 1]})",
       "invalid parameters for `splinedit`: `index` is required"},
      {control_only(), R"({"option": "vertexmove", "index": 5, "to": [1, 1]})",
       "invalid parameters for `splinedit`: control point index out of range"},
      {control_only(), R"({"option": "vertexmove", "index": 1})",
       "invalid parameters for `splinedit`: `to` ([x, y]) is required"},
      {control_only(), R"({"option": "fitmove", "index": 0, "to": [1, 1]})", "The spline has no fit data."},
      {control_only(), R"({"option": "kink", "at": [1, 1]})", "The spline has no fit data."},
      {control_only(), R"({"option": "refit"})", "The spline has no fit data; give `fit` points."},
      {control_only(), R"({"option": "refit", "fit": [[1, 1]]})", "The spline has no fit data; give `fit` points."},
      {fitted({{0, 0}, {2, 1}, {4, 0}}), R"({"option": "fitmove", "index": 3, "to": [1, 1]})",
       "invalid parameters for `splinedit`: fit point index out of range"},
      {fitted({{0, 0}, {2, 1}, {4, 0}}), R"({"option": "fitadd", "index": 3, "to": [1, 1]})",
       "invalid parameters for `splinedit`: fit point index out of range"},
      {fitted({{0, 0}, {2, 1}}), R"({"option": "fitdelete", "index": 0})", "A spline needs at least 2 fit points."},
      {closed_fit, R"({"option": "fitdelete", "index": 0})", "(no error)"},
      {fitted({{0, 0}, {2, 1}, {4, 0}}), R"({"option": "fitdelete"})",
       "invalid parameters for `splinedit`: `index` is required"},
      {closed_fit, R"({"option": "tangents", "start": [1, 0]})", "A closed spline has no end tangents."},
      {fitted({{0, 0}, {2, 1}, {4, 0}}), R"({"option": "tangents", "start": [0, 0]})",
       "invalid parameters for `splinedit`: `start` must be a direction [dx, dy]"},
      {fitted({{0, 0}, {2, 1}, {4, 0}}), R"({"option": "tangents", "end": "x"})",
       "invalid parameters for `splinedit`: `end` must be a direction [dx, dy]"},
      {fitted({{0, 0}, {2, 1}, {4, 0}}), R"({"option": "tolerance", "tolerance": -1})",
       "Requires a non-negative fit tolerance."},
      {fitted({{0, 0}, {2, 1}, {4, 0}}), R"({"option": "tolerance"})",
       "invalid parameters for `splinedit`: `tolerance` (number) is required"},
      {control_only(), R"({"option": "weight", "index": 1, "weight": 0})", "Requires a positive weight."},
      {control_only(), R"({"option": "weight", "index": 9, "weight": 2})",
       "invalid parameters for `splinedit`: control point index out of range"},
      {control_only(), R"({"option": "elevate"})", "invalid parameters for `splinedit`: `order` is required"},
      {control_only(), R"({"option": "elevate", "order": 27})", "Requires an order between 4 and 26."},
      {control_only(), R"({"option": "elevate", "order": 3})", "Requires an order between 4 and 26."},
      {Spline::clamped_uniform({{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 3), R"({"option": "vertexdelete", "index": 1})",
       "A spline of degree 3 needs at least 4 control points."},
      {control_only(), R"({"option": "join", "handles2": "101"})",
       "invalid parameters for `splinedit`: `handles` must be an array of object handles, got \"101\""},
      {control_only(), R"({"option": "join", "handles2": ["100"]})", "Select objects to join to the spline."},
      {closed_fit, R"({"option": "join", "handles2": ["101"]})", "Cannot join to a closed spline."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Session s = test::session_with_drawing();
    const doc::Handle h = test::add(s, c.spline);
    test::add(s, doc::Line{{20, 20, 0}, {30, 20, 0}});
    const Spline before = spline_of(s, h);
    EXPECT_EQ(error_text(s, h, Json::parse(c.args)), c.error);
    if (std::string(c.error) != "(no error)") EXPECT_EQ(spline_of(s, h), before);
  }
}

TEST(SplineditOperation, TargetMustBeAnEditableSpline) {
  Session s = test::session_with_drawing();
  const doc::Handle line = test::add(s, doc::Line{{0, 0, 0}, {1, 0, 0}});
  EXPECT_EQ(error_text(s, line, {{"option", "close"}}), "Object selected is not a spline.");
  EXPECT_EQ(test::error_of(s, "splinedit", R"({"option": "close"})"),
            "invalid parameters for `splinedit`: `handle` is required");
  const doc::Handle h = test::add(s, control_only());
  (*s.active_document_mut())->layers[0].locked = true;
  EXPECT_EQ(error_text(s, h, {{"option", "close"}}), "The object is on a locked layer.");
}

TEST(SplineditOperation, CloseAndOpen) {
  Session s = test::session_with_drawing();
  // A control-point spline closes by repeating its first point; the degree keeps below the count.
  Spline two = Spline::clamped_uniform({{0, 0}, {4, 0}, {4, 4}}, 2);
  two.weights = {1, 2, 1};
  const doc::Handle h = test::add(s, two);
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "Close"}}));
  const Spline& c = spline_of(s, h);
  EXPECT_TRUE(c.closed);
  EXPECT_EQ(c.control.size(), 4u);
  EXPECT_TRUE(near(c.control.back(), c.control.front()));
  EXPECT_TRUE(c.weights.empty());
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "CLOSE"}}));
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "open"}}));
  EXPECT_FALSE(spline_of(s, h).closed);
  EXPECT_EQ(spline_of(s, h).control.size(), 3u);

  Spline small = Spline::clamped_uniform({{0, 0}, {4, 0}}, 1);
  small.degree = 1;
  const doc::Handle l = test::add(s, small);
  ASSERT_TRUE(run_splinedit(s, l, {{"option", "close"}}));
  EXPECT_LE(spline_of(s, l).degree, 2u);

  // Opening a fitted closed spline whose last fit point repeats the first drops that repeat.
  Spline looped = fitted({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
  looped.fit.push_back(looped.fit.front());
  const doc::Handle f = test::add(s, looped);
  ASSERT_TRUE(run_splinedit(s, f, {{"option", "open"}}));
  EXPECT_FALSE(spline_of(s, f).closed);
  EXPECT_EQ(spline_of(s, f).fit.size(), 4u);
  ASSERT_TRUE(run_splinedit(s, f, {{"option", "close"}}));
  EXPECT_TRUE(spline_of(s, f).closed);
  EXPECT_EQ(spline_of(s, f).fit.size(), 4u);
}

TEST(SplineditOperation, ToPolylineSamplesByPrecision) {
  struct Case {
    Json precision;
    std::size_t vertices;
  };
  // An open spline of 5 control points: precision × 5 segments.
  const Case cases[] = {{Json(), 51},  {Json(0), 6},   {Json(150), 496}, {Json(2.5), 51},
                        {Json(-1), 51}, {Json(12.0), 51}, {Json(3), 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.precision.dump());
    Session s = test::session_with_drawing();
    const doc::Handle h = test::add(s, control_only());
    Json args{{"option", "polyline"}};
    if (!c.precision.is_null()) args["precision"] = c.precision;
    ASSERT_TRUE(run_splinedit(s, h, args));
    const auto& pl = std::get<doc::LwPolyline>(entity(s, h).kind);
    EXPECT_EQ(pl.vertices.size(), c.vertices);
    EXPECT_TRUE(near(pl.vertices.front().p, {0, 0}));
    EXPECT_TRUE(near(pl.vertices.back().p, {6, 1}));
    EXPECT_FALSE(pl.closed);
  }
  Session s = test::session_with_drawing();
  Spline closed = Spline::clamped_uniform({{0, 0}, {4, 0}, {4, 4}, {0, 0}}, 2);
  closed.closed = true;
  const doc::Handle h = test::add(s, closed);
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "polyline"}, {"precision", 10}}));
  const auto& pl = std::get<doc::LwPolyline>(entity(s, h).kind);
  EXPECT_EQ(pl.vertices.size(), 40u);
  EXPECT_TRUE(pl.closed);
}

TEST(SplineditOperation, FitPointEditsKeepKinksTogether) {
  Session s = test::session_with_drawing();
  // Fit points with a kink (a doubled point) at index 1 and 2.
  Spline k = fitted({{0, 0}, {2, 2}, {2, 2}, {4, 0}, {6, 1}});
  k.fit = {{0, 0}, {2, 2}, {2, 2}, {4, 0}, {6, 1}};
  const doc::Handle h = test::add(s, k);
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "fitadd"}, {"index", 1}, {"to", {3, 3}}}));
  EXPECT_EQ(spline_of(s, h).fit, (std::vector<Vec2>{{0, 0}, {2, 2}, {2, 2}, {3, 3}, {4, 0}, {6, 1}}));
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "fitadd"}, {"index", 1}, {"to", {1, 1}}, {"before", true}}));
  EXPECT_EQ(spline_of(s, h).fit, (std::vector<Vec2>{{0, 0}, {1, 1}, {2, 2}, {2, 2}, {3, 3}, {4, 0}, {6, 1}}));
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "fitmove"}, {"index", 2}, {"to", {2, 5}}}));
  EXPECT_EQ(spline_of(s, h).fit, (std::vector<Vec2>{{0, 0}, {1, 1}, {2, 5}, {2, 5}, {3, 3}, {4, 0}, {6, 1}}));
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "fitdelete"}, {"index", 3}}));
  EXPECT_EQ(spline_of(s, h).fit, (std::vector<Vec2>{{0, 0}, {1, 1}, {3, 3}, {4, 0}, {6, 1}}));
  // The curve passes through its fit points.
  const Spline& now = spline_of(s, h);
  EXPECT_TRUE(near(Spline::point_at(now, Spline::domain(now).lo), {0, 0}, 1e-6));
  EXPECT_TRUE(near(Spline::point_at(now, Spline::domain(now).hi), {6, 1}, 1e-6));
}

TEST(SplineditOperation, KinkDoublesAFitPoint) {
  Session s = test::session_with_drawing();
  const doc::Handle h = test::add(s, fitted({{0, 0}, {2, 2}, {4, 0}, {6, 2}}));
  // At a fit point the point is doubled; a second time nothing more is added.
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "kink"}, {"at", {2, 2}}}));
  EXPECT_EQ(spline_of(s, h).fit, (std::vector<Vec2>{{0, 0}, {2, 2}, {2, 2}, {4, 0}, {6, 2}}));
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "kink"}, {"at", {2, 2}}}));
  EXPECT_EQ(spline_of(s, h).fit.size(), 5u);
  // Near the start of an open spline the kink still goes after the first fit point.
  const doc::Handle g = test::add(s, fitted({{0, 0}, {2, 2}, {4, 0}, {6, 2}}));
  ASSERT_TRUE(run_splinedit(s, g, {{"option", "kink"}, {"at", {0.2, 0.3}}}));
  const auto& fit = spline_of(s, g).fit;
  ASSERT_EQ(fit.size(), 6u);
  EXPECT_TRUE(near(fit[0], {0, 0}));
  EXPECT_TRUE(near(fit[1], fit[2]));
  EXPECT_TRUE(near(fit[3], {2, 2}));
}

TEST(SplineditOperation, MoveFollowsTheFitData) {
  Session s = test::session_with_drawing();
  const doc::Handle h = test::add(s, fitted({{0, 0}, {2, 2}, {4, 0}}));
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "move"}, {"index", 1}, {"to", {2, 3}}}));
  EXPECT_EQ(spline_of(s, h).fit[1], (Vec2{2, 3}));
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "purge"}}));
  EXPECT_TRUE(spline_of(s, h).fit.empty());
  const std::size_t n = spline_of(s, h).control.size();
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "move"}, {"index", 0}, {"to", {-1, -1}}}));
  EXPECT_EQ(spline_of(s, h).control[0], (Vec2{-1, -1}));
  EXPECT_EQ(spline_of(s, h).control.size(), n);
}

TEST(SplineditOperation, ControlPointEdits) {
  Session s = test::session_with_drawing();
  const doc::Handle h = test::add(s, control_only());
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "weight"}, {"index", 2}, {"weight", 3}}));
  EXPECT_EQ(spline_of(s, h).weights, (std::vector<double>{1, 1, 3, 1, 1}));
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "weight"}, {"index", 2}, {"weight", 1}}));
  EXPECT_TRUE(spline_of(s, h).weights.empty());

  // Knot insertion adds a control point without changing the curve.
  const Spline before = spline_of(s, h);
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "vertexadd"}, {"at", {3, 2}}}));
  const Spline& added = spline_of(s, h);
  EXPECT_EQ(added.control.size(), 6u);
  for (double u : {0.1, 0.4, 0.7, 0.95}) {
    const double tb = Spline::domain(before).lo + u * (Spline::domain(before).hi - Spline::domain(before).lo);
    const double ta = Spline::domain(added).lo + u * (Spline::domain(added).hi - Spline::domain(added).lo);
    EXPECT_TRUE(near(Spline::point_at(before, tb), Spline::point_at(added, ta), 1e-9));
  }

  ASSERT_TRUE(run_splinedit(s, h, {{"option", "vertexdelete"}, {"index", 0}}));
  EXPECT_EQ(spline_of(s, h).control.size(), 5u);
  EXPECT_TRUE(Spline::is_valid(spline_of(s, h)));

  // The start of a clamped closed spline that repeats it can't go.
  Spline loop = Spline::clamped_uniform({{0, 0}, {4, 0}, {6, 3}, {4, 6}, {0, 4}, {0, 0}}, 3);
  loop.closed = true;
  const doc::Handle c = test::add(s, loop);
  EXPECT_EQ(error_text(s, c, {{"option", "vertexdelete"}, {"index", 0}}),
            "The start point of a closed spline can't be deleted.");
  EXPECT_EQ(error_text(s, c, {{"option", "vertexdelete"}, {"index", 5}}),
            "invalid parameters for `splinedit`: control point index out of range");
  ASSERT_TRUE(run_splinedit(s, c, {{"option", "vertexdelete"}, {"index", 2}}));
  EXPECT_EQ(spline_of(s, c).control.size(), 5u);
}

TEST(SplineditOperation, PeriodicSplinesStayClosed) {
  Session s = test::session_with_drawing();
  Spline p = fitted({{0, 0}, {4, 0}, {5, 3}, {4, 6}, {0, 6}, {-1, 3}}, true);
  const doc::Handle h = test::add(s, p);
  if (!splinedit::is_periodic(p)) GTEST_SKIP() << "the kernel's closed fit is not periodic";
  const std::size_t d = splinedit::distinct_control_count(p);
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "vertexmove"}, {"index", 0}, {"to", {-2, -2}}}));
  const Spline& moved = spline_of(s, h);
  for (std::size_t i : splinedit::control_copies(moved, 0)) EXPECT_EQ(moved.control[i], (Vec2{-2, -2}));
  const auto dom = Spline::domain(moved);
  EXPECT_TRUE(near(Spline::point_at(moved, dom.lo), Spline::point_at(moved, dom.hi), 1e-9));

  ASSERT_TRUE(run_splinedit(s, h, {{"option", "vertexdelete"}, {"index", 1}}));
  const Spline& less = spline_of(s, h);
  EXPECT_TRUE(Spline::is_valid(less));
  EXPECT_EQ(splinedit::distinct_control_count(less), d - 1);
  const auto dl = Spline::domain(less);
  EXPECT_TRUE(near(Spline::point_at(less, dl.lo), Spline::point_at(less, dl.hi), 1e-9));

  ASSERT_TRUE(run_splinedit(s, h, {{"option", "vertexadd"}, {"at", {4, 6}}}));
  EXPECT_TRUE(spline_of(s, h).closed);
  EXPECT_TRUE(Spline::is_valid(spline_of(s, h)));
}

TEST(SplineditOperation, ReverseElevateAndRefit) {
  Session s = test::session_with_drawing();
  const doc::Handle h = test::add(s, fitted({{0, 0}, {2, 2}, {4, 0}}));
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "reverse"}}));
  EXPECT_EQ(spline_of(s, h).fit, (std::vector<Vec2>{{4, 0}, {2, 2}, {0, 0}}));
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "elevate"}, {"order", spline_of(s, h).degree + 1}}));
  EXPECT_EQ(spline_of(s, h).fit.size(), 3u);
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "refit"}, {"fit", {{0, 0}, {1, 1}, {2, 0}, {3, 1}}}}));
  EXPECT_EQ(spline_of(s, h).fit.size(), 4u);
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "tolerance"}, {"tolerance", 0.5}}));
  EXPECT_EQ(spline_of(s, h).fit_opts.tolerance, 0.5);
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "tangents"}, {"start", {0, 2}}}));
  EXPECT_EQ(spline_of(s, h).fit_opts.start_tangent, (Vec2{0, 1}));
  EXPECT_FALSE(spline_of(s, h).fit_opts.end_tangent);

  const Spline before = spline_of(s, h);
  const std::uint64_t degree = before.degree;
  ASSERT_TRUE(run_splinedit(s, h, {{"option", "elevate"}, {"order", degree + 2}}));
  const Spline& up = spline_of(s, h);
  EXPECT_EQ(up.degree, degree + 1);
  EXPECT_TRUE(up.fit.empty());
  const auto db = Spline::domain(before), du = Spline::domain(up);
  EXPECT_TRUE(near(Spline::point_at(before, (db.lo + db.hi) / 2), Spline::point_at(up, (du.lo + du.hi) / 2), 1e-9));
}

TEST(SplineditOperation, JoinConsumesTouchingObjects) {
  Session s = test::session_with_drawing();
  const doc::Handle h = test::add(s, control_only());
  const doc::Handle line = test::add(s, doc::Line{{6, 1, 0}, {9, 1, 0}});
  auto r = run_splinedit(s, h, {{"option", "join"}, {"handles2", {h.to_hex(), line.to_hex()}}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["joined"], 1);
  EXPECT_EQ((*r)["handle"], h.to_hex());
  EXPECT_FALSE(test::drawing(s).entity(line));
  EXPECT_TRUE(near(spline_of(s, h).control.back(), {9, 1}, 1e-9));
}

// Each edit is one undo step that gives back the spline exactly.
TEST(SplineditOperation, EachEditIsOneUndoStep) {
  const char* options[] = {R"({"option": "close"})", R"({"option": "reverse"})", R"({"option": "polyline"})",
                           R"({"option": "vertexmove", "index": 1, "to": [5, 5]})",
                           R"({"option": "join", "handles2": ["101"]})"};
  for (const char* o : options) {
    SCOPED_TRACE(o);
    Session s = test::session_with_drawing();
    const doc::Handle h = test::add(s, control_only());
    test::add(s, doc::Line{{6, 1, 0}, {9, 1, 0}});
    const doc::Drawing before = test::drawing(s);
    const std::size_t steps = s.current()->undo.size();
    ASSERT_TRUE(run_splinedit(s, h, Json::parse(o)));
    EXPECT_EQ(s.current()->undo.size(), steps + 1);
    const doc::EntityKind after = entity(s, h).kind;
    ASSERT_TRUE(s.undo_one());
    EXPECT_EQ(entity(s, h), *before.entity(h));
    EXPECT_EQ(test::drawing(s).model.size(), before.model.size());
    ASSERT_TRUE(s.redo_one());
    EXPECT_EQ(entity(s, h).kind, after);
  }
}
