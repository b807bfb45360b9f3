#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/automation.hpp"
#include "engine/catalog.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

const Json kTwoPoints = Json::parse(R"({"points": [[0,0],[3,4]]})");

// A row of the road with an operation of the test's choice.
CatalogEntry row(std::string id, bool mutates, JsonOp run) {
  CatalogEntry e;
  e.id = std::move(id);
  e.title = "Test Row";
  e.available = catalog::needs_drawing;
  e.run = std::move(run);
  e.mutates = mutates;
  return e;
}

doc::Line unit_line() { return doc::Line{{0, 0, 0}, {1, 0, 0}}; }

}  // namespace

TEST(RunCommand, UnknownAndUnavailableNamesChangeNothing) {
  Session s;
  auto unknown = s.run_command("Line2", Json::object());
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().fmt(), "unknown command `Line2`");
  auto closed = s.run_command("LINE", kTwoPoints);
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().fmt(), "command `line` is not available right now: no drawing open");
}

TEST(RunCommand, AnAddToAMissingLayoutLeavesTheDocumentAsItWas) {
  Session s = test::session_with_drawing();
  OpenDocument& d = *s.current();
  d.layout = "Gone";  // the current layout no longer exists
  const DrawingPtr before = d.drawing;
  const std::uint64_t revision = d.revision;
  auto r = s.run_command("line", kTwoPoints);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().fmt(), "no such space");
  EXPECT_EQ(d.drawing, before);
  EXPECT_FALSE(d.dirty());
  EXPECT_TRUE(d.undo.empty());
  EXPECT_EQ(d.revision, revision);
  EXPECT_EQ(d.drawing->handle_seed, 256u);
}

TEST(RunCommand, AChangeRecordsOneUndoStepHoldingTheDrawingBefore) {
  Session s = test::session_with_drawing();
  OpenDocument& d = *s.current();
  const DrawingPtr before = d.drawing;
  s.set_selection({doc::Handle(7)});
  auto r = s.run_command("line", kTwoPoints);
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["handles"], Json({"100"}));
  ASSERT_EQ(d.undo.size(), 1u);
  EXPECT_EQ(d.undo[0].label, "Line");
  EXPECT_EQ(d.undo[0].drawing, before);
  EXPECT_EQ(d.undo[0].selection, (std::vector<doc::Handle>{doc::Handle(7)}));
  EXPECT_EQ(d.revision, 2u);

  // The step's snapshot stays as it was whatever happens to the drawing afterwards.
  ASSERT_TRUE(s.run_command("line", Json::parse(R"({"points": [[5,5],[6,6],[7,5]], "closed": true})")));
  ASSERT_TRUE(s.replace_entity(doc::Handle(0x100), doc::Circle{{0, 0, 0}, 9.0}));
  EXPECT_TRUE(d.undo[0].drawing->model.empty());
  EXPECT_EQ(d.undo[1].drawing->model.count(), 1u);
  EXPECT_TRUE(std::holds_alternative<doc::Line>(d.undo[1].drawing->model.get(doc::Handle(0x100))->kind));
  EXPECT_EQ(d.drawing->model.count(), 4u);
}

TEST(RunCommand, NoStepWithoutAChangeOrForANonMutatingRow) {
  Session s = test::session_with_drawing();
  OpenDocument& d = *s.current();
  auto failed = s.run_command("line", Json::parse(R"({"points": [[0,0],[0,0]]})"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().fmt(), "invalid parameters for `line`: need at least 2 different points");
  EXPECT_TRUE(d.undo.empty());
  EXPECT_EQ(d.revision, 1u);

  const CatalogEntry sneaky = row("sneaky", false, [](Session& s, const Json&) -> CmdResult<Json> {
    if (auto h = s.add_entity_in_space(std::nullopt, {}, unit_line()); !h) return std::unexpected(h.error());
    return Json(nullptr);
  });
  ASSERT_TRUE(s.run_entry(sneaky, "sneaky", nullptr));
  EXPECT_TRUE(d.undo.empty());
}

TEST(RunCommand, AFailingOperationThatChangedTheDrawingStillRecordsItsStep) {
  Session s = test::session_with_drawing();
  const CatalogEntry half = row("half", true, [](Session& s, const Json&) -> CmdResult<Json> {
    (void)s.add_entity_in_space(std::nullopt, {}, unit_line());
    return std::unexpected(CommandError::message("second part failed"));
  });
  auto r = s.run_entry(half, "half", nullptr);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().fmt(), "second part failed");
  EXPECT_EQ(s.current()->undo.size(), 1u);
}

