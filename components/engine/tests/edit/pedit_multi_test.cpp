#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cmd/pedit/pedit_multi.hpp"
#include "engine/session.hpp"
#include "edit_support.hpp"

using namespace engine;

namespace {

const doc::LwPolyline* pl_of(const Session& s, doc::Handle h) {
  const doc::EntityPtr e = test::drawing(s).entity(h);
  return e ? std::get_if<doc::LwPolyline>(&e->kind) : nullptr;
}

// PEDIT in Multiple mode over the objects; "" is Enter.
void multiple(Session& s, const std::vector<doc::Handle>& objects, const std::vector<std::string>& lines) {
  ASSERT_TRUE(s.submit_line("pedit"));
  ASSERT_TRUE(s.submit_typed_line("m"));
  ASSERT_TRUE(s.input_line(input::Handles{objects}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  for (const auto& l : lines) ASSERT_TRUE(l.empty() ? s.input_line(input::Enter{}) : s.submit_typed_line(l));
}

}  // namespace

TEST(PeditMultiple, JoinsAChainWithFuzz) {
  Session s = test::session_with_drawing();
  const doc::Handle a = test::add(s, test::open_polyline({{0, 0}, {10, 0}}));
  const doc::Handle b = test::add(s, test::open_polyline({{10, 0}, {20, 0}}));
  const doc::Handle c = test::add(s, test::open_polyline({{20, 0}, {30, 0}}));
  multiple(s, {a, b, c}, {"j"});
  EXPECT_EQ(s.prompt_text(), "PEDIT Enter fuzz distance <0.0000>:");
  ASSERT_TRUE(s.submit_typed_line("-1"));
  EXPECT_EQ(s.history.back(), "Requires a non-negative distance.");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.history.back(), "2 segments added to polyline");
  ASSERT_NE(pl_of(s, a), nullptr);
  EXPECT_EQ(pl_of(s, a)->vertices.size(), 4u);
  EXPECT_EQ(s.current()->selection, (std::vector<doc::Handle>{a}));
  // Multiple-mode Undo brings the three polylines back.
  ASSERT_TRUE(s.submit_typed_line("u"));
  EXPECT_EQ(pl_of(s, a)->vertices.size(), 2u);
  EXPECT_NE(pl_of(s, c), nullptr);
  ASSERT_TRUE(s.submit_typed_line("u"));
  EXPECT_EQ(s.history.back(), "Nothing to undo.");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  EXPECT_TRUE(s.current()->selection.empty());
}

TEST(PeditMultiple, ConversionAnswers) {
  const struct {
    bool with_polyline;
    const char* answer;
    std::string last;        // the last line printed
    bool still_running;
  } cases[] = {
      {true, "n", "", true},
      {true, "y", "", true},
      {false, "n", "No polylines to edit.", false},
      {true, "maybe", "Enter Yes or No.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Session s = test::session_with_drawing();
    const doc::Handle line = test::add(s, doc::Line{{0, 0, 0}, {5, 0, 0}});
    const doc::Handle other =
        c.with_polyline ? test::add(s, test::open_polyline({{0, 5}, {5, 5}})) : test::add(s, doc::Line{{0, 5, 0}, {5, 5, 0}});
    multiple(s, {line, other}, {});
    EXPECT_EQ(s.prompt_text(), "PEDIT Convert Lines and Arcs to polylines or [Yes/No] <Y>:");
    ASSERT_TRUE(s.submit_typed_line(c.answer));
    if (!c.last.empty()) {
      EXPECT_EQ(s.history.back(), c.last);
    }
    EXPECT_EQ(static_cast<bool>(s.active_command), c.still_running);
    if (std::string(c.answer) == "n" && c.with_polyline) {
      EXPECT_EQ(s.current()->selection, (std::vector<doc::Handle>{other}));
      EXPECT_EQ(pl_of(s, line), nullptr);
    }
    if (std::string(c.answer) == "y") {
      EXPECT_NE(pl_of(s, line), nullptr);
    }
  }
}

TEST(PeditMultiple, OptionsOverTheListAndOneUndoStep) {
  Session s = test::session_with_drawing();
  const doc::Handle a = test::add(s, test::open_polyline({{0, 0}, {10, 0}, {10, 10}}));
  const doc::Handle b = test::add(s, test::open_polyline({{20, 0}, {30, 0}, {30, 10}}));
  const doc::Handle circle = test::add(s, doc::Circle{{50, 0, 0}, 2});
  const std::size_t steps = s.current()->undo.size();
  // Two pre-selected objects start Multiple mode at once; the circle is left out.
  s.set_selection({a, b, circle});
  ASSERT_TRUE(s.submit_line("pedit"));
  EXPECT_EQ(s.prompt_text(),
            "PEDIT Enter an option [Close/Open/Join/Width/Fit/Spline/Decurve/Ltype gen/Reverse/Undo]:");
  ASSERT_TRUE(s.submit_typed_line("e"));
  EXPECT_EQ(s.history.back(), "Invalid option keyword.");
  for (const char* l : {"c", "w", "0.5", "f", "l"}) ASSERT_TRUE(s.submit_typed_line(l));
  for (auto h : {a, b}) {
    EXPECT_TRUE(pl_of(s, h)->closed);
    EXPECT_EQ(pl_of(s, h)->const_width, 0.5);
    EXPECT_TRUE(pl_of(s, h)->plinegen);
    EXPECT_GT(pl_of(s, h)->vertices.size(), 3u);
  }
  // Decurve after Fit gives back the vertices before the fit.
  ASSERT_TRUE(s.submit_typed_line("d"));
  EXPECT_EQ(pl_of(s, a)->vertices.size(), 3u);
  EXPECT_EQ(pl_of(s, b)->vertices[1].p, (geom::Vec2{30, 0}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  ASSERT_EQ(s.current()->undo.size(), steps + 1);
  EXPECT_EQ(s.current()->undo.back().label, "Polyline");
  ASSERT_TRUE(s.submit_line("u"));
  EXPECT_FALSE(pl_of(s, a)->closed);
  EXPECT_EQ(pl_of(s, b)->const_width, 0);
}

TEST(PeditMultiple, NothingEditableAndEmptySelection) {
  Session s = test::session_with_drawing();
  const doc::Handle circle = test::add(s, doc::Circle{{0, 0, 0}, 2});
  multiple(s, {circle}, {});
  EXPECT_EQ(s.history.back(), "No polylines, lines or arcs selected.");
  EXPECT_FALSE(s.active_command);
  s.set_selection({});
  ASSERT_TRUE(s.submit_line("pedit"));
  ASSERT_TRUE(s.submit_typed_line("multiple"));
  EXPECT_EQ(s.prompt_text(), "PEDIT Select objects:");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(pedit::option_of(" Ltype Gen "), "ltype gen");
  EXPECT_FALSE(pedit::option_of("ltypegen"));
  EXPECT_FALSE(pedit::option_of("cl"));
}
