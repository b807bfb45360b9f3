#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "edit_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

// Starts -ARRAY on the point at (10, 0) and types the answers; the last answer's printed line.
std::string answer(Session& s, std::initializer_list<const char*> lines) {
  s.set_selection({doc::Handle{0x100}});
  EXPECT_TRUE(s.submit_line("-array"));
  for (const char* l : lines) EXPECT_TRUE(*l ? s.submit_typed_line(l) : s.input_line(input::Enter{}));
  return s.history.back();
}

}  // namespace

TEST(ClassicArray, RectangularAndPolarCopies) {
  Session s = test::session_with_drawing();
  test::add(s, doc::Point{{10, 0, 0}});
  answer(s, {"_r", "3", "1", "-10"});
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(test::model_points(s), (std::vector<geom::Vec2>{{10, 0}, {10, -10}, {10, -20}}));
  EXPECT_EQ(s.current()->undo.back().label, "Array");

  Session p = test::session_with_drawing();
  test::add(p, doc::Point{{10, 0, 0}});
  answer(p, {"P", "0,0", "4", "", "n"});
  const auto got = test::model_points(p);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_NEAR(got[1].x, 0, 1e-9);
  EXPECT_NEAR(got[1].y, 10, 1e-9);
  EXPECT_NEAR(got[3].y, -10, 1e-9);
  // The type chosen last is offered first.
  p.set_selection({doc::Handle{0x100}});
  ASSERT_TRUE(p.submit_line("-array"));
  EXPECT_EQ(p.prompt_text(), "-ARRAY Enter the type of array [Rectangular/Polar] <P>:");
  ASSERT_TRUE(p.submit_typed_line("x"));
  EXPECT_EQ(p.history.back(), "Invalid option keyword.");
}

TEST(ClassicArray, OneByOneMakesNothingAndTheOperationCopies) {
  Session s = test::session_with_drawing();
  test::add(s, doc::Point{{10, 0, 0}});
  const std::size_t steps = s.current()->undo.size();
  answer(s, {"r", "1", "1"});
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.current()->undo.size(), steps);
  const auto r = s.run_command("-array", Json::parse(R"({"handles": ["100"], "rows": 2, "cols": 3, "rowSpacing": 1, "colSpacing": 2})"));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["created"], 5);
  EXPECT_EQ(test::model_points(s)[1], (geom::Vec2{12, 0}));
  EXPECT_EQ(test::model_points(s)[3], (geom::Vec2{10, 1}));
}
