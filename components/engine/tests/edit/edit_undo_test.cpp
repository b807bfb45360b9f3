#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "edit_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

// What the commands of the edit family change: the objects of every space and block, the tables.
struct State {
  std::vector<doc::Entity> model;
  std::map<std::string, std::vector<doc::Entity>> blocks;
  std::vector<doc::Layer> layers;
  std::vector<doc::Linetype> linetypes;
  friend bool operator==(const State&, const State&) = default;
};

State state_of(const Session& s) {
  const doc::Drawing& d = test::drawing(s);
  State out;
  for (const auto& e : d.model) out.model.push_back(*e);
  for (const auto& [name, b] : d.blocks)
    for (const auto& e : b->entities) out.blocks[name].push_back(*e);
  out.layers = d.layers;
  out.linetypes = d.linetypes;
  return out;
}

// The change since `before` is one undo step; undo gives `before` back and redo the change.
void expect_one_step(Session& s, const State& before, std::size_t steps) {
  const State after = state_of(s);
  ASSERT_FALSE(after == before);
  ASSERT_EQ(s.current()->undo.size(), steps + 1);
  ASSERT_TRUE(s.undo_one());
  EXPECT_TRUE(state_of(s) == before);
  ASSERT_TRUE(s.redo_one());
  EXPECT_TRUE(state_of(s) == after);
}

}  // namespace

// Each operation of the family, run once: undo gives back the drawing before it, redo the one after.
TEST(EditUndo, EveryOperationUndoesAndRedoesExactly) {
  struct Case {
    const char* op;
    const char* args;
  };
  const Case cases[] = {
      {"cutclip", R"({"handles": ["100", "101"]})"},
      {"pasteclip", R"({"at": [50, 50]})"},
      {"pasteblock", R"({"at": [50, 50]})"},
      {"erase.selection", "{}"},
      {"arrayrect", R"({"handles": ["100"], "rows": 2, "cols": 2})"},
      {"arrayrect", R"({"handles": ["100"], "rows": 2, "cols": 2, "associative": false})"},
      {"arraypolar", R"({"handles": ["101"], "center": [0, 0], "count": 3})"},
      {"array", R"({"type": "path", "handles": ["101"], "path": "100", "count": 3})"},
      {"divide", R"({"handle": "100", "segments": 3})"},
      {"measure", R"({"handle": "100", "length": 2})"},
      {"pedit", R"({"handle": "100", "option": "join", "handles2": ["101"]})"},
      {"pedit", R"({"handle": "102", "option": "e", "action": "break", "index": 1})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.args);
    Session s = test::session_with_drawing();
    test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
    test::add(s, doc::Line{{10, 0, 0}, {10, 5, 0}});
    doc::LwPolyline pl;
    for (double x : {0.0, 1.0, 2.0, 3.0}) pl.vertices.push_back(geom::PolyVertex{{x, 9}});
    test::add(s, pl);
    ASSERT_TRUE(s.run_command("copyclip", Json::parse(R"({"handles": ["100", "101"]})")));
    s.set_selection({doc::Handle{0x100}});
    const State before = state_of(s);
    const std::size_t steps = s.current()->undo.size();
    auto r = s.run_command(c.op, Json::parse(c.args));
    ASSERT_TRUE(r) << r.error().fmt();
    expect_one_step(s, before, steps);
  }
}

// The interactive array and polyline commands, driven by typed input: the whole run is one undo step.
TEST(EditUndo, InteractiveCommandsUndoAndRedoAsOneStep) {
  struct Case {
    const char* command;
    std::vector<doc::Handle> selected;
    std::vector<std::string> lines;
  };
  const doc::Handle line{0x100}, other{0x101}, pline{0x102};
  const Case cases[] = {
      {"array", {line}, {"", "as", "n", ""}},
      {"arrayrect", {line}, {""}},
      {"arraypolar", {other}, {"@0,0", "i", "3", ""}},
      {"array", {other}, {"pa", "@5,0", "3"}},
      {"pedit", {line, other}, {"y", "c", "w", "0.5", ""}},
      {"pedit", {pline}, {"e", "b", "n", "n", "g", "n", "m", "@1,20", "x", "f", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + std::string(" ") + std::to_string(c.lines.size()));
    Session s = test::session_with_drawing();
    test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
    test::add(s, doc::Line{{10, 0, 0}, {10, 5, 0}});
    test::add(s, test::open_polyline({{0, 9}, {1, 9}, {2, 9}, {3, 9}}));
    s.set_selection(c.selected);
    const State before = state_of(s);
    const std::size_t steps = s.current()->undo.size();
    ASSERT_TRUE(s.submit_line(c.command));
    test::type_lines(s, c.lines);
    ASSERT_FALSE(s.active_command);
    expect_one_step(s, before, steps);
  }
}
