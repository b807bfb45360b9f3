#include <gtest/gtest.h>

#include "engine/cmd/modify/select_then.hpp"
#include "engine/session.hpp"
#include "modify_support.hpp"
#include "test_support.hpp"

using namespace engine;

namespace {
const doc::EntityKind& kind_of(const Session& s, doc::Handle h) { return test::drawing(s).entity(h)->kind; }

std::size_t lines_in(const Session& s) {
  std::size_t n = 0;
  for (const auto& e : *test::drawing(s).space(std::nullopt)) n += std::holds_alternative<doc::Line>(e->kind) ? 1 : 0;
  return n;
}
}  // namespace

TEST(SelectThen, EraseMoveCopyRotateScaleMirror) {
  Session s = test::session_with_drawing();
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {1, 0, 0}});
  const auto steps = s.current()->undo.size();

  ASSERT_TRUE(s.submit_line("m"));
  EXPECT_EQ(s.current_prompt()->message, "Select objects");
  ASSERT_TRUE(s.input_line(input::Handles{{line}}));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.current_prompt()->message, "Specify base point");
  ASSERT_TRUE(s.input_line(input::Point{{0, 0}}));
  ASSERT_TRUE(s.input_line(input::Point{{2, 3}}));
  EXPECT_FALSE(s.active_command);
  test::expect_line(kind_of(s, line), {2, 3}, {3, 3});
  EXPECT_EQ(s.current()->undo.size(), steps + 1);

  s.set_selection({line});
  ASSERT_TRUE(s.submit_line("ro"));
  ASSERT_TRUE(s.input_line(input::Point{{2, 3}}));
  (void)s.input_line(input::Text{"abc"});
  EXPECT_EQ(s.history.back(), "Requires an angle or point.");
  EXPECT_EQ(s.current_prompt()->message, "Specify rotation angle");
  ASSERT_TRUE(s.input_line(input::Text{"90"}));
  test::expect_line(kind_of(s, line), {2, 3}, {2, 4});

  s.set_selection({line});
  ASSERT_TRUE(s.submit_line("sc"));
  ASSERT_TRUE(s.input_line(input::Point{{2, 3}}));
  (void)s.input_line(input::Text{"-2"});
  EXPECT_EQ(s.history.back(), "Requires a positive number.");
  ASSERT_TRUE(s.input_line(input::Text{"3"}));
  test::expect_line(kind_of(s, line), {2, 3}, {2, 6});

  s.set_selection({line});
  ASSERT_TRUE(s.submit_line("co"));
  ASSERT_TRUE(s.input_line(input::Point{{0, 0}}));
  ASSERT_TRUE(s.input_line(input::Point{{10, 0}}));
  ASSERT_TRUE(s.input_line(input::Point{{20, 0}}));
  ASSERT_TRUE(s.input_line(input::Keyword{"Exit"}));
  EXPECT_EQ(lines_in(s), 3u);

  s.set_selection({line});
  ASSERT_TRUE(s.submit_line("mi"));
  ASSERT_TRUE(s.input_line(input::Point{{0, 0}}));
  (void)s.input_line(input::Point{{0, 0}});
  EXPECT_EQ(s.history.back(), "Mirror line points must differ.");
  ASSERT_TRUE(s.input_line(input::Point{{0, 1}}));
  EXPECT_EQ(s.current_prompt()->message, "Erase source objects?");
  ASSERT_TRUE(s.input_line(input::Text{"Y"}));
  test::expect_line(kind_of(s, line), {-2, 3}, {-2, 6});
  EXPECT_EQ(lines_in(s), 3u);

  s.set_selection({line});
  ASSERT_TRUE(s.submit_line("m"));
  ASSERT_TRUE(s.input_line(input::Keyword{"Displacement"}));
  EXPECT_EQ(s.current_prompt()->message, "Specify displacement");
  ASSERT_TRUE(s.input_line(input::Point{{1, 1}}));
  test::expect_line(kind_of(s, line), {-1, 4}, {-1, 7});

  s.set_selection({line});
  ASSERT_TRUE(s.submit_line("e"));  // pick-first: erased at once
  EXPECT_FALSE(s.active_command);
  EXPECT_FALSE(test::drawing(s).entity(line));
  EXPECT_EQ(lines_in(s), 2u);
}

TEST(SelectThen, RotateAndScaleByReference) {
  Session s = test::session_with_drawing();
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {2, 0, 0}});
  s.set_selection({line});
  ASSERT_TRUE(s.submit_line("rotate"));
  ASSERT_TRUE(s.input_line(input::Point{{0, 0}}));
  ASSERT_TRUE(s.input_line(input::Keyword{"Reference"}));
  EXPECT_EQ(s.current_prompt()->message, "Specify the reference angle");
  ASSERT_TRUE(s.input_line(input::Point{{0, 0}}));
  (void)s.input_line(input::Point{{0, 0}});
  EXPECT_EQ(s.history.back(), "The two points must differ.");
  ASSERT_TRUE(s.input_line(input::Point{{1, 1}}));  // reference 45°
  EXPECT_EQ(s.current_prompt()->message, "Specify the new angle");
  ASSERT_TRUE(s.input_line(input::Text{"135"}));
  EXPECT_FALSE(s.active_command);
  test::expect_line(kind_of(s, line), {0, 0}, {0, 2});

  s.set_selection({line});
  ASSERT_TRUE(s.submit_line("scale"));
  ASSERT_TRUE(s.input_line(input::Point{{0, 0}}));
  ASSERT_TRUE(s.input_line(input::Keyword{"Reference"}));
  EXPECT_EQ(s.current_prompt()->message, "Specify reference length");
  (void)s.input_line(input::Text{"0"});
  EXPECT_EQ(s.history.back(), "Requires a positive number.");
  ASSERT_TRUE(s.input_line(input::Text{"2"}));
  EXPECT_EQ(s.current_prompt()->message, "Specify new length");
  ASSERT_TRUE(s.input_line(input::Text{"5"}));
  EXPECT_FALSE(s.active_command);
  test::expect_line(kind_of(s, line), {0, 0}, {0, 5});
}
