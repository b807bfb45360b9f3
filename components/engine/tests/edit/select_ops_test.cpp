#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/cow.hpp"
#include "engine/session.hpp"
#include "../test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;
using test::error_of;
using test::run;

namespace {

doc::Handle line_on(Session& s, const char* layer, double y) {
  doc::Common c;
  c.layer = layer;
  return *s.add_entity_in_space(std::nullopt, c, doc::Line{{0, y, 0}, {4, y, 0}});
}

}  // namespace

TEST(SelectOperation, CriteriaInTheirOrder) {
  Session s = test::session_with_drawing();
  const doc::Handle a = line_on(s, "0", 1);
  const doc::Handle b = line_on(s, "0", 20);
  const std::string ha = a.to_hex(), hb = b.to_hex();
  struct Case {
    const char* args;
    std::vector<doc::Handle> before;
    std::vector<doc::Handle> after;
  };
  const std::vector<Case> cases = {
      {R"({"window": [[10, 10], [-1, -1]]})", {}, {a}},
      {R"({"window": [[-1, -1], [10, 10]]})", {b}, {a}},
      {R"({"window": [[1, 0], [2, 30]], "crossing": true})", {}, {a, b}},
      {R"({"window": [[1, 0], [2, 30]]})", {}, {}},
      {R"({"at": [2, 1.2], "aperture": 0.5})", {}, {a}},
      {R"({"at": [2, 5], "aperture": 0.5})", {b}, {}},
      {R"({"at": [2, 5], "aperture": 0.5, "add": true})", {b}, {b}},
      {R"({"fence": [[1, -5], [1, 30]]})", {}, {a, b}},
      {R"({"window": "bad", "add": true})", {b}, {b}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    s.set_selection(c.before);
    Json r = run(s, "select", c.args);
    EXPECT_EQ(s.current()->selection, c.after);
    EXPECT_EQ(r["selected"], c.after.size());
  }
  s.set_selection({a});
  EXPECT_EQ(run(s, "select", (R"({"handles": [")" + ha + R"(", ")" + ha + R"("], "add": true})").c_str())["handles"],
            Json::array({ha}));
  EXPECT_EQ(run(s, "select", (R"({"clear": true, "handles": [")" + hb + R"("]})").c_str()), Json::parse(R"({"selected": 0})"));
  EXPECT_TRUE(s.current()->selection.empty());
  EXPECT_EQ(error_of(s, "select", R"({"window": [[0, 0]]})"), "invalid parameters for `select`: window needs 2 corners");
  EXPECT_TRUE(s.current()->undo.empty());
}

TEST(SelectOperation, AllLeavesHiddenAndLockedLayersAndEraseKeepsLocked) {
  Session s = test::session_with_drawing();
  const doc::Handle shown = line_on(s, "0", 0);
  const doc::Handle locked = line_on(s, "Locked", 1);
  line_on(s, "Off", 2);
  line_on(s, "Frozen", 3);
  doc::Drawing& d = doc::make_mut(s.current()->drawing);
  for (auto& l : d.layers) {
    if (l.name == "Locked") l.locked = true;
    if (l.name == "Off") l.on = false;
    if (l.name == "Frozen") l.frozen = true;
  }
  EXPECT_EQ(run(s, "selectall", "{}"), Json::parse(R"({"selected": 1})"));
  EXPECT_EQ(s.current()->selection, std::vector<doc::Handle>{shown});
  EXPECT_EQ(run(s, "ai_deselect", "{}"), Json::parse(R"({"selected": 0})"));
  EXPECT_EQ(error_of(s, "erase.selection", "{}"), "command `erase.selection` is not available right now: nothing selected");

  s.set_selection({shown, locked});
  EXPECT_EQ(run(s, "erase.selection", "{}"), Json::parse(R"({"erased": 1})"));
  EXPECT_TRUE(s.current()->selection.empty());
  EXPECT_FALSE(test::drawing(s).entity(shown));
  EXPECT_TRUE(test::drawing(s).entity(locked));
  EXPECT_EQ(s.current()->undo.back().label, "Clear");
}

// With no drawing open every edit-family row is refused before its handler runs.
TEST(EditRows, RefusedWithoutADrawing) {
  Session s;
  for (const char* id : {"u", "undo", "redo", "mredo", "cutclip", "cutbase", "copyclip", "copybase", "pasteclip",
                         "pasteblock", "pasteorig", "erase.selection", "selectall", "ai_deselect", "select"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(error_of(s, id, "{}"), std::string("command `") + id + "` is not available right now: no drawing open");
  }
  Session t = test::session_with_drawing();
  ASSERT_TRUE(t.submit_line("ai_selall"));
  EXPECT_EQ(t.history.back(), "Command: SELECTALL");
}
