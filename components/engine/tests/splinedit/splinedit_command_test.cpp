#include <gtest/gtest.h>

#include "doc/cow.hpp"
#include "engine/session.hpp"
#include "geom/spline_fit.hpp"
#include "../test_support.hpp"

using namespace engine;
using geom::Spline;
using geom::Vec2;

namespace {

const Spline& spline_of(const Session& s, doc::Handle h) {
  return std::get<Spline>(test::drawing(s).entity(h)->kind);
}

// A refused answer is shown on the command line while the step stays; the last line shown.
std::string error_of(Session& s, const PromptInput& in) {
  const std::size_t from = s.history.size();
  auto r = s.input_line(in);
  if (!r) return r.error().fmt();
  return s.history.size() > from ? s.history.back() : std::string("(no error)");
}

struct Fixture {
  Session s = test::session_with_drawing();
  doc::Handle h;
  Fixture() {
    h = test::add(s, geom::spline_fit::fit({{0, 0}, {2, 2}, {4, 0}}, false, geom::FitOptions{}));
    EXPECT_TRUE(s.submit_line("splinedit"));
    EXPECT_TRUE(s.input_line(input::Point{{0, 0}}));
  }
  void text(const char* t) { EXPECT_TRUE(s.input_line(input::Text{t})) << t; }
  std::string prompt() const { return s.current_prompt()->message; }
};

}  // namespace

TEST(SplineditCommand, PickingAndLeaving) {
  Session s = test::session_with_drawing();
  test::add(s, doc::Line{{0, 0, 0}, {5, 0, 0}});
  ASSERT_TRUE(s.submit_line("splinedit"));
  EXPECT_EQ(s.current_prompt()->message, "Select spline");
  EXPECT_EQ(error_of(s, input::Point{{2, 0}}), "Object selected is not a spline.");
  EXPECT_EQ(error_of(s, input::Point{{50, 50}}), "*Invalid selection*");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);

  Fixture f;
  EXPECT_EQ(f.prompt(), "Enter an option");
  const auto keys = f.s.current_prompt()->keywords;
  EXPECT_EQ(keys, (std::vector<std::string>{"Close", "Join", "Fit data", "Edit vertex", "convert to Polyline",
                                            "Reverse", "Undo", "eXit"}));
  EXPECT_EQ(test::drawing(f.s).entity(f.h) ? f.s.current()->selection : std::vector<doc::Handle>{},
            std::vector<doc::Handle>{f.h});
  EXPECT_EQ(error_of(f.s, input::Text{"fit"}), "Invalid option keyword.");
  ASSERT_TRUE(f.s.input_line(input::Enter{}));
  EXPECT_FALSE(f.s.active_command);
  EXPECT_TRUE(f.s.current()->selection.empty());
}

TEST(SplineditCommand, FitPointsChainAndUndoStepsBack) {
  Fixture f;
  const Spline original = spline_of(f.s, f.h);
  f.text("f");
  EXPECT_EQ(f.prompt(), "Enter a fit data option");
  f.text("a");
  ASSERT_TRUE(f.s.input_line(input::Point{{2, 2}}));
  EXPECT_EQ(f.prompt(), "Specify new fit point <exit>");
  ASSERT_TRUE(f.s.input_line(input::Point{{3, 3}}));
  ASSERT_TRUE(f.s.input_line(input::Point{{3.5, 2}}));
  EXPECT_EQ(spline_of(f.s, f.h).fit, (std::vector<Vec2>{{0, 0}, {2, 2}, {3, 3}, {3.5, 2}, {4, 0}}));
  ASSERT_TRUE(f.s.input_line(input::Enter{}));
  ASSERT_TRUE(f.s.input_line(input::Enter{}));
  ASSERT_TRUE(f.s.input_line(input::Enter{}));
  EXPECT_EQ(f.prompt(), "Enter an option");
  f.text("u");
  EXPECT_EQ(spline_of(f.s, f.h).fit.size(), 4u);
  f.text("undo");
  EXPECT_EQ(spline_of(f.s, f.h), original);
  const std::size_t printed = f.s.history.size();
  f.text("u");
  EXPECT_EQ(test::printed_since(f.s, printed), (std::vector<std::string>{"All edits have been undone."}));
  EXPECT_TRUE(f.s.active_command);
}

// Edits made inside the command are undone by the session's undo once the command ends.
TEST(SplineditCommand, SessionUndoRestoresTheSpline) {
  Fixture f;
  const Spline original = spline_of(f.s, f.h);
  f.text("r");
  ASSERT_NE(spline_of(f.s, f.h), original);
  ASSERT_TRUE(f.s.input_line(input::Enter{}));
  ASSERT_FALSE(f.s.active_command);
  ASSERT_TRUE(f.s.undo_one());
  EXPECT_EQ(spline_of(f.s, f.h), original);
}

