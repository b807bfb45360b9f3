#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/catalog.hpp"
#include "engine/cmd/machines.hpp"
#include "engine/select.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Handles = std::vector<doc::Handle>;

namespace {

doc::Handle add(Session& s, doc::EntityKind kind, const char* layer = "0") {
  doc::Common c;
  c.layer = layer;
  return *s.add_entity_in_space(std::nullopt, c, std::move(kind));
}

doc::Line line(double x1, double y1, double x2, double y2) { return doc::Line{{x1, y1, 0}, {x2, y2, 0}}; }

// Two short lines side by side and a long one crossing the area between them.
struct Scene {
  Session s = test::session_with_drawing();
  doc::Handle left = add(s, line(0, 0, 1, 0));
  doc::Handle right = add(s, line(3, 0, 4, 0));
  doc::Handle long_one = add(s, line(-5, 2, 10, 2));
};

const Handles& selection(const Session& s) { return s.current()->selection; }

std::optional<doc::Handle> pick_at(const doc::Drawing& d, std::vector<std::string> skip, geom::Vec2 p, double half) {
  const PickResult hit = pick_entity_at(d, std::nullopt, skip, p.x, p.y, half);
  return hit.found ? std::optional<doc::Handle>(hit.handle) : std::nullopt;
}

Handles window(const doc::Drawing& d, geom::Vec2 a, geom::Vec2 b, bool crossing) {
  geom::Extents box;
  box.include_point(a);
  box.include_point(b);
  return select::by_window(d, std::nullopt, {}, box, crossing);
}

}  // namespace

TEST(Picking, HitTestFollowsTheGeometry) {
  Scene t;
  const doc::Handle circle = add(t.s, doc::Circle{{20, 0, 0}, 5});
  const auto& d = test::drawing(t.s);
  EXPECT_EQ(pick_at(d, {}, {0.5, 0.05}, 0.1), t.left);
  EXPECT_EQ(pick_at(d, {}, {25.05, 0}, 0.1), circle);
  EXPECT_FALSE(pick_at(d, {}, {20, 0}, 0.1));  // inside, far from the outline
  EXPECT_FALSE(pick_at(d, {"0"}, {0.5, 0}, 0.1));
  EXPECT_EQ(window(d, {-1, -1}, {2, 1}, false), Handles{t.left});
  EXPECT_EQ(window(d, {0.5, -1}, {3.5, 3}, true), (Handles{t.left, t.right, t.long_one}));
  // A diagonal whose box meets the rectangle but whose line passes by is not crossed.
  const doc::Handle diagonal = add(t.s, line(30, 0, 40, 10));
  EXPECT_TRUE(window(test::drawing(t.s), {38, 0}, {40, 2}, true).empty());
  EXPECT_EQ(window(test::drawing(t.s), {34, 4}, {36, 6}, true), Handles{diagonal});
}

TEST(Picking, ClickingBuildsThePickFirstSelection) {
  Scene t;
  Session& s = t.s;
  s.viewport_height_px = 100;  // a view 10 high: 0.1 per pixel
  ASSERT_TRUE(s.click_at({0.5, 0.02}, false));
  EXPECT_EQ(selection(s), Handles{t.left});
  // Empty space: the first corner of a window; to the right: window, to the left: crossing.
  ASSERT_TRUE(s.click_at({-1, -1}, false));
  EXPECT_TRUE(s.window_corner);
  ASSERT_TRUE(s.click_at({5, 1}, false));
  EXPECT_EQ(selection(s), (Handles{t.left, t.right}));
  s.set_selection({});
  ASSERT_TRUE(s.click_at({3.5, 3}, false));
  ASSERT_TRUE(s.click_at({0.5, -1}, false));
  EXPECT_EQ(selection(s), (Handles{t.left, t.right, t.long_one}));
  // With PICKADD on, shift takes windowed objects out again.
  ASSERT_TRUE(s.click_at({-1, -1}, true));
  ASSERT_TRUE(s.click_at({2, 1}, true));
  EXPECT_EQ(selection(s), (Handles{t.right, t.long_one}));

  s.settings.pickadd = false;
  s.click_select(t.left, false);
  EXPECT_EQ(selection(s), Handles{t.left});
  s.click_select(t.right, true);
  EXPECT_EQ(selection(s), (Handles{t.left, t.right}));
  s.settings.pickadd = true;
  s.click_select(t.left, true);
  EXPECT_EQ(selection(s), Handles{t.right});

  Session none;
  none.window_corner = geom::Vec2{0, 0};
  EXPECT_EQ(none.click_at({1, 1}, false).error(), CommandError::no_document());
  EXPECT_FALSE(none.window_corner);
}

