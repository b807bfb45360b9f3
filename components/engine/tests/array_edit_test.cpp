// Editing associative arrays: parameter keys, reset, replaced items, base moves and their refusals.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/array_contents.hpp"
#include "engine/cmd/modify2/array_edit.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

// A drawing with a source block "S" (one line) and an array reference of its items; the reference's handle.
doc::Handle add_array(Session& s, doc::ArrayKind kind) {
  doc::Drawing& d = **s.active_document_mut();
  doc::Block src = doc::Block::new_("S");
  src.entities.insert(doc::Entity{d.next_handle(), {}, doc::Line{{0, 0, 0}, {1, 0, 0}}});
  d.handle_seed = d.next_handle().value + 1;
  d.blocks["S"] = std::make_shared<const doc::Block>(std::move(src));
  doc::ArrayParams p;
  p.source = "S";
  p.kind = kind;
  doc::Block arr = doc::Block::new_("*U1");
  auto items = doc::item_entities(p, d);
  for (auto& e : *items) arr.entities.insert(std::move(e));
  arr.array = p;
  d.blocks["*U1"] = std::make_shared<const doc::Block>(std::move(arr));
  return *d.add_entity(std::nullopt, {}, doc::Insert{"*U1", {100, 0, 0}});
}

const doc::ArrayParams& params_of(const Session& s, doc::Handle h) {
  const auto& ins = std::get<doc::Insert>(test::drawing(s).entity(h)->kind);
  return *test::drawing(s).block(ins.block)->array;
}

CmdResult<Json> run_arrayedit(Session& s, doc::Handle h, Json args) {
  args["handle"] = h.to_hex();
  return s.run_command("arrayedit", args);
}

}  // namespace

TEST(ArrayEdit, ParameterKeysRegenerateTheArray) {
  Session s = test::session_with_drawing();
  const auto h = add_array(s, doc::RectArray{3, 1, 10, 0, 0, 0});
  // Nothing changed: no new block, no undo step.
  ASSERT_TRUE(run_arrayedit(s, h, Json::object()));
  EXPECT_TRUE(s.current()->undo.empty());
  auto r = run_arrayedit(s, h, Json{{"cols", 5}, {"colSpacing", 2}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["handle"], h.to_hex());
  const auto& rect = std::get<doc::RectArray>(params_of(s, h).kind);
  EXPECT_EQ(rect.cols, 5u);
  EXPECT_EQ(rect.col_spacing, 2);
  const auto& ins = std::get<doc::Insert>(test::drawing(s).entity(h)->kind);
  EXPECT_NE(ins.block, "*U1");
  EXPECT_FALSE(test::drawing(s).block("*U1"));  // the old array block was purged
  EXPECT_EQ(test::drawing(s).block(ins.block)->entities.size(), 5u);
  EXPECT_EQ(s.current()->undo.back().label, "Edit Array");

  for (const auto& [args, error] : std::vector<std::pair<Json, std::string>>{
           {Json{{"levels", 0}}, "invalid parameters for `arrayedit`: `levels` must be a whole number of at least 1"},
           {Json{{"levels", 2.5}}, "invalid parameters for `arrayedit`: `levels` must be a whole number of at least 1"},
           {Json{{"colSpacing", "x"}}, "invalid parameters for `arrayedit`: `colSpacing` must be a number"},
           {Json{{"cols", 1000}, {"rows", 1000}},
            "The array would create 1000000 objects; the limit is 100000 (MAXARRAY). Use fewer items or select fewer "
            "objects."}}) {
    auto e = run_arrayedit(s, h, args);
    ASSERT_FALSE(e) << args.dump();
    EXPECT_EQ(e.error().fmt(), error) << args.dump();
  }
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {1, 1, 0}});
  EXPECT_EQ(run_arrayedit(s, line, Json::object()).error().fmt(), "The object is not an associative array.");
}

