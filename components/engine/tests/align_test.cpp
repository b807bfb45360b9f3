#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/modify/align.hpp"
#include "engine/session.hpp"
#include "modify_support.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {
const doc::EntityKind& kind_of(const Session& s, doc::Handle h) { return test::drawing(s).entity(h)->kind; }
}  // namespace

TEST(Align, MovesTurnsAndScalesByPointPairs) {
  Session s = test::session_with_drawing();
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {1, 0, 0}});
  auto r = s.run_command("align", Json{{"handle", line.to_hex()}, {"s1", {0, 0}}, {"d1", {10, 5}}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["handles"].size(), 1u);
  test::expect_line(kind_of(s, line), {10, 5}, {11, 5});
  EXPECT_EQ(s.current()->undo.back().label, "Align");

  const auto l2 = test::add(s, doc::Line{{0, 0, 0}, {1, 0, 0}});
  Json turn{{"handle", l2.to_hex()}, {"s1", {0, 0}}, {"d1", {0, 0}}, {"s2", {1, 0}}, {"d2", {0, 2}}};
  ASSERT_TRUE(s.run_command("align", turn));
  test::expect_line(kind_of(s, l2), {0, 0}, {0, 1});
  const auto l3 = test::add(s, doc::Line{{0, 0, 0}, {1, 0, 0}});
  turn["handle"] = l3.to_hex();
  turn["scale"] = true;
  ASSERT_TRUE(s.run_command("align", turn));
  test::expect_line(kind_of(s, l3), {0, 0}, {0, 2});
  // A second pair without its destination, or with coinciding source points, only moves; scale must be true.
  const auto l4 = test::add(s, doc::Line{{0, 0, 0}, {1, 0, 0}});
  ASSERT_TRUE(s.run_command("align", Json{{"handle", l4.to_hex()}, {"s1", {0, 0}}, {"d1", {1, 1}}, {"s2", {1, 0}}}));
  test::expect_line(kind_of(s, l4), {1, 1}, {2, 1});
  ASSERT_TRUE(s.run_command("align", Json{{"handle", l4.to_hex()}, {"s1", {0, 0}}, {"d1", {0, 0}}, {"s2", {0, 0}},
                                          {"d2", {5, 5}}, {"scale", 1}}));
  test::expect_line(kind_of(s, l4), {1, 1}, {2, 1});
  EXPECT_EQ(s.run_command("align", Json{{"handle", l4.to_hex()}, {"s1", {0, 0}}}).error().fmt(),
            "invalid parameters for `align`: `d1` ([x, y]) is required");
}

TEST(AlignCommand, SelectPointsAndScaleQuestion) {
  Session s = test::session_with_drawing();
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {1, 0, 0}});
  ASSERT_TRUE(s.submit_line("al"));
  EXPECT_EQ(s.current_prompt()->message, "Select objects");
  ASSERT_TRUE(s.input_line(input::Handles{{line}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.current_prompt()->message, "Specify first source point");
  for (const auto p : {geom::Vec2{0, 0}, geom::Vec2{0, 0}, geom::Vec2{1, 0}, geom::Vec2{0, 2}, geom::Vec2{9, 9}})
    ASSERT_TRUE(s.input_line(input::Point{p}));
  EXPECT_EQ(s.history.back(), "Third pair ignored (2D align).");
  EXPECT_EQ(s.current_prompt()->message, "Scale objects based on alignment points?");
  ASSERT_TRUE(s.input_line(input::Text{"yes"}));
  EXPECT_FALSE(s.active_command);
  test::expect_line(kind_of(s, line), {0, 0}, {0, 2});

  // Enter after the first source point cancels; nothing moves.
  s.set_selection({line});
  ASSERT_TRUE(s.submit_line("align"));
  EXPECT_EQ(s.current_prompt()->message, "Specify first source point");
  ASSERT_TRUE(s.input_line(input::Point{{0, 0}}));
  (void)s.input_line(input::Enter{});
  EXPECT_FALSE(s.active_command);
  test::expect_line(kind_of(s, line), {0, 0}, {0, 2});
}