TEST(RunCommand, AFaultPutsTheDrawingAndSelectionBack) {
  Session s = test::session_with_drawing();
  OpenDocument& d = *s.current();
  s.set_selection({doc::Handle(5)});
  const DrawingPtr before = d.drawing;
  const CatalogEntry boom = row("boom", true, [](Session& s, const Json&) -> CmdResult<Json> {
    (void)s.add_entity_in_space(std::nullopt, {}, unit_line());
    s.set_selection({});
    throw std::runtime_error("index out of range");
  });
  auto r = s.run_entry(boom, "BOOM", nullptr);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().fmt(), "internal error in `BOOM` (the drawing was kept as it was): index out of range");
  EXPECT_EQ(d.drawing, before);
  EXPECT_EQ(d.selection, (std::vector<doc::Handle>{doc::Handle(5)}));
  EXPECT_TRUE(d.undo.empty());

  const CatalogEntry odd = row("odd", true, [](Session&, const Json&) -> CmdResult<Json> { throw 42; });
  EXPECT_EQ(s.run_entry(odd, "odd", nullptr).error().text, "panic");
}

TEST(RunCommand, NonFiniteResultsAreRolledBack) {
  Session s = test::session_with_drawing();
  OpenDocument& d = *s.current();
  ASSERT_TRUE(s.run_command("line", kTwoPoints));
  const DrawingPtr before = d.drawing;
  const std::size_t steps = d.undo.size();
  s.set_selection({doc::Handle(0x100)});
  const CatalogEntry far = row("move.far", true, [](Session& s, const Json&) -> CmdResult<Json> {
    const double inf = std::numeric_limits<double>::infinity();
    if (auto r = s.replace_entity(doc::Handle(0x100), doc::Line{{0, 0, 0}, {inf, 0, 0}}); !r)
      return std::unexpected(r.error());
    s.set_selection({});
    return Json(nullptr);
  });
  auto r = s.run_entry(far, "move.far", nullptr);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().fmt(),
            "invalid parameters for `move.far`: the result is too large: object 100 would get infinite or undefined "
            "coordinates. Nothing was changed");
  EXPECT_EQ(d.drawing, before);
  EXPECT_EQ(d.selection, (std::vector<doc::Handle>{doc::Handle(0x100)}));
  EXPECT_EQ(d.undo.size(), steps);
}

TEST(RunCommand, BlockEditorRefusesLayoutCommandsOnly) {
  Session s = test::session_with_drawing();
  s.current()->block_editor = BlockEditState{"Door", s.current()->drawing, s.current()->drawing};
  auto r = s.run_command("layout.new", Json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().fmt(),
            "command `layout.new` is not available right now: Not available in the Block Editor (editing \"Door\"); "
            "close it first (BCLOSE).");
  EXPECT_TRUE(s.run_command("line", kTwoPoints));
}

TEST(RunCommand, AutomationAllowList) {
  Session s = test::session_with_drawing();
  EXPECT_EQ(automation::allow_list("blocklibraries"), std::nullopt);  // no automation request served
  automation::ContextGuard guard;
  auto r = s.run_command("drawingrecovery", Json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().fmt(),
            "command `drawingrecovery` is not available right now: automation command refused: it works on the "
            "autosave folder (SAVEFILEPATH), which is the server's own");
  EXPECT_EQ(automation::allow_list("blocklibraries"),
            "automation command refused: it keeps its list of libraries in the settings folder, which is the "
            "server's own");
  EXPECT_EQ(automation::allow_list("nosuch"), "automation command refused: it is not classified for the automation roots");
  EXPECT_EQ(automation::allow_list("setvar"), std::nullopt);
  EXPECT_TRUE(s.run_command("line", kTwoPoints));
}

TEST(RunCommand, RowsNotBuiltYetSaySo) {
  Session s = test::session_with_drawing();
  auto r = s.run_command("helix", Json::parse(R"({"center": [0,0], "radius": 1})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().fmt(), "command `helix` is not implemented yet");
  EXPECT_TRUE(s.current()->undo.empty());
}