TEST(Picking, GroupsAreSelectedWhole) {
  Scene t;
  (*t.s.active_document_mut())->groups.push_back(doc::ObjectGroup{"pair", "", {t.left, t.right}, true});
  t.s.click_select(t.left, false);
  EXPECT_EQ(selection(t.s), (Handles{t.left, t.right}));
  t.s.settings.pickstyle = 0;
  EXPECT_EQ(t.s.expand_groups({t.left}), Handles{t.left});
}

TEST(Picking, SelectionPromptWordsWindowsAndGestures) {
  Scene t;
  Session& s = t.s;
  s.viewport_height_px = 100;
  s.active_command = ActiveCommand{"select", {}, std::make_unique<cmd::SelectThenOp>("layoff", "SELECT", std::nullopt, false),
                                   s.current()->drawing};
  ASSERT_TRUE(s.step_command(std::nullopt));
  EXPECT_EQ(s.prompt_text(), "SELECT Select objects:");
  ASSERT_TRUE(s.submit_typed_line("l"));
  EXPECT_EQ(s.history.back(), "1 found, 1 total");
  ASSERT_TRUE(s.input_line(input::Point{{0.5, 0}}));  // a pick
  EXPECT_EQ(s.history.back(), "1 found, 2 total");
  ASSERT_TRUE(s.input_line(input::Point{{-1, -1}}));  // empty space: a corner, nothing printed
  EXPECT_EQ(s.history.back(), "1 found, 2 total");
  ASSERT_TRUE(s.input_line(input::Point{{5, 1}}));
  EXPECT_EQ(s.history.back(), "2 found, 3 total");
  ASSERT_TRUE(s.submit_typed_line("r"));
  EXPECT_EQ(s.prompt_text(), "SELECT Remove objects:");
  ASSERT_TRUE(s.submit_typed_line("w"));
  EXPECT_EQ(s.prompt_text(), "SELECT Specify first corner:");
  ASSERT_TRUE(s.submit_typed_line("-1,-1"));
  EXPECT_EQ(s.prompt_text(), "SELECT Specify opposite corner or [Undo]:");
  ASSERT_TRUE(s.submit_typed_line("2,1"));
  EXPECT_EQ(selection(s), (Handles{t.long_one, t.right}));
  ASSERT_TRUE(s.submit_typed_line("u"));
  EXPECT_EQ(s.history.back(), "3 total");
  EXPECT_EQ(selection(s), (Handles{t.long_one, t.right, t.left}));
  ASSERT_TRUE(s.submit_typed_line("bogus"));
  EXPECT_EQ(s.history.back(), "*Invalid selection*");
  ASSERT_TRUE(s.submit_typed_line(""));
  EXPECT_FALSE(s.active_command);
  EXPECT_FALSE(test::drawing(s).layer("0")->on);
  EXPECT_EQ(s.current()->previous_selection, (Handles{t.long_one, t.right, t.left}));
  EXPECT_TRUE(selection(s).empty());
}

TEST(Picking, LayerToolRunsOnEveryPickUntilEnter) {
  Scene t;
  Session& s = t.s;
  const doc::Handle walls = add(s, line(0, 5, 1, 5), "Walls");
  ASSERT_TRUE(s.submit_line("layoff"));
  EXPECT_EQ(s.prompt_text(), "LAYOFF Select an object on the layer to be turned off:");
  ASSERT_TRUE(s.input_line(input::Handles{{}}));
  EXPECT_EQ(s.history.back(), "0 found");
  ASSERT_TRUE(s.input_line(input::Handles{{walls}}));
  EXPECT_FALSE(test::drawing(s).layer("Walls")->on);
  ASSERT_TRUE(s.active_command);
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.current()->undo.back().label, "Layer Off");

  // One pick is enough for the tools that act on a single object.
  ASSERT_TRUE(s.submit_line("layfrz"));
  EXPECT_EQ(s.prompt_text(), "LAYFRZ Select an object on the layer to be frozen:");
  ASSERT_TRUE(s.input_line(input::Handles{{walls}}));
  EXPECT_FALSE(s.active_command);
  EXPECT_TRUE(test::drawing(s).layer("Walls")->frozen);

  // With a pick-first selection the tool runs at once.
  s.set_selection({t.left});
  ASSERT_TRUE(s.submit_line("laylck"));
  EXPECT_FALSE(s.active_command);
  EXPECT_TRUE(test::drawing(s).layer("0")->locked);
}

