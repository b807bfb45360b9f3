#include <gtest/gtest.h>

#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/layer.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

Json entities_json(const doc::EntityStore& store) {
  Json out = Json::array();
  for (const auto& e : store) {
    Json j{{"handle", e->handle.to_hex()}, {"layer", e->common.layer}, {"kind", e->kind.index()}};
    if (auto* l = std::get_if<doc::Line>(&e->kind)) j["line"] = {l->a.x, l->a.y, l->b.x, l->b.y};
    out.push_back(std::move(j));
  }
  return out;
}

// What a user can see of a drawing: header, layers and the objects of every space.
Json drawing_json(const doc::Drawing& d) {
  Json layers = Json::array();
  for (const auto& l : d.layers) layers.push_back(doc::layer_to_json(l));
  Json layouts = Json::object();
  for (const auto& l : d.layouts) layouts[l.name] = entities_json(l.entities);
  Json header = Json::object();
  for (const auto& [name, value] : d.header) header[name] = Json::parse(value.to_json().dump());
  Json out = Json::object();
  out["header"] = std::move(header);
  out["layers"] = std::move(layers);
  out["model"] = entities_json(d.model);
  out["layouts"] = std::move(layouts);
  return out;
}

Json now(const Session& s) { return drawing_json(test::drawing(s)); }

}  // namespace