TEST(ArrayEdit, PolarFillsReplacedItemsResetAndBase) {
  Session s = test::session_with_drawing();
  doc::PolarArray polar;
  polar.items = 4;
  const auto h = add_array(s, polar);
  struct Case {
    Json args;
    double fill;
    const char* error = nullptr;
  };
  const Case cases[] = {
      {Json{{"angleBetween", 90}}, 360},
      {Json{{"angleBetween", -90}}, -360},
      {Json{{"angleBetween", 100}}, 300},
      {Json{{"angleBetween", 130}}, 0, "The items would span more than 360 degrees; enter a smaller angle or fewer items."},
      {Json{{"angle", 1e-10}}, 0, "Requires a fill angle between -360 and 360 degrees (not 0)."},
      {Json{{"angle", 361}}, 0, "Requires a fill angle between -360 and 360 degrees (not 0)."},
      {Json{{"angle", -360}}, -360},
  };
  for (const Case& c : cases) {
    auto r = run_arrayedit(s, h, c.args);
    if (c.error) {
      ASSERT_FALSE(r) << c.args.dump();
      EXPECT_EQ(r.error().fmt(), c.error);
      continue;
    }
    ASSERT_TRUE(r) << c.args.dump() << ": " << r.error().fmt();
    EXPECT_EQ(std::get<doc::PolarArray>(params_of(s, h).kind).fill, c.fill) << c.args.dump();
  }

  // Item [1, 0, 0] shows a circle instead; reset brings the source back.
  const auto circle = test::add(s, doc::Circle{{50, 50, 0}, 1});
  auto r = run_arrayedit(s, h, Json{{"replace", {{"handles", {circle.to_hex()}}, {"items", {{1}}}}}});
  ASSERT_TRUE(r) << r.error().fmt();
  ASSERT_EQ(params_of(s, h).replaced.size(), 1u);
  EXPECT_EQ(params_of(s, h).replaced[0].i, 1u);
  EXPECT_EQ(run_arrayedit(s, h, Json{{"replace", {{"handles", {h.to_hex()}}, {"items", {{1}}}}}}).error().fmt(),
            "Select objects other than the array.");
  EXPECT_EQ(run_arrayedit(s, h, Json{{"replace", {{"handles", {circle.to_hex()}}, {"items", {{"a"}}}}}}).error().fmt(),
            "invalid parameters for `arrayedit`: `replace.items` holds [i, j, level] item numbers");
  ASSERT_TRUE(run_arrayedit(s, h, Json{{"reset", true}}));
  EXPECT_TRUE(params_of(s, h).replaced.empty());

  // A new base point moves the reference, not the items.
  const auto before = params_of(s, h);
  ASSERT_TRUE(run_arrayedit(s, h, Json{{"base", {101, 0}}}));
  EXPECT_EQ(std::get<doc::Insert>(test::drawing(s).entity(h)->kind).insert, (geom::Vec3{101, 0, 0}));
  const auto& moved = std::get<doc::PolarArray>(params_of(s, h).kind);
  EXPECT_EQ(moved.center, (geom::Vec2{-1, 0}));
  EXPECT_EQ(test::drawing(s).block(params_of(s, h).source)->base, (geom::Vec3{1, 0, 0}));
  EXPECT_NE(params_of(s, h).source, before.source);
}

