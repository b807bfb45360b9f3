#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cmd/arrays/array_commands.hpp"
#include "engine/cmd/arrays/classic_array.hpp"
#include "engine/session.hpp"
#include "edit_support.hpp"

using namespace engine;

namespace {

// Starts the command on the pick-first selection and types the lines.
void run(Session& s, const char* command, const std::vector<doc::Handle>& selected, const std::vector<std::string>& lines) {
  s.set_selection(selected);
  ASSERT_TRUE(s.submit_line(command));
  test::type_lines(s, lines);
}

// The start points of the model's lines, in store order.
std::vector<geom::Vec2> line_starts(const Session& s) {
  std::vector<geom::Vec2> out;
  for (const auto& e : test::drawing(s).model)
    if (const auto* l = std::get_if<doc::Line>(&e->kind)) out.push_back({l->a.x, l->a.y});
  return out;
}

void expect_near(geom::Vec2 got, geom::Vec2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
}

// A session with a line from (0, 0) to (10, 5): extents 10 × 5.
Session with_line(doc::Handle& h) {
  Session s = test::session_with_drawing();
  h = test::add(s, doc::Line{{0, 0, 0}, {10, 5, 0}});
  return s;
}

}  // namespace

TEST(ArrayCommand, TypeStepChoosesTheCommandAndForwardsToIt) {
  doc::Handle h;
  Session s = with_line(h);
  s.set_selection({h});
  ASSERT_TRUE(s.submit_line("array"));
  EXPECT_EQ(s.prompt_text(), "ARRAY Enter array type or [Rectangular/PAth/POlar] <Rectangular>:");
  test::type_lines(s, {"12,3"});
  EXPECT_EQ(s.history.back(), "Invalid option keyword.");
  test::type_lines(s, {""});
  EXPECT_EQ(s.history.back(), "Type = Rectangular  Associative = Yes");
  EXPECT_EQ(s.prompt_text(),
            "ARRAY Select grip to edit array or [ASsociative/Base point/COUnt/Spacing/COLumns/Rows/Levels/eXit] <eXit>:");
  test::type_lines(s, {"as", "n", "x"});
  EXPECT_FALSE(s.active_command);
  const auto starts = line_starts(s);
  ASSERT_EQ(starts.size(), 12u);
  expect_near(starts[1], {15, 0});
  expect_near(starts[4], {0, 7.5});
  EXPECT_EQ(s.current()->undo.back().label, "Array");
  EXPECT_TRUE(s.current()->selection.empty());

  run(s, "array", {h}, {"po"});
  EXPECT_EQ(s.history.back(), "Type = Polar  Associative = Yes");
  EXPECT_EQ(s.prompt_text(), "ARRAY Specify center point of array or [Base point/Axis of rotation]:");
  s.cancel_command();
  run(s, "array", {h}, {"pa"});
  EXPECT_EQ(s.prompt_text(), "ARRAY Select path curve:");
  s.cancel_command();
}

