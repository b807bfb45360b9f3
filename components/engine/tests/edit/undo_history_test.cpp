#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "../test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

// Draws a line through the catalogue, which records one step labelled "Line".
void draw(Session& s, double x = 0) {
  ASSERT_TRUE(s.run_command("line", Json{{"points", Json::array({Json::array({x, 0}), Json::array({x + 1, 1})})}}));
}

using test::error_of;
using test::run;

UndoStep step(const DrawingPtr& d) { return UndoStep{"Step", {}, d}; }

}  // namespace

TEST(UndoRecording, ControlModesLimitAndMarks) {
  OpenDocument d = OpenDocument::make(doc::Drawing::new_(), "D", std::nullopt);
  const DrawingPtr snap = d.drawing;

  d.undo_marks = {0};
  d.undo_control = UndoControl::None;
  d.push_undo(step(snap));
  EXPECT_TRUE(d.undo.empty());
  EXPECT_EQ(d.undo_marks, std::vector<std::size_t>{0});

  d.undo_control = UndoControl::One;
  for (int i = 0; i < 3; ++i) d.push_undo(step(snap));
  d.redo.push_back(step(snap));
  d.push_undo(UndoStep{"New", {}, snap});
  ASSERT_EQ(d.undo.size(), 1u);
  EXPECT_EQ(d.undo[0].label, "New");
  EXPECT_TRUE(d.redo.empty());

  // At the limit the oldest step goes; marks and the group start move down, floored at 0.
  d.undo.clear();
  d.undo_control = UndoControl::All;
  for (std::size_t i = 0; i < OpenDocument::kUndoLimit; ++i) d.push_undo(step(snap));
  d.undo_marks = {0, 5};
  d.undo_group = 0;
  d.push_undo(step(snap));
  EXPECT_EQ(d.undo.size(), OpenDocument::kUndoLimit);
  EXPECT_EQ(d.undo_marks, (std::vector<std::size_t>{0, 4}));
  EXPECT_EQ(d.undo_group, 0u);

  // A mark at the current depth survives a push; one left above it by undoing does not.
  d.undo.resize(3);
  d.undo_group.reset();
  d.undo_marks = {3, 7};
  d.push_undo(step(snap));
  EXPECT_EQ(d.undo_marks, std::vector<std::size_t>{3});

  d.undo_marks.clear();
  for (int i = 0; i < 1001; ++i) d.add_undo_mark();
  EXPECT_EQ(d.undo_marks.size(), OpenDocument::kMarkLimit);
  EXPECT_EQ(d.usable_undo_marks(), OpenDocument::kMarkLimit);
  EXPECT_EQ(d.undo_marks.front(), d.undo.size());

  d.undo_group = 1;
  d.redo.push_back(step(snap));
  d.set_undo_control(UndoControl::One);
  EXPECT_EQ(d.undo.size(), 1u);
  EXPECT_TRUE(d.undo_marks.empty());
  EXPECT_FALSE(d.undo_group);
  EXPECT_TRUE(d.redo.empty());
  d.set_undo_control(UndoControl::None);
  EXPECT_TRUE(d.undo.empty());
}

TEST(UndoRecording, GroupBecomesOneStepFromBeforeItsFirstChange) {
  Session s = test::session_with_drawing();
  draw(s);
  const DrawingPtr before = s.current()->drawing;
  EXPECT_EQ(run(s, "undo", R"({"mode": "GROUP"})")["message"], "Group begun");
  EXPECT_EQ(run(s, "undo", R"({"mode": "begin"})")["message"], "Group ended; new group begun");
  EXPECT_EQ(run(s, "undo", R"({"mode": "end"})")["message"], "Group ended");
  EXPECT_EQ(s.current()->undo.size(), 1u);
  EXPECT_EQ(run(s, "undo", R"({"mode": "end"})")["message"], "No group to end");

  run(s, "undo", R"({"mode": "begin"})");
  EXPECT_EQ(run(s, "undo", R"({"mode": "mark"})")["undoctl"], 1 + 4 + 8 + 16 + 32);
  for (int i = 1; i <= 3; ++i) draw(s, i);
  // Undo by count closes the open group first, so the whole group goes as one step.
  Json r = run(s, "undo", "{}");
  EXPECT_EQ(r["undone"], Json::array({"Group"}));
  EXPECT_EQ(s.current()->drawing, before);
  EXPECT_EQ(run(s, "redo", "{}")["redone"], Json::array({"Group"}));
  EXPECT_EQ(test::drawing(s).model.count(), 4u);
}

