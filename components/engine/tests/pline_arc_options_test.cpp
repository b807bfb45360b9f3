// PLINE's arc options (Angle, CEnter, Direction, Radius, Second pt) and Length: the segments they make
// and the messages of bad answers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;

namespace {

// x, y and bulge of every vertex of the one polyline drawn.
std::vector<double> vertices_of(const Session& s) {
  std::vector<double> out;
  for (const auto& e : test::drawing(s).model)
    if (const auto* pl = doc::kind_as<doc::LwPolyline>(*e))
      for (const auto& v : pl->vertices) out.insert(out.end(), {v.p.x, v.p.y, v.bulge});
  return out;
}

}  // namespace

TEST(PlineArcOptions, EachOptionMakesItsSegment) {
  const double q = std::tan(std::acos(-1.0) / 8);  // the bulge of a quarter arc
  struct Case {
    const char* script;
    std::vector<double> want;
  };
  const Case cases[] = {
      {"pline 0,0 a a 90 2,0", {0, 0, q, 2, 0, 0}},
      {"pline 0,0 a a 90 ce 1,1", {0, 0, q, 2, 0, 0}},
      {"pline 0,0 a a 90 r 1.4142135623730951 0", {0, 0, q, 2, 0, 0}},
      {"pline 0,0 a ce 1,0 2,0", {0, 0, 1, 2, 0, 0}},
      {"pline 0,0 a ce 1,0 l 2", {0, 0, 1, 2, 0, 0}},
      {"pline 0,0 a ce 1,0 a 90", {0, 0, q, 1, -1, 0}},
      {"pline 0,0 a r 1 2,0", {0, 0, 1, 2, 0, 0}},
      {"pline 0,0 a r 1 a 180 0", {0, 0, 1, 2, 0, 0}},
      {"pline 0,0 a s 1,1 2,0", {0, 0, -1, 2, 0, 0}},
      {"pline 0,0 a d 90 1,1", {0, 0, -q, 1, 1, 0}},
      {"pline 0,0 5,0 l 3", {0, 0, 0, 5, 0, 0, 8, 0, 0}},
      // After an option the command is back at its main prompt, still in arc mode.
      {"pline 0,0 a r 1 2,0 4,0", {0, 0, 1, 2, 0, -1, 4, 0, 0}},
  };
  for (const Case& c : cases) {
    Session s = test::session_with_drawing();
    ASSERT_TRUE(s.run_script(c.script)) << c.script;
    ASSERT_TRUE(s.active_command) << c.script;
    ASSERT_TRUE(s.input_line(input::Enter{})) << c.script;
    EXPECT_FALSE(s.active_command) << c.script;
    const auto got = vertices_of(s);
    ASSERT_EQ(got.size(), c.want.size()) << c.script;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-9) << c.script << " at " << i;
    ASSERT_EQ(s.current()->undo.size(), 1u) << c.script;
  }
}

// Bad answers to the options are in the table of draw_shapes_test.cpp.
TEST(PlineArcOptions, EnterCancelsTheOption) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.run_script("pline 0,0 a ce 1,0"));
  EXPECT_EQ(s.current_prompt()->message, "Specify endpoint of arc");
  EXPECT_TRUE(s.current_prompt()->has_keyword("Length"));
  ASSERT_TRUE(s.input_line(input::Enter{}));
  EXPECT_TRUE(s.current_prompt()->has_keyword("Second pt"));
  ASSERT_TRUE(s.input_line(input::Point{{1, 1}}));
  EXPECT_EQ(vertices_of(s).size(), 6u);
}