// Every select-then command shows its own prompt, or the default one, and one whose operation is
// not built yet is refused before anything is selected.
TEST(Picking, SelectThenCommandsOfTheCatalogue) {
  struct Case {
    const char* typed;
    const char* prompt;  // nullptr: refused at start
  };
  const Case cases[] = {
      {"layfrz", "LAYFRZ Select an object on the layer to be frozen:"},
      {"layoff", "LAYOFF Select an object on the layer to be turned off:"},
      {"laylck", "LAYLCK Select an object on the layer to be locked:"},
      {"layulk", "LAYULK Select an object on the layer to be unlocked:"},
      {"laycur", nullptr},
      {"annoupdate", nullptr},
      {"dimoverride.clear", nullptr},
      {"burst", nullptr},
      {"draworder.back", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const CatalogEntry* row = catalog::find(c.typed);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->make_command);
    Scene t;
    Session& s = t.s;
    const DrawingPtr before = s.current()->drawing;
    auto r = s.submit_line(c.typed);
    if (row->built) {
      ASSERT_TRUE(r) << r.error().fmt();
      ASSERT_TRUE(s.active_command);
      if (c.prompt) EXPECT_EQ(s.prompt_text(), c.prompt);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), catalog::not_built_error(c.typed));
      EXPECT_FALSE(s.active_command);
      EXPECT_EQ(s.current()->drawing, before);
    }
  }
}

TEST(SelectionMachine, UndoKeepsAThousandSteps) {
  Session s = test::session_with_drawing();
  cmd::SelectionMachine m(s);
  EXPECT_FALSE(m.done());
  for (std::uint64_t i = 0; i < 1001; ++i) m.feed(s, input::Handles{{doc::Handle(0x100 + i)}});
  EXPECT_EQ(m.undo_depth(), cmd::SelectionMachine::kUndoLimit);
  m.feed(s, input::Handles{{doc::Handle(0x100)}});  // already selected: no step
  EXPECT_EQ(s.history.back(), "1 found, 1001 total");
  for (int i = 0; i < 1000; ++i) m.feed(s, input::Text{"u"});
  EXPECT_EQ(m.selected(), Handles{doc::Handle(0x100)});
  m.feed(s, input::Text{"undo"});
  EXPECT_EQ(test::printed_since(s, s.history.size() - 2), (std::vector<std::string>{"Nothing to undo.", "1 total"}));
  EXPECT_EQ(m.feed(s, input::Enter{}), cmd::SelectionMachine::Outcome::Finished);

  Session empty = test::session_with_drawing();
  cmd::SelectionMachine e(empty);
  EXPECT_EQ(e.feed(empty, input::Enter{}), cmd::SelectionMachine::Outcome::FinishedEmpty);

  Session first = test::session_with_drawing();
  first.set_selection({doc::Handle(0x100)});
  EXPECT_TRUE(cmd::SelectionMachine(first).done());
  first.settings.pickfirst = false;
  EXPECT_FALSE(cmd::SelectionMachine(first).done());
}

TEST(Picking, FenceAndPolygonGestures) {
  Scene t;
  Session& s = t.s;
  const auto& d = test::drawing(s);
  EXPECT_EQ(select::by_fence(d, std::nullopt, {}, std::vector<geom::Vec2>{{0.5, -1}, {0.5, 1}, {3.5, 1}, {3.5, -1}}), (Handles{t.left, t.right}));
  const std::vector<geom::Vec2> around_left{{-1, -1}, {2, -1}, {2, 1}, {-1, 1}};
  EXPECT_EQ(select::by_polygon(d, std::nullopt, {}, around_left, false), Handles{t.left});
  const std::vector<geom::Vec2> through{{0.5, -1}, {3.5, -1}, {3.5, 3}, {0.5, 3}};
  EXPECT_EQ(select::by_polygon(d, std::nullopt, {}, through, false), Handles{});
  EXPECT_EQ(select::by_polygon(d, std::nullopt, {}, through, true), (Handles{t.left, t.right, t.long_one}));

  s.active_command = ActiveCommand{"select", {}, std::make_unique<cmd::SelectThenOp>("layoff", "SELECT", std::nullopt, false),
                                   s.current()->drawing};
  ASSERT_TRUE(s.step_command(std::nullopt));
  ASSERT_TRUE(s.submit_typed_line("f"));
  EXPECT_EQ(s.prompt_text(), "SELECT Specify first fence point:");
  ASSERT_TRUE(s.submit_typed_line("3.5,-1"));
  EXPECT_EQ(s.prompt_text(), "SELECT Specify next fence point or [Undo]:");
  ASSERT_TRUE(s.submit_typed_line("3.5,3"));
  ASSERT_TRUE(s.submit_typed_line(""));  // Enter ends the fence
  EXPECT_EQ(s.history.back(), "2 found, 2 total");
  EXPECT_EQ(selection(s), (Handles{t.right, t.long_one}));
  ASSERT_TRUE(s.submit_typed_line("wp"));
  EXPECT_EQ(s.prompt_text(), "SELECT Specify first polygon point:");
  for (const char* p : {"-1,-1", "2,-1", "2,1", "-1,1", ""}) ASSERT_TRUE(s.submit_typed_line(p));
  EXPECT_EQ(selection(s), (Handles{t.right, t.long_one, t.left}));
}