TEST(SplineditCommand, StepsRefuseBadAnswers) {
  Fixture f;
  f.text("e");
  EXPECT_EQ(error_of(f.s, input::Text{"elevate"}), "Invalid option keyword.");
  f.text("elevate order");
  EXPECT_EQ(f.s.current_prompt()->default_value, "3");
  EXPECT_EQ(error_of(f.s, input::Text{"2.5"}), "Requires a whole number.");
  EXPECT_EQ(error_of(f.s, input::Text{"0"}), "Requires a whole number.");
  EXPECT_EQ(error_of(f.s, input::Text{"30"}), "Requires an order between 3 and 26.");
  f.text("5");
  EXPECT_EQ(spline_of(f.s, f.h).degree, 4u);  // order 5
  EXPECT_EQ(f.prompt(), "Enter a vertex editing option");
  // Move: Enter steps to the next point and wraps; "p" from the first goes to the last.
  f.text("m");
  const std::size_t n = spline_of(f.s, f.h).control.size();
  f.text("p");
  ASSERT_TRUE(f.s.input_line(input::Point{{9, 9}}));
  EXPECT_EQ(spline_of(f.s, f.h).control[n - 1], (Vec2{9, 9}));
  ASSERT_TRUE(f.s.input_line(input::Enter{}));
  ASSERT_TRUE(f.s.input_line(input::Point{{-1, -1}}));
  EXPECT_EQ(spline_of(f.s, f.h).control[0], (Vec2{-1, -1}));
  f.text("x");
  f.text("w");
  EXPECT_EQ(f.prompt(), "Enter new weight (current = 1)");
  EXPECT_EQ(error_of(f.s, input::Text{"0"}), "Requires a positive weight.");
  f.text("2");
  EXPECT_EQ(spline_of(f.s, f.h).weights.front(), 2.0);
  f.text("x");
  f.text("x");
  f.text("p");
  EXPECT_EQ(error_of(f.s, input::Text{"100"}), "Requires an integer between 0 and 99.");
  f.text("2.5");
  EXPECT_FALSE(f.s.active_command);
  EXPECT_EQ(std::get<doc::LwPolyline>(test::drawing(f.s).entity(f.h)->kind).vertices.size(), 3u * n + 1);
}

TEST(SplineditCommand, UndoAfterJoinBringsTheObjectsBack) {
  Fixture f;
  const doc::Handle line = test::add(f.s, doc::Line{{4, 0, 0}, {8, 0, 0}});
  const doc::Entity line_copy = *test::drawing(f.s).entity(line);
  f.text("r");
  const Spline reversed = spline_of(f.s, f.h);
  f.text("r");
  const Spline before_join = spline_of(f.s, f.h);
  f.text("j");
  EXPECT_EQ(f.prompt(), "Select objects to join to the spline");
  const std::size_t printed = f.s.history.size();
  ASSERT_TRUE(f.s.input_line(input::Handles{{line}}));
  ASSERT_TRUE(f.s.input_line(input::Enter{}));
  EXPECT_EQ(test::printed_since(f.s, printed).back(), "1 object(s) joined into the spline");
  EXPECT_FALSE(test::drawing(f.s).entity(line));
  f.text("u");
  ASSERT_TRUE(test::drawing(f.s).entity(line));
  EXPECT_EQ(*test::drawing(f.s).entity(line), line_copy);
  EXPECT_EQ(spline_of(f.s, f.h), before_join);
  f.text("u");
  EXPECT_EQ(spline_of(f.s, f.h), reversed);
}

TEST(SplineditCommand, ErasedSplineRefusesEveryAnswer) {
  Fixture f;
  doc::make_mut(f.s.current()->drawing).remove_entity(f.h);
  EXPECT_EQ(f.prompt(), "Select spline");
  EXPECT_EQ(error_of(f.s, input::Text{"x"}), "The spline was erased.");
  EXPECT_EQ(error_of(f.s, input::Enter{}), "The spline was erased.");
}

// The current point is marked by a cross 8 pixels wide, with a band to the cursor where a point moves.
TEST(SplineditCommand, PreviewMarksTheCurrentPoint) {
  Fixture f;
  auto preview = [&] { return f.s.active_command->command->preview(f.s, 5, 5); };
  EXPECT_TRUE(preview().empty());
  f.text("f");
  f.text("m");
  f.text("n");
  const auto lines = preview();
  ASSERT_EQ(lines.size(), 3u);
  const double d = f.s.current()->current_view().height / f.s.viewport_height_px * 8.0;
  const auto& cross = std::get<doc::Line>(lines[0]);
  EXPECT_NEAR(cross.a.x, 2 - d, 1e-12);
  EXPECT_NEAR(cross.b.y, 2 + d, 1e-12);
  const auto& band = std::get<doc::Line>(lines[2]);
  EXPECT_EQ(band.b.x, 5.0);
  f.text("x");
  f.text("x");
  f.text("e");
  f.text("w");
  EXPECT_EQ(preview().size(), 2u);
}