TEST(UndoOperation, CountsBackAndControl) {
  Session s = test::session_with_drawing();
  for (int i = 0; i < 7; ++i) draw(s, i);
  // 0 counts as one, a non-whole count as one, a huge one is capped.
  EXPECT_EQ(run(s, "undo", R"({"count": 0})")["undone"].size(), 1u);
  EXPECT_EQ(run(s, "undo", R"({"count": 2.5})")["undone"].size(), 1u);
  EXPECT_EQ(run(s, "undo", R"({"count": "3"})")["undone"].size(), 1u);
  EXPECT_EQ(run(s, "undo", R"({"count": -3})")["undone"].size(), 1u);
  Json redone = run(s, "redo", R"({"count": 3})");
  EXPECT_EQ(redone["message"], "Line, Line, Line");
  EXPECT_EQ(run(s, "mredo", R"({"all": true})")["redone"].size(), 1u);
  EXPECT_EQ(run(s, "mredo", R"({"all": true})")["message"], "Nothing to redo");

  // Marks at 2 and 5 with seven steps: Back undoes two steps and uses up the mark at 5.
  s.current()->undo_marks = {2, 5};
  Json back = run(s, "undo", R"({"mode": "back"})");
  EXPECT_EQ(back["undone"].size(), 2u);
  EXPECT_EQ(back["marks"], 1);
  EXPECT_EQ(s.current()->undo.size(), 5u);
  // A mark at the current depth: nothing undone.
  s.current()->undo_marks = {2, 5};
  EXPECT_EQ(run(s, "undo", R"({"mode": "back"})")["message"], "Back at the mark");
  EXPECT_EQ(s.current()->undo.size(), 5u);
  run(s, "undo", R"({"mode": "back"})");
  EXPECT_EQ(s.current()->undo.size(), 2u);
  s.current()->undo_marks.clear();
  EXPECT_EQ(run(s, "undo", R"({"mode": "back", "confirm": "no"})")["message"], "Nothing undone");
  EXPECT_EQ(run(s, "undo", R"({"mode": "back"})")["message"], "Line, Line");
  EXPECT_EQ(run(s, "undo", R"({"mode": "back"})")["message"], "Everything has been undone");
  EXPECT_EQ(run(s, "undo", "{}")["message"], "Everything has been undone");

  EXPECT_EQ(run(s, "undo", R"({"mode": "auto", "on": "OFF"})")["message"], "UNDO Auto off");
  EXPECT_FALSE(s.current()->undo_auto);
  EXPECT_EQ(error_of(s, "undo", R"({"mode": "auto", "on": "maybe"})"),
            "invalid parameters for `undo`: `on` (true/false) is required for mode auto");
  run(s, "undo", R"({"mode": "auto", "on": 1})");

  EXPECT_EQ(run(s, "undo", R"({"mode": "control", "control": "layer", "on": false})")["undoctl"], 1 + 4 + 16);
  EXPECT_EQ(run(s, "undo", R"({"mode": "control", "control": "layer"})")["undoctl"], 1 + 4 + 16 + 32);
  for (int i = 0; i < 4; ++i) draw(s, i);
  s.current()->undo_marks = {1};
  Json one = run(s, "undo", R"({"mode": "control", "control": "one"})");
  EXPECT_EQ(one["undoctl"], 55);
  EXPECT_EQ(one["marks"], 0);
  EXPECT_EQ(s.current()->undo.size(), 1u);
  EXPECT_EQ(error_of(s, "undo", R"({"mode": "mark"})"), "UNDO Mark needs UNDO Control All.");
  run(s, "undo", R"({"mode": "control", "control": "none"})");
  EXPECT_EQ(error_of(s, "undo", "{}"), "Undo is turned off (UNDO Control None); UNDO Control All turns it on.");
  EXPECT_EQ(error_of(s, "undo", R"({"mode": "control", "control": "some"})"),
            "invalid parameters for `undo`: control: all, none, one, combine or layer");
  EXPECT_EQ(error_of(s, "undo", R"({"mode": "sideways"})"), "invalid parameters for `undo`: mode: count, mark, back, begin, end, auto or control");
  EXPECT_EQ(error_of(s, "undo", R"({"mode": 3})"), "invalid parameters for `undo`: mode: count, mark, back, begin, end, auto or control");
  EXPECT_EQ(run(s, "undo", R"({"mode": "control"})")["message"], "UNDO Control All");
}