TEST(ArrayEdit, SourceObjectsEditedInPlaceThenSavedOrDiscarded) {
  Session s = test::session_with_drawing();
  const auto h = add_array(s, doc::RectArray{3, 1, 10, 0, 0, 0});
  auto r = run_arrayedit(s, h, Json{{"source", true}});
  ASSERT_TRUE(r) << r.error().fmt();
  ASSERT_EQ((*r)["source"].size(), 1u);
  const auto placed = *doc::Handle::parse_hex((*r)["source"][0].get<std::string>());
  const auto& line = std::get<doc::Line>(test::drawing(s).entity(placed)->kind);
  EXPECT_EQ(line.a, (geom::Vec3{100, 0, 0}));
  EXPECT_EQ(line.b, (geom::Vec3{101, 0, 0}));
  EXPECT_EQ(run_arrayedit(s, h, Json{{"cols", 4}}).error().fmt(),
            "An array's source objects are being edited; enter ARRAYCLOSE first.");

  // A line drawn during the edit joins the source; both go back into a new source block.
  test::add(s, doc::Line{{100, 5, 0}, {101, 5, 0}});
  auto closed = s.run_command("arrayclose", Json::object());
  ASSERT_TRUE(closed) << closed.error().fmt();
  EXPECT_EQ((*closed)["saved"], true);
  EXPECT_EQ(test::drawing(s).model.size(), 1u);  // only the array reference
  const auto& p = params_of(s, h);
  EXPECT_FALSE(p.edit);
  EXPECT_EQ(test::drawing(s).block(p.source)->entities.size(), 2u);
  EXPECT_EQ(s.run_command("arrayclose", Json::object()).error().fmt(), "No array is being edited.");

  // Discarding erases the copies; ARRAYCLOSE asks, and refuses an answer that is not yes or no.
  ASSERT_TRUE(run_arrayedit(s, h, Json{{"source", {{"item", {1, -1}}}}}));
  EXPECT_EQ(test::drawing(s).model.size(), 3u);
  ASSERT_TRUE(s.run_script("arrayclose"));
  EXPECT_EQ(s.current_prompt()->message, "Save changes to array?");
  ASSERT_TRUE(s.input_line(input::Text{"maybe"}));
  EXPECT_EQ(s.history.back(), "Requires Yes or No.");
  ASSERT_TRUE(s.input_line(input::Text{"nope"}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.history.back(), "The changes to the array were discarded.");
  EXPECT_EQ(test::drawing(s).model.size(), 1u);
  EXPECT_FALSE(params_of(s, h).edit);
}

TEST(ArrayEditCommand, MenuCountsSpacingsAndAngles) {
  Session s = test::session_with_drawing();
  const auto h = add_array(s, doc::RectArray{5, 1, 10, 0, 0, 0});
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {1, 1, 0}});
  ASSERT_TRUE(s.run_script("arrayedit"));
  EXPECT_EQ(s.current_prompt()->message, "Select array");
  ASSERT_TRUE(s.input_line(input::Handles{{line}}));
  EXPECT_EQ(s.history.back(), "The object is not an associative array.");
  ASSERT_TRUE(s.input_line(input::Handles{{line, h}}));
  EXPECT_EQ(s.current_prompt()->message, "Enter an option");
  // Columns: 0 is refused, 4 taken; the total 100 over 4 columns spaces them 33.3333 apart.
  ASSERT_TRUE(s.input_line(input::Keyword{"Columns"}));
  ASSERT_TRUE(s.input_line(input::Text{"0"}));
  EXPECT_EQ(s.history.back(), "Requires an integer between 1 and 100000 (MAXARRAY limits the size of the array).");
  ASSERT_TRUE(s.input_line(input::Text{"4"}));
  EXPECT_EQ(s.current_prompt()->message, "Specify the distance between columns");
  ASSERT_TRUE(s.input_line(input::Keyword{"Total"}));
  ASSERT_TRUE(s.input_line(input::Text{"0"}));
  EXPECT_EQ(s.history.back(), "Requires a nonzero distance.");
  ASSERT_TRUE(s.input_line(input::Text{"90"}));
  const auto& rect = std::get<doc::RectArray>(params_of(s, h).kind);
  EXPECT_EQ(rect.cols, 4u);
  EXPECT_DOUBLE_EQ(rect.col_spacing, 30.0);
  EXPECT_EQ(s.current_prompt()->message, "Enter an option");
  ASSERT_TRUE(s.input_line(input::Keyword{"RESet"}));
  EXPECT_EQ(s.history.back(), "Replaced items were restored.");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  ASSERT_EQ(s.current()->undo.size(), 1u);
  EXPECT_EQ(s.current()->undo.back().label, "Edit Array");

  // A polar array picked first goes straight to the menu; its angle between items and rotation.
  Session p = test::session_with_drawing();
  doc::PolarArray polar;
  polar.items = 6;
  const auto ph = add_array(p, polar);
  p.set_selection({ph});
  ASSERT_TRUE(p.run_script("arrayedit"));
  EXPECT_EQ(p.current_prompt()->message, "Enter an option");
  ASSERT_TRUE(p.input_line(input::Keyword{"Angle between"}));
  EXPECT_EQ(p.current_prompt()->default_value, std::optional<std::string>("60.0000"));
  ASSERT_TRUE(p.input_line(input::Text{"30"}));
  EXPECT_DOUBLE_EQ(std::get<doc::PolarArray>(params_of(p, ph).kind).fill, 150.0);
  ASSERT_TRUE(p.input_line(input::Keyword{"ROTate items"}));
  ASSERT_TRUE(p.input_line(input::Text{"maybe"}));
  EXPECT_EQ(p.history.back(), "Requires Yes or No.");
  ASSERT_TRUE(p.input_line(input::Text{"no"}));
  EXPECT_FALSE(std::get<doc::PolarArray>(params_of(p, ph).kind).rotate);
  ASSERT_TRUE(p.input_line(input::Keyword{"eXit"}));
  EXPECT_FALSE(p.active_command);
}

