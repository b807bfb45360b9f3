#include <gtest/gtest.h>

#include <numbers>

#include "engine/cmd/props/chprop.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;

namespace {
const doc::Entity& ent(const Session& s, doc::Handle h) { return *test::drawing(s).entity(h); }
}  // namespace

TEST(Chprop, AsksWithCommonValuesAndApplies) {
  Session s = test::session_with_drawing();
  doc::Common red;
  red.color = doc::Color::from_index(1);
  const auto a = *s.add_entity_in_space(std::nullopt, red, doc::Line{{0, 0, 0}, {1, 0, 0}});
  const auto b = *s.add_entity_in_space(std::nullopt, red, doc::Line{{0, 1, 0}, {1, 1, 0}});
  s.set_selection({a, b});
  ASSERT_TRUE(s.submit_line("chprop"));
  EXPECT_EQ(s.current_prompt()->message, "Enter property to change");
  EXPECT_EQ(s.current_prompt()->keywords.size(), 7u);
  ASSERT_TRUE(s.input_line(input::Text{"c"}));
  EXPECT_EQ(s.current_prompt()->message, "New color");
  EXPECT_EQ(s.current_prompt()->default_value, "RED");
  ASSERT_TRUE(s.input_line(input::Text{"nocolour"}));
  EXPECT_EQ(s.history.back(), "Invalid color number.");
  ASSERT_TRUE(s.input_line(input::Keyword{"Truecolor"}));
  ASSERT_TRUE(s.input_line(input::Text{"1,2"}));
  EXPECT_EQ(s.history.back(), "Requires three integers from 0 to 255, separated by commas.");
  ASSERT_TRUE(s.input_line(input::Text{"10,20,30"}));
  EXPECT_EQ(ent(s, a).common.color, doc::Color::from_rgb({10, 20, 30}));
  ASSERT_TRUE(s.input_line(input::Text{"l"}));
  EXPECT_EQ(s.history.back(), "Ambiguous response, please clarify...");
  ASSERT_TRUE(s.input_line(input::Text{"la"}));
  ASSERT_TRUE(s.input_line(input::Text{"Nope"}));
  EXPECT_EQ(s.history.back(), "Cannot find layer \"Nope\".");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  ASSERT_TRUE(s.input_line(input::Text{"lw"}));
  ASSERT_TRUE(s.input_line(input::Text{"0.26"}));
  EXPECT_EQ(s.history.back(), "Lineweight rounded to nearest valid value of 0.25 mm");
  EXPECT_EQ(ent(s, b).common.lineweight, doc::Lineweight::hundredths(25));
  ASSERT_TRUE(s.input_line(input::Text{"ltscale"}));
  EXPECT_EQ(s.current_prompt()->default_value, "1.0000");
  ASSERT_TRUE(s.input_line(input::Text{"-1"}));
  EXPECT_EQ(s.history.back(), "Requires a positive number.");
  ASSERT_TRUE(s.input_line(input::Text{"2"}));
  EXPECT_DOUBLE_EQ(ent(s, a).common.ltscale, 2);
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
}

TEST(Chprop, ElevationInsideChange) {
  Session s = test::session_with_drawing();
  const auto slope = test::add(s, doc::Line{{0, 0, 0}, {1, 0, 5}});
  const auto circle = test::add(s, doc::Circle{{0, 0, 0}, 1});
  chprop::ChpropCommand c(true, {slope, circle});
  EXPECT_EQ(c.prompt(s).keywords.size(), 8u);
  ASSERT_TRUE(c.input(s, input::Keyword{"Elev"}));
  EXPECT_EQ(c.prompt(s).default_value, "varies");
  ASSERT_TRUE(c.input(s, input::Text{"3"}));
  auto done = c.input(s, input::Enter{});
  ASSERT_TRUE(done);
  EXPECT_EQ(*done, Step::Done);
  EXPECT_EQ(s.history.back(), "Cannot change elevation of objects with differing Z coordinates.");
  EXPECT_DOUBLE_EQ(std::get<doc::Circle>(ent(s, circle).kind).center.z, 3);
}

TEST(ChangeCommand, CirclesTextsAndBlocks) {
  Session s = test::session_with_drawing();
  const auto c1 = test::add(s, doc::Circle{{0, 0, 0}, 1});
  s.set_selection({c1});
  ASSERT_TRUE(s.submit_line("change"));
  EXPECT_EQ(s.current_prompt()->message, "Specify change point");
  ASSERT_TRUE(s.input_line(input::Point{{3, 4}}));
  EXPECT_FALSE(s.active_command);
  EXPECT_DOUBLE_EQ(std::get<doc::Circle>(ent(s, c1).kind).radius, 5);

  const auto c2 = test::add(s, doc::Circle{{10, 0, 0}, 1});
  s.set_selection({c1, c2});
  ASSERT_TRUE(s.submit_line("change"));
  ASSERT_TRUE(s.input_line(input::Point{{3, 4}}));
  EXPECT_EQ(s.history.back(), "Change point ignored");
  EXPECT_EQ(s.current_prompt()->message, "Specify new circle radius");
  (void)s.input_line(input::Text{"0"});
  EXPECT_EQ(s.history.back(), "Value must be positive and nonzero.");
  EXPECT_EQ(s.current_prompt()->message, "Specify new circle radius");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  ASSERT_TRUE(s.input_line(input::Text{"2"}));
  EXPECT_FALSE(s.active_command);
  EXPECT_DOUBLE_EQ(std::get<doc::Circle>(ent(s, c2).kind).radius, 2);

  doc::Text t;
  t.value = "old";
  t.height = 1;
  t.halign = doc::HAlign::Right;
  t.align_pt = geom::Vec3{5, 5, 0};
  const auto th = test::add(s, t);
  s.set_selection({th});
  ASSERT_TRUE(s.submit_line("change"));
  ASSERT_TRUE(s.input_line(input::Point{{6, 5}}));
  EXPECT_EQ(std::get<doc::Text>(ent(s, th).kind).align_pt->x, 6);
  EXPECT_EQ(s.current_prompt()->message, "Enter new text style");
  ASSERT_TRUE(s.input_line(input::Text{"nope"}));
  EXPECT_EQ(s.history.back(), "Style \"nope\" not defined - use STYLE command.");
  ASSERT_TRUE(s.input_line(input::Text{"standard"}));
  EXPECT_EQ(s.current_prompt()->message, "Specify new height");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  ASSERT_TRUE(s.input_line(input::Text{"90"}));
  ASSERT_TRUE(s.input_line(input::Text{"new"}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(std::get<doc::Text>(ent(s, th).kind).value, "new");
  EXPECT_EQ(std::get<doc::Text>(ent(s, th).kind).style, "Standard");

  doc::Insert ins;
  ins.rotation = 30 * std::numbers::pi / 180;
  const auto ih = test::add(s, ins);
  s.set_selection({ih});
  ASSERT_TRUE(s.submit_line("change"));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.current_prompt()->message, "Specify new block insertion point");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.current_prompt()->default_value, "30.00");
  ASSERT_TRUE(s.input_line(input::Text{"90"}));
  EXPECT_NEAR(std::get<doc::Insert>(ent(s, ih).kind).rotation, std::numbers::pi / 2, 1e-12);

  const auto line = test::add(s, doc::Line{{0, 0, 0}, {1, 0, 0}});
  s.set_selection({line});
  ASSERT_TRUE(s.submit_line("change"));
  ASSERT_TRUE(s.input_line(input::Keyword{"Properties"}));
  EXPECT_EQ(s.current_prompt()->keywords.size(), 8u);
}
