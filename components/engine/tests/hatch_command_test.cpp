#include <gtest/gtest.h>

#include "engine/cmd/transform/hatch.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;

namespace {
std::size_t hatches(const Session& s) {
  std::size_t n = 0;
  for (const auto& e : *test::drawing(s).space(std::nullopt)) n += std::holds_alternative<doc::Hatch>(e->kind);
  return n;
}
doc::LwPolyline square(double x, double y, double size) {
  doc::LwPolyline p;
  p.closed = true;
  p.vertices = {{{x, y}}, {{x + size, y}}, {{x + size, y + size}}, {{x, y + size}}};
  return p;
}
}  // namespace

TEST(HatchCommand, PickSettingsAndCreate) {
  Session s = test::session_with_drawing();
  test::add(s, square(0, 0, 10));
  test::add(s, square(2, 2, 2));
  ASSERT_TRUE(s.submit_line("hatch"));
  EXPECT_EQ(s.history.back(), "Current pattern: ANSI31  Scale: 1.0000  Angle: 0");
  ASSERT_TRUE(s.input_line(input::Point{{3, 3}}));
  EXPECT_EQ(s.history.back(), "Analyzing the selected data... 1 loop(s)");
  ASSERT_TRUE(s.input_line(input::Point{{50, 50}}));
  EXPECT_EQ(s.history.back(), "Valid hatch boundary not found.");
  ASSERT_TRUE(s.input_line(input::Keyword{"seTtings"}));
  ASSERT_TRUE(s.input_line(input::Text{"zzz"}));
  EXPECT_EQ(s.history.back().rfind("Unknown pattern ZZZ. Available: ", 0), 0u);
  EXPECT_EQ(s.current_prompt()->message, "Enter a pattern name");
  ASSERT_TRUE(s.input_line(input::Text{"ansi32"}));
  EXPECT_EQ(s.current_prompt()->message, "Specify a scale for the hatch pattern");
  ASSERT_TRUE(s.input_line(input::Text{"2"}));
  ASSERT_TRUE(s.input_line(input::Text{"45"}));
  EXPECT_EQ(s.current_prompt()->message, "Pick internal point");
  EXPECT_FALSE(s.active_command->command->preview(s, 0, 0).empty());
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  ASSERT_EQ(hatches(s), 1u);
  const doc::Hatch* h = nullptr;
  for (const auto& e : *test::drawing(s).space(std::nullopt))
    if (const auto* x = doc::kind_as<doc::Hatch>(*e)) h = x;
  EXPECT_EQ(h->pattern, "ANSI32");
  EXPECT_DOUBLE_EQ(h->scale, 2);
  EXPECT_EQ(test::drawing(s).header.text_or("HPNAME", ""), "ANSI32");
}

TEST(HatchCommand, SeparateObjectsUndoAndGradient) {
  Session s = test::session_with_drawing();
  const auto a = test::add(s, square(0, 0, 1));
  const auto b = test::add(s, square(5, 0, 1));
  const auto c = test::add(s, doc::Circle{{20, 0, 0}, 1});
  ASSERT_TRUE(s.submit_line("hatch"));
  ASSERT_TRUE(s.input_line(input::Keyword{"sEparate"}));
  EXPECT_EQ(s.history.back(), "Separate hatches: on");
  ASSERT_TRUE(s.input_line(input::Keyword{"Select objects"}));
  EXPECT_EQ(s.current_prompt()->message, "Select objects");
  ASSERT_TRUE(s.input_line(input::Handles{{a, b, c}}));
  EXPECT_EQ(s.history.back(), "3 found");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(hatches(s), 3u);
  EXPECT_TRUE(s.hatch_select_objects);

  ASSERT_TRUE(s.submit_line("gradient"));
  ASSERT_TRUE(s.input_line(input::Handles{{a}}));
  ASSERT_TRUE(s.input_line(input::Keyword{"Undo"}));
  ASSERT_TRUE(s.input_line(input::Keyword{"Pattern"}));
  EXPECT_TRUE(s.current_prompt()->keywords.empty());
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_EQ(s.current_prompt()->message, "Select objects");
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(hatches(s), 3u);
}