TEST(ArrayEdit, ItemsUnderAPointKeyPointsAndTheCommandsReplaceAndSource) {
  Session s = test::session_with_drawing();
  const auto h = add_array(s, doc::RectArray{3, 1, 10, 0, 0, 0});  // lines (100..101, 0), (110..111, 0), (120..121, 0)
  const auto item = array_edit::item_at_point(test::drawing(s), h, {110.5, 0}, 1e-6);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->i, 1u);
  EXPECT_FALSE(array_edit::item_at_point(test::drawing(s), h, {105, 0}, 1e-6));
  EXPECT_EQ(run_arrayedit(s, h, Json{{"keyPoint", {105, 3}}}).error().fmt(),
            "No array item there; specify a point on an item of the array.");
  // The key point nearest (110.9, 0) on item 1 is the line's end (111, 0): the array is now placed by it.
  ASSERT_TRUE(run_arrayedit(s, h, Json{{"keyPoint", {110.9, 0}}}));
  EXPECT_EQ(std::get<doc::Insert>(test::drawing(s).entity(h)->kind).insert, (geom::Vec3{111, 0, 0}));
  EXPECT_EQ(run_arrayedit(s, h, Json{{"keyPoint", "x"}}).error().fmt(),
            "invalid parameters for `arrayedit`: `keyPoint` must be a point [x, y]");

  // ARRAYEDIT: replace item 2 by a circle, then place the source on item 0 for editing.
  const auto circle = test::add(s, doc::Circle{{50, 50, 0}, 0.5});
  ASSERT_TRUE(s.run_script("arrayedit"));
  ASSERT_TRUE(s.input_line(input::Handles{{h}}));
  ASSERT_TRUE(s.input_line(input::Keyword{"REPlace"}));
  ASSERT_TRUE(s.input_line(input::Handles{{circle}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.current_prompt()->message, "Select base point of replacement objects");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.current_prompt()->message, "Select an item in array to replace");
  ASSERT_TRUE(s.input_line(input::Point{{500, 500}}));
  EXPECT_EQ(s.history.back(), "No array item there; select an item of the array.");
  ASSERT_TRUE(s.input_line(input::Point{{120.5, 0}}));
  ASSERT_EQ(params_of(s, h).replaced.size(), 1u);
  EXPECT_EQ(params_of(s, h).replaced[0].i, 2u);
  ASSERT_TRUE(s.input_line(input::Enter{}));
  ASSERT_TRUE(s.input_line(input::Keyword{"Source"}));
  ASSERT_TRUE(s.input_line(input::Point{{100.5, 0}}));
  EXPECT_FALSE(s.active_command);
  EXPECT_TRUE(params_of(s, h).edit);
  ASSERT_TRUE(s.run_script("arrayedit"));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.history.back(), "An array's source objects are being edited; enter ARRAYCLOSE first.");
}

TEST(ArrayEdit, SavingASourceOverTheLimitLosesNothing) {
  Session s = test::session_with_drawing();
  const auto h = add_array(s, doc::RectArray{3, 1, 10, 0, 0, 0});
  s.settings.maxarray = 4;
  ASSERT_TRUE(run_arrayedit(s, h, Json{{"source", true}}));
  test::add(s, doc::Line{{100, 5, 0}, {101, 5, 0}});
  auto r = s.run_command("arrayclose", Json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().fmt(),
            "The array would create 6 objects; the limit is 4 (MAXARRAY). Use fewer items or select fewer objects.");
  EXPECT_EQ(test::drawing(s).model.size(), 3u);
  EXPECT_TRUE(params_of(s, h).edit);
}

TEST(ArrayEdit, ReplacementsNestingTooDeeplyAreRefused) {
  Session s = test::session_with_drawing();
  const auto h = add_array(s, doc::RectArray{3, 1, 10, 0, 0, 0});
  // N0 holds a reference to N1, ... N15 holds a line: a reference to N0 nests 16 levels, to N2 fourteen.
  {
    doc::Drawing& d = **s.active_document_mut();
    for (int i = 15; i >= 0; --i) {
      doc::Block b = doc::Block::new_(fmt::format("N{}", i));
      if (i == 15) b.entities.insert(doc::Entity{d.next_handle(), {}, doc::Line{{0, 0, 0}, {1, 0, 0}}});
      else b.entities.insert(doc::Entity{d.next_handle(), {}, doc::Insert{fmt::format("N{}", i + 1), {}}});
      d.handle_seed = d.next_handle().value + 1;
      d.blocks[fmt::format("N{}", i)] = std::make_shared<const doc::Block>(std::move(b));
    }
  }
  const auto deep = test::add(s, doc::Insert{"N0", {50, 50, 0}});
  const auto shallow = test::add(s, doc::Insert{"N2", {60, 50, 0}});
  EXPECT_EQ(array_edit::nesting_depth(test::drawing(s), {*test::drawing(s).entity(deep)}), 16u);
  auto r = run_arrayedit(s, h, Json{{"replace", {{"handles", {deep.to_hex()}}, {"items", {{1}}}}}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().fmt(), "The objects nest block references too deeply (more than 16 levels).");
  EXPECT_TRUE(run_arrayedit(s, h, Json{{"replace", {{"handles", {shallow.to_hex()}}, {"items", {{1}}}}}}));
}