TEST(ArrayCommand, EmptySelectionEndsWithoutAChange) {
  const struct {
    const char* command;
    const char* shown;
    bool cancel_printed;
  } cases[] = {{"array", "ARRAY", false},
               {"arrayrect", "ARRAYRECT", false},
               {"arraypolar", "ARRAYPOLAR", false},
               {"arraypath", "ARRAYPATH", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Session s = test::session_with_drawing();
    test::add(s, doc::Point{{1, 1, 0}});
    const std::size_t steps = s.current()->undo.size();
    ASSERT_TRUE(s.submit_line(c.command));
    EXPECT_EQ(s.prompt_text(), std::string(c.shown) + " Select objects:");
    const std::size_t printed = s.history.size();
    test::type_lines(s, {""});
    EXPECT_FALSE(s.active_command);
    EXPECT_EQ(s.current()->undo.size(), steps);
    EXPECT_EQ(s.history.size() > printed && s.history.back() == "*Cancel*", c.cancel_printed);
  }
}

TEST(ArrayRect, SetupFromTheObjectsExtents) {
  const struct {
    doc::Line line;
    double col, row;
    geom::Vec2 base;
  } cases[] = {
      {{{0, 0, 0}, {10, 5, 0}}, 15, 7.5, {5, 2.5}},
      {{{1, 0, 0}, {1, 2, 0}}, 3, 3, {1, 1}},
      {{{4, 4, 0}, {4, 4, 0}}, 1, 1, {4, 4}},
  };
  for (const auto& c : cases) {
    Session s = test::session_with_drawing();
    const doc::Handle h = test::add(s, c.line);
    run(s, "arrayrect", {h}, {"as", "n", "col"});
    EXPECT_EQ(s.prompt_text(), "ARRAYRECT Enter the number of columns <4>:");
    test::type_lines(s, {""});
    EXPECT_EQ(s.prompt_text(), "ARRAYRECT Specify the distance between columns or [Total] <" + array::fixed4(c.col) + ">:");
    test::type_lines(s, {"", "r", ""});
    EXPECT_EQ(s.prompt_text(), "ARRAYRECT Specify the distance between rows or [Total] <" + array::fixed4(c.row) + ">:");
    test::type_lines(s, {"", "", ""});
    const auto starts = line_starts(s);
    ASSERT_EQ(starts.size(), 12u);
    expect_near(starts[1], {c.line.a.x + c.col, c.line.a.y});
    expect_near(starts[4], {c.line.a.x, c.line.a.y + c.row});
    EXPECT_EQ(s.current()->undo.back().label, "Rectangular Array");
  }
}

TEST(ArrayRect, MenuStepsAndTheirErrors) {
  const struct {
    std::vector<std::string> lines;
    std::string printed;  // the last line printed
    std::string prompt;   // the prompt asked then
  } cases[] = {
      {{"@3,3"}, "Editing the array with grips is not available yet; choose an option.",
       "Select grip to edit array or [ASsociative/Base point/COUnt/Spacing/COLumns/Rows/Levels/eXit] <eXit>:"},
      {{"as", "maybe"}, "Requires Yes or No.", "Create associative array or [Yes/No] <Yes>:"},
      {{"cou", "2.5"}, "Requires an integer between 1 and 33333 (MAXARRAY limits the size of the array).",
       "Enter the number of columns <4>:"},
      {{"cou", "0"}, "Requires an integer between 1 and 33333 (MAXARRAY limits the size of the array).",
       "Enter the number of columns <4>:"},
      {{"cou", "33334"}, "Requires an integer between 1 and 33333 (MAXARRAY limits the size of the array).",
       "Enter the number of columns <4>:"},
      {{"cou", "3"}, "", "Enter the number of rows <3>:"},
      {{"s", "abc"}, "Requires a nonzero distance.", "Specify the distance between columns or [Unit cell] <15.0000>:"},
      {{"s", "@5,2.5"}, "Requires a nonzero distance.", "Specify the distance between columns or [Unit cell] <15.0000>:"},
      {{"r", "", "", "abc"}, "Requires a number.", "Specify the incrementing elevation between rows <0.0000>:"},
      {{"s", "u", "@10,10", "@20,10"}, "The unit cell must have a width and a height.", "Specify other corner:"},
      {{"col", "", "t"}, "", "Specify the distance between the first and last column <45.0000>:"},
      {{"zz"}, "Invalid option keyword.",
       "Select grip to edit array or [ASsociative/Base point/COUnt/Spacing/COLumns/Rows/Levels/eXit] <eXit>:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.front() + " " + c.lines.back());
    doc::Handle h;
    Session s = with_line(h);
    run(s, "arrayrect", {h}, c.lines);
    if (!c.printed.empty()) {
      EXPECT_EQ(s.history.back(), c.printed);
    }
    EXPECT_EQ(s.prompt_text(), "ARRAYRECT " + c.prompt);
  }
}

TEST(ArrayRect, UnitCellTotalsBaseAndLevels) {
  doc::Handle h;
  Session s = with_line(h);
  // The unit cell from (10, 10) to (4, 13): column spacing −6, row spacing 3.
  run(s, "arrayrect", {h}, {"as", "n", "cou", "2", "2", "s", "u", "@10,10", "@4,13", "b", "@0,0", ""});
  auto starts = line_starts(s);
  ASSERT_EQ(starts.size(), 4u);
  expect_near(starts[1], {-6, 0});
  expect_near(starts[2], {0, 3});

  // Totals divide by the gaps; levels on copies print the message twice and make one level.
  Session t = with_line(h);
  run(t, "arrayrect", {h}, {"as", "n", "col", "3", "t", "20", "r", "2", "t", "-4", "", "l", "3"});
  const std::size_t from = t.history.size();
  test::type_lines(t, {"2", ""});
  const auto printed = test::printed_since(t, from);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), array::kLevelsNeedAssociative), 2);
  starts = line_starts(t);
  ASSERT_EQ(starts.size(), 6u);
  expect_near(starts[1], {10, 0});
  expect_near(starts[3], {0, -4});
}