TEST(UndoCommand, TypedAnswers) {
  Session s = test::session_with_drawing();
  for (int i = 0; i < 4; ++i) draw(s, i);
  auto type = [&](const char* line) { return s.submit_typed_line(line); };

  ASSERT_TRUE(type("undo"));
  EXPECT_EQ(s.prompt_text(), "UNDO Enter the number of operations to undo or [Auto/Control/BEgin/End/Mark/Back] <1>:");
  for (const char* bad : {"x", "0"}) {
    ASSERT_TRUE(type(bad));
    EXPECT_EQ(s.history.back(), "Requires a positive integer.");
  }
  EXPECT_TRUE(s.active_command);
  ASSERT_TRUE(type("3"));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.history.back(), "Line, Line, Line");
  EXPECT_EQ(s.current()->undo.size(), 1u);

  ASSERT_TRUE(type("undo"));
  ASSERT_TRUE(type("be"));
  EXPECT_TRUE(s.current()->undo_group);
  ASSERT_TRUE(type("undo"));
  ASSERT_TRUE(type("e"));
  EXPECT_FALSE(s.current()->undo_group);

  // Back with no mark asks first; Enter says yes.
  ASSERT_TRUE(type("undo"));
  ASSERT_TRUE(type("back"));
  EXPECT_EQ(s.prompt_text(), "UNDO No mark: undo everything? [Yes/No] <Yes>:");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_TRUE(s.current()->undo.empty());

  ASSERT_TRUE(type("undo"));
  ASSERT_TRUE(type("c"));
  ASSERT_TRUE(type("n"));
  EXPECT_EQ(s.current()->undo_control, UndoControl::None);
  ASSERT_TRUE(type("undo"));
  EXPECT_EQ(s.prompt_text(), "UNDO Enter an UNDO control option or [All/None/One/Combine/Layer] <All>:");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.history.back(), "UNDO Control All");

  ASSERT_TRUE(type("undo"));
  ASSERT_TRUE(type("a"));
  ASSERT_TRUE(type("off"));
  EXPECT_FALSE(s.current()->undo_auto);
}

TEST(MredoCommand, AllOrEnter) {
  Session s = test::session_with_drawing();
  for (int i = 0; i < 3; ++i) draw(s, i);
  run(s, "undo", R"({"count": 3})");
  ASSERT_TRUE(s.submit_line("mredo"));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.current()->redo.size(), 3u);
  ASSERT_TRUE(s.submit_line("mredo"));
  ASSERT_TRUE(s.submit_typed_line("zero"));
  EXPECT_EQ(s.history.back(), "Requires a positive integer.");
  ASSERT_TRUE(s.submit_typed_line("all"));
  EXPECT_TRUE(s.current()->redo.empty());
  EXPECT_EQ(s.history.back(), "Line, Line, Line");
}