// Every command built so far, run once: undo gives back the drawing before, redo the one after.
TEST(UndoRedo, RestoreTheDrawingExactlyAfterEachCommand) {
  struct Case {
    const char* name;
    std::function<void(Session&)> run;
  };
  const Case cases[] = {
      {"line operation",
       [](Session& s) { ASSERT_TRUE(s.run_command("line", Json::parse(R"({"points": [[0,0],[4,0],[4,3]]})"))); }},
      {"LINE typed",
       [](Session& s) {
         ASSERT_TRUE(s.submit_line("line"));
         for (auto p : {geom::Vec2{1, 1}, geom::Vec2{2, 5}, geom::Vec2{7, 5}}) ASSERT_TRUE(s.input_line(input::Point{p}));
         ASSERT_TRUE(s.input_line(input::Enter{}));
       }},
      {"layer tool",
       [](Session& s) {
         s.set_selection({doc::Handle(0x100)});
         ASSERT_TRUE(s.run_command("layoff", Json::object()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s = test::session_with_drawing();
    doc::Common props;
    props.layer = "Walls";
    ASSERT_TRUE(s.add_entity_in_space(std::nullopt, props, doc::Line{{0, 0, 0}, {9, 9, 0}}));
    const Json before = now(s);
    const std::size_t steps = s.current()->undo.size();
    c.run(s);
    const Json after = now(s);
    ASSERT_NE(after, before);
    ASSERT_EQ(s.current()->undo.size(), steps + 1);
    const std::string label = s.current()->undo.back().label;
    s.set_selection({doc::Handle(0x100)});

    auto undone = s.undo_one();
    ASSERT_TRUE(undone);
    EXPECT_EQ(*undone, label);
    EXPECT_EQ(now(s), before);
    EXPECT_TRUE(s.current()->selection.empty());

    auto redone = s.redo_one();
    ASSERT_TRUE(redone);
    EXPECT_EQ(*redone, label);
    EXPECT_EQ(now(s), after);
    EXPECT_TRUE(s.current()->selection.empty());

    EXPECT_EQ(*s.undo_one(), label);
    EXPECT_EQ(now(s), before);
  }
}

TEST(UndoRedo, RowsRunAndNothingLeftIsNoError) {
  Session s = test::session_with_drawing();
  const DrawingPtr empty = s.current()->drawing;
  EXPECT_FALSE(s.current()->dirty());
  ASSERT_TRUE(s.run_command("line", Json::parse(R"({"points": [[0,0],[1,0]]})")));
  ASSERT_TRUE(s.run_command("line", Json::parse(R"({"points": [[0,0],[0,1]]})")));
  EXPECT_TRUE(s.current()->dirty());

  auto r = s.run_command("undo", Json::parse(R"({"count": 5})"));
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ(*r, Json::parse(R"({"undone": ["Line", "Line"], "message": "Line, Line"})"));
  EXPECT_EQ(s.current()->drawing, empty);
  EXPECT_FALSE(s.current()->dirty());
  EXPECT_EQ(*s.run_command("u", nullptr), Json::parse(R"({"message": "Everything has been undone"})"));

  EXPECT_EQ((*s.run_command("redo", nullptr))["redone"], Json::parse(R"(["Line"])"));
  EXPECT_EQ(test::drawing(s).model.count(), 1u);
  // A new change empties the redo side.
  ASSERT_TRUE(s.run_command("line", Json::parse(R"({"points": [[5,5],[6,6]]})")));
  EXPECT_EQ((*s.run_command("mredo", nullptr))["message"], "Nothing to redo");

  // Typed, the row prints what it undid.
  ASSERT_TRUE(s.submit_line("u"));
  EXPECT_EQ(s.history.back(), "Line");

  Session none;
  EXPECT_EQ(none.undo_one().error(), CommandError::no_document());
}

TEST(UndoRedo, UndoControlLimitsTheStack) {
  Session s = test::session_with_drawing();
  s.current()->undo_control = UndoControl::None;
  ASSERT_TRUE(s.run_command("line", Json::parse(R"({"points": [[0,0],[1,0]]})")));
  EXPECT_TRUE(s.current()->undo.empty());
  s.current()->undo_control = UndoControl::One;
  ASSERT_TRUE(s.run_command("line", Json::parse(R"({"points": [[0,0],[2,0]]})")));
  ASSERT_TRUE(s.run_command("line", Json::parse(R"({"points": [[0,0],[3,0]]})")));
  EXPECT_EQ(s.current()->undo.size(), 1u);
}

TEST(UndoRedo, LispRoutineKeepsItsOwnQueues) {
  Session s = test::session_with_drawing();
  s.add_document("Other", doc::Drawing::new_());
  s.current_document = 0;
  s.lisp_running = true;
  s.lisp_document = s.current()->id;
  const DrawingPtr start = s.current()->drawing;

  for (int i = 0; i < 2001; ++i) s.record_lisp_step(UndoStep{"Step", {}, start});
  EXPECT_EQ(s.lisp_undo.size(), OpenDocument::kUndoLimit);
  EXPECT_TRUE(s.current()->undo.empty());
  s.lisp_undo.clear();

  // A change made by the routine undoes from its own queue, not from the drawing's stack.
  s.current()->undo.push_back(UndoStep{"Before", {}, start});
  ASSERT_TRUE(s.run_command("line", Json::parse(R"({"points": [[0,0],[1,0]]})")));
  ASSERT_EQ(s.lisp_undo.size(), 1u);
  EXPECT_EQ(s.current()->undo.size(), 1u);
  EXPECT_EQ(*s.undo_one(), "Line");
  EXPECT_EQ(s.current()->drawing, start);
  EXPECT_EQ(s.lisp_redo.size(), 1u);
  EXPECT_EQ(*s.redo_one(), "Line");
  EXPECT_EQ(s.lisp_undo.size(), 1u);

  // With the routine's queue empty the drawing's own stack is used and the routine rebased.
  s.lisp_undo.clear();
  s.lisp_redo.push_back(UndoStep{"Stale", {}, start});
  EXPECT_EQ(*s.undo_one(), "Before");
  EXPECT_TRUE(s.lisp_redo.empty());
  ASSERT_TRUE(s.lisp_baseline);
  EXPECT_EQ(s.lisp_baseline->drawing, s.current()->drawing);

  // A change to another drawing during the routine records nothing.
  s.current_document = 1;
  ASSERT_TRUE(s.run_command("line", Json::parse(R"({"points": [[0,0],[1,0]]})")));
  EXPECT_TRUE(s.current()->undo.empty());
  EXPECT_TRUE(s.lisp_undo.empty());
}

namespace {

// The drawing with its layout at `tab` renamed, as a layout rename leaves it.
DrawingPtr with_layout_renamed(const DrawingPtr& d, std::uint32_t tab, const char* name) {
  auto copy = std::make_shared<doc::Drawing>(*d);
  for (auto& l : copy->layouts)
    if (l.tab_order == tab) l.name = name;
  return copy;
}

const doc::ViewportConfig* active_config(const doc::Drawing& d) {
  for (const auto& c : d.viewport_configs)
    if (c.name == "*Active") return &c;
  return nullptr;
}

}  // namespace

// Undo and redo across a layout rename keep the user in that layout with its view; a layout the
// restored drawing lacks altogether leaves for model space.
TEST(UndoRedo, CurrentLayoutFollowsItsRenamedCounterpart) {
  struct Case {
    const char* name;
    const char* renamed_to;  // nullptr: the layout is gone from the restored drawing
    std::optional<std::string> expected_layout;
  };
  const Case cases[] = {
      {"renamed", "Plans", "Plans"},
      {"removed", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s = test::session_with_drawing();
    OpenDocument& d = *s.current();
    d.layout = "Layout1";
    d.viewport_mode = true;
    d.active_viewport = doc::Handle(0x77);
    const View paper{{40, 30}, 25, 0};
    d.set_view(paper);
    DrawingPtr before = c.renamed_to ? with_layout_renamed(d.drawing, 1, c.renamed_to) : nullptr;
    if (!before) {
      auto copy = std::make_shared<doc::Drawing>(*d.drawing);
      std::erase_if(copy->layouts, [](const doc::PaperLayout& l) { return l.tab_order == 1; });
      before = copy;
    }
    d.push_undo(UndoStep{"Rename", {}, before});

    ASSERT_EQ(*s.undo_one(), "Rename");
    EXPECT_EQ(d.layout, c.expected_layout);
    if (c.expected_layout) {
      EXPECT_EQ(d.current_view(), paper);
      EXPECT_TRUE(d.viewport_mode);
      // Redo goes back to the old name, and the layout follows again.
      ASSERT_EQ(*s.redo_one(), "Rename");
      EXPECT_EQ(d.layout, "Layout1");
      EXPECT_EQ(d.current_view(), paper);
    } else {
      EXPECT_FALSE(d.viewport_mode);
      EXPECT_FALSE(d.active_viewport);
    }
  }
}

// The model view's twist is put back into the restored drawing's "*Active" configuration, which
// a twist of 0 removes and a tiled configuration keeps as it is.
TEST(UndoRedo, ModelViewTwistFollowsTheRestoredDrawing) {
  Session s = test::session_with_drawing();
  OpenDocument& d = *s.current();
  d.set_view(View{{3, 4}, 12, 0.5});
  ASSERT_TRUE(s.run_command("line", Json::parse(R"({"points": [[0,0],[1,0]]})")));
  ASSERT_TRUE(s.undo_one());
  const doc::ViewportConfig* active = active_config(*d.drawing);
  ASSERT_TRUE(active);
  ASSERT_EQ(active->tiles.size(), 1u);
  const doc::ViewportTile& t = active->tiles.front();
  EXPECT_EQ(t.min, geom::Vec2(0, 0));
  EXPECT_EQ(t.max, geom::Vec2(1, 1));
  EXPECT_EQ(t.center, geom::Vec2(3, 4));
  EXPECT_EQ(t.height, 12);
  EXPECT_EQ(t.aspect, 1.0);
  EXPECT_EQ(t.twist, 0.5);
  // Nothing changes when the twist already matches: the restored object stays as it was.
  const DrawingPtr synced = d.drawing;
  ASSERT_TRUE(s.redo_one());
  ASSERT_TRUE(s.undo_one());
  EXPECT_EQ(d.drawing, synced);

  d.set_view(View{{3, 4}, 12, -2 * std::numbers::pi});
  ASSERT_TRUE(s.redo_one());
  EXPECT_FALSE(active_config(*d.drawing));

  auto tiled = std::make_shared<doc::Drawing>(*d.drawing);
  tiled->viewport_configs.push_back({"*ACTIVE", {doc::ViewportTile{}, doc::ViewportTile{}}});
  d.push_undo(UndoStep{"Tiles", {}, tiled});
  d.set_view(View{{3, 4}, 12, 1.0});
  ASSERT_TRUE(s.undo_one());
  EXPECT_EQ(d.drawing, DrawingPtr(tiled));
}

// A drawing opened with a twisted model view keeps its configuration through undo.
TEST(UndoRedo, OpenedTwistSurvivesUndo) {
  doc::Drawing dr = doc::Drawing::new_();
  doc::ViewportTile tile;
  tile.max = {1, 1};
  tile.height = 10;
  tile.twist = 0.25;
  dr.viewport_configs.push_back({"*Active", {tile}});
  Session s;
  s.add_document("Twisted", std::move(dr));
  const DrawingPtr opened = s.current()->drawing;
  EXPECT_EQ(s.current()->current_view().twist, 0.25);
  ASSERT_TRUE(s.run_command("line", Json::parse(R"({"points": [[0,0],[1,0]]})")));
  ASSERT_TRUE(s.undo_one());
  EXPECT_EQ(s.current()->drawing, opened);
  EXPECT_FALSE(s.current()->dirty());
}

// Every built operation that changes the drawing when run on a few selected objects: one undo puts
// back the very drawing from before, one redo the very drawing from after, each under the row's title.
TEST(UndoRedo, EveryBuiltOperationUndoesAndRedoesAsOneStep) {
  std::size_t changed = 0;
  for (const CatalogEntry& row : catalog::entries()) {
    if (!row.built || !row.mutates || row.id == "u" || row.id == "undo" || row.id == "redo" || row.id == "mredo")
      continue;
    SCOPED_TRACE(row.id);
    Session s = test::session_with_drawing();
    doc::Common walls;
    walls.layer = "Walls";
    const auto a = s.add_entity_in_space(std::nullopt, walls, doc::Line{{0, 0, 0}, {9, 9, 0}});
    const auto b = s.add_entity_in_space(std::nullopt, {}, doc::Circle{{5, 0, 0}, 2});
    ASSERT_TRUE(a && b);
    s.set_selection({*a, *b});
    const DrawingPtr before = s.current()->drawing;
    const std::size_t steps = s.current()->undo.size();
    auto r = s.run_command(row.id, Json::object());
    if (!r || s.documents.size() != 1 || s.current()->drawing == before) continue;
    ++changed;
    ASSERT_EQ(s.current()->undo.size(), steps + 1);
    EXPECT_EQ(s.current()->undo.back().label, row.title);
    const DrawingPtr after = s.current()->drawing;
    EXPECT_EQ(*s.undo_one(), row.title);
    EXPECT_EQ(s.current()->drawing, before);
    EXPECT_EQ(*s.redo_one(), row.title);
    EXPECT_EQ(s.current()->drawing, after);
  }
  EXPECT_GT(changed, 5u);
}