TEST(ArrayRect, CountBoundFollowsMaxarray) {
  // White space around a typed count is no part of it.
  const auto three = array::count_answer(input::Text{" 3 "}, 1, 5);
  ASSERT_TRUE(three && *three);
  EXPECT_EQ(**three, 3u);

  Session s = test::session_with_drawing();
  s.settings.maxarray = 100;
  std::vector<doc::Handle> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(test::add(s, doc::Point{{static_cast<double>(i), 0, 0}}));
  run(s, "arrayrect", ten, {"as", "n", "col", "4"});
  EXPECT_EQ(s.history.back(), "Requires an integer between 1 and 3 (MAXARRAY limits the size of the array).");
  test::type_lines(s, {"3", "", ""});
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(test::model_points(s).size(), 90u);
  EXPECT_EQ(array::count_bound(s, ~0ull, 3), 1u);
}

TEST(ArrayRect, AssociativeArrayIsOneUndoStep) {
  doc::Handle h;
  Session s = with_line(h);
  const std::size_t steps = s.current()->undo.size();
  const auto before = test::drawing(s).model.size();
  run(s, "arrayrect", {h}, {""});
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.current()->undo.size(), steps + 1);
  EXPECT_EQ(test::drawing(s).model.size(), before);  // the line went into the array's source block
  EXPECT_TRUE(line_starts(s).empty());
  ASSERT_TRUE(s.submit_line("u"));
  ASSERT_EQ(line_starts(s).size(), 1u);
  EXPECT_EQ(test::drawing(s).model.size(), before);
}

TEST(ArrayPolar, AngleAndFillSteps) {
  const struct {
    std::vector<std::string> lines;
    std::string error;  // empty: accepted
    double fill;        // the fill angle shown afterwards
  } cases[] = {
      {{"a", "60"}, "", 360},
      {{"a", "50"}, "", 250},
      {{"a", "-60"}, "", -360},
      {{"a", "80"}, "The items would span more than 360 degrees; enter a smaller angle or fewer items.", 360},
      {{"a", "0"}, "Requires a nonzero angle.", 360},
      {{"a", "x"}, "Requires a valid angle in degrees.", 360},
      {{"f", "-90"}, "", -90},
      {{"f", "0"}, "Requires a fill angle between -360 and 360 degrees (not 0).", 360},
      {{"f", "361"}, "Requires a fill angle between -360 and 360 degrees (not 0).", 360},
      {{"f", "360.0000000005"}, "", 360},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.back());
    doc::Handle h;
    Session s = with_line(h);
    run(s, "arraypolar", {h}, {"@0,0", "a"});
    EXPECT_EQ(s.prompt_text(), "ARRAYPOLAR Specify the angle between items <60.0000>:");
    test::type_lines(s, {"", c.lines.front(), c.lines.back()});
    if (!c.error.empty()) {
      EXPECT_EQ(s.history.back(), c.error);
      test::type_lines(s, {""});
    }
    test::type_lines(s, {"f"});
    EXPECT_EQ(s.prompt_text(), "ARRAYPOLAR Specify the angle to fill (+=ccw, -=cw) <" + array::fixed4(c.fill) + ">:");
  }
}

TEST(ArrayPolar, CenterStepBasePointAndCopies) {
  doc::Handle h;
  Session s = with_line(h);
  const doc::Handle other = test::add(s, doc::Line{{100, 0, 0}, {102, 0, 0}});
  run(s, "arraypolar", {h, other}, {""});
  EXPECT_EQ(s.history.back(), "Requires a point or an option keyword.");
  test::type_lines(s, {"a"});
  EXPECT_EQ(s.history.back(), "A rotation axis (3D) is not available yet; specify the center point.");
  EXPECT_EQ(s.prompt_text(), "ARRAYPOLAR Specify center point of array or [Base point/Axis of rotation]:");

  // Before the centre is given the preview turns about the cursor; the base point is the first
  // object's centre (5, 2.5), not the centre of both objects.
  const auto& cmd = *s.active_command->command;
  const auto shapes = cmd.preview(s, 5, 12.5);
  ASSERT_EQ(shapes.size(), 10u);
  const auto& half = std::get<doc::Line>(shapes[4]);  // item 3 of 6: half a turn about (5, 12.5)
  EXPECT_NEAR(half.a.x, 10, 1e-9);
  EXPECT_NEAR(half.a.y, 25, 1e-9);

  test::type_lines(s, {"@5,12.5", "i", "4", "rot", "n", "as", "n", ""});
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.current()->undo.back().label, "Polar Array");
  const auto starts = line_starts(s);
  ASSERT_EQ(starts.size(), 8u);
  // Items are not turned: each copy moves with the base point (5, 2.5) around (5, 12.5).
  expect_near(starts[2], {10, 10});  // item 1 of the first object
  expect_near(starts[4], {0, 20});   // item 2
}

