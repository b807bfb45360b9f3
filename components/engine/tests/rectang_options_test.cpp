// RECTANG remembers its options for the next RECTANG and turns by two picked points.
#include <gtest/gtest.h>

#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;

namespace {

std::vector<geom::Vec2> corners(const doc::Entity& e) {
  std::vector<geom::Vec2> out;
  for (const auto& v : std::get<doc::LwPolyline>(e.kind).vertices) out.push_back(v.p);
  return out;
}

void expect_corners(const doc::Entity& e, const std::vector<geom::Vec2>& want, const char* what) {
  const auto got = corners(e);
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " corner " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " corner " << i;
  }
}

}  // namespace

TEST(RectangOptions, PickedRotationAndOptionsCarryToTheNextRectangle) {
  Session s = test::session_with_drawing();
  // The rotation from two picked points: straight up, a quarter turn.
  ASSERT_TRUE(s.run_script("rectang t 3 0,0 r p 1,1 1,5 2,4"));
  EXPECT_FALSE(s.active_command);
  const std::vector<geom::Vec2> turned = {{0, 0}, {0, 4}, {2, 4}, {2, 0}};
  ASSERT_EQ(test::drawing(s).model.size(), 1u);
  const auto first = *test::drawing(s).model.begin();
  expect_corners(*first, turned, "picked rotation");
  EXPECT_DOUBLE_EQ(first->common.thickness, 3.0);

  // The next RECTANG starts with the rotation and thickness and says so.
  const std::size_t before = s.history.size();
  ASSERT_TRUE(s.run_script("rectang 10,0 12,4"));
  const auto said = test::printed_since(s, before);
  EXPECT_NE(std::find(said.begin(), said.end(), "Current rectangle modes:  Thickness=3.0000  Rotation=90.00"),
            said.end());
  doc::EntityPtr second;
  for (const auto& e : test::drawing(s).model) second = e;
  expect_corners(*second, {{10, 0}, {10, 4}, {12, 4}, {12, 0}}, "remembered rotation");
  EXPECT_DOUBLE_EQ(second->common.thickness, 3.0);

  // An option set before a cancel is kept as well.
  ASSERT_TRUE(s.run_script("rectang 5,5 r 0"));
  s.cancel_command();
  EXPECT_DOUBLE_EQ(s.rectang_settings.rotation, 0.0);
  EXPECT_DOUBLE_EQ(s.rectang_settings.thickness, 3.0);
}