TEST(ArrayPath, PathPickCountAndErrors) {
  Session s = test::session_with_drawing();
  const doc::Handle obj = test::add(s, doc::Point{{0, 0, 0}});
  const doc::Handle path = test::add(s, doc::Line{{0, 0, 0}, {40, 0, 0}});
  doc::Text label;
  label.insert = {0, 50, 0};
  label.height = 2.5;
  label.value = "T";
  test::add(s, label);
  run(s, "arraypath", {obj}, {"@0,-500"});
  EXPECT_EQ(s.history.back(), "*Invalid selection*");
  test::type_lines(s, {"@0.5,50.5"});
  EXPECT_EQ(s.history.back(), "Select a curve as the path.");
  test::type_lines(s, {"@20,0"});
  EXPECT_EQ(s.prompt_text(), "ARRAYPATH Enter number of items along path <6>:");
  test::type_lines(s, {"0.5"});
  EXPECT_EQ(s.history.back(), "Requires a count of 1 or more.");
  test::type_lines(s, {"5"});
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.history.back(), "Type = Path  Associative = No (5 items)");
  EXPECT_EQ(s.current()->undo.back().label, "Path Array");
  EXPECT_TRUE(s.current()->selection.empty());
  EXPECT_EQ(test::model_points(s).size(), 5u);

  // 2.9 makes two items; the path alone is refused and the count prompt stays.
  run(s, "arraypath", {obj}, {"@15,0", "2.9"});
  EXPECT_EQ(test::model_points(s).size(), 6u);
  run(s, "arraypath", {path}, {"@15,0", ""});
  EXPECT_EQ(s.history.back(), "Select objects to array.");
  EXPECT_EQ(s.prompt_text(), "ARRAYPATH Enter number of items along path <6>:");
  test::type_lines(s, {""});
  s.cancel_command();
  run(s, "arraypath", {obj}, {""});
  EXPECT_EQ(s.history.back(), "*Cancel*");
}

TEST(ArrayPreview, CapsSourcesAndShapes) {
  Session s = test::session_with_drawing();
  std::vector<doc::Handle> many;
  for (int i = 0; i < 3000; ++i) many.push_back(test::add(s, doc::Point{{static_cast<double>(i), 0, 0}}));
  const std::vector<geom::Affine2> one{{1, 0, 0, 1, 0, 100}};
  const auto shapes = array::preview_shapes(s, many, one);
  ASSERT_EQ(shapes.size(), 2000u);
  EXPECT_EQ(std::get<doc::Point>(shapes.back()).p.x, 1999);
  EXPECT_EQ(array::preview_shapes(s, many, std::vector<geom::Affine2>(5, one[0])).size(), 2000u);

  // Huge arrays only build the items the preview can show, identical to the first items in full.
  doc::PolarArray polar;
  polar.items = 5'000'000;
  polar.center = {10, 0};
  const auto cut = array::preview_transforms(array::params_from_kind(polar, 1, 1), {0, 0});
  ASSERT_EQ(cut.size(), 2000u);
  polar.items = 2001;
  polar.fill = 360.0 * 2000 / 5'000'000;
  const auto exact = array::preview_transforms(array::params_from_kind(polar, 1, 1), {0, 0});
  EXPECT_NEAR(cut.back().e, exact.back().e, 1e-9);
  EXPECT_NEAR(cut.back().f, exact.back().f, 1e-9);
}

TEST(ArrayPreview, RectPreviewAndRubberBand) {
  doc::Handle h;
  Session s = with_line(h);
  run(s, "arrayrect", {h}, {});
  const auto& cmd = *s.active_command->command;
  EXPECT_EQ(cmd.preview(s, 0, 0).size(), 11u);
  test::type_lines(s, {"s"});
  const auto shapes = s.active_command->command->preview(s, 50, 50);
  ASSERT_EQ(shapes.size(), 12u);
  const auto& band = std::get<doc::Line>(shapes.back());
  EXPECT_EQ(band.a, (geom::Vec3{5, 2.5, 0}));
  EXPECT_EQ(band.b, (geom::Vec3{50, 50, 0}));
}

TEST(ArrayCopyLimit, NoTransformsChecksTheObjectsAndClearsTheSelection) {
  Session s = test::session_with_drawing();
  std::vector<doc::Handle> five;
  for (int i = 0; i < 5; ++i) five.push_back(test::add(s, doc::Point{{static_cast<double>(i), 0, 0}}));
  s.set_selection(five);
  s.settings.maxarray = 4;
  auto r = array::copy_limited(s, five, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().fmt(),
            "The array would create 5 objects; the limit is 4 (MAXARRAY). Use fewer items or select fewer objects.");
  s.settings.maxarray = 5;
  r = array::copy_limited(s, five, {});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, Step::Done);
  EXPECT_TRUE(s.current()->selection.empty());
  EXPECT_EQ(test::model_points(s).size(), 5u);
}
