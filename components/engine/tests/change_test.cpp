#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/modify/change.hpp"
#include "engine/session.hpp"
#include "modify_support.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {
const doc::EntityKind& kind_of(const Session& s, doc::Handle h) { return test::drawing(s).entity(h)->kind; }
Json with_handles(Json j, std::initializer_list<doc::Handle> hs) {
  j["handles"] = Json::array();
  for (const auto h : hs) j["handles"].push_back(h.to_hex());
  return j;
}
}  // namespace

TEST(Change, PointMovesLineEndsAndPlacesSingleObjects) {
  Session s = test::session_with_drawing();
  const auto circle = test::add(s, doc::Circle{{3, 4, 0}, 1});
  auto r = s.run_command("change", with_handles(Json{{"point", {0, 0}}}, {circle}));
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ(*r, Json::parse(R"({"changed": 1, "ignored": 0, "differingZ": 0, "detachedHatches": 0, "locked": 0})"));
  EXPECT_EQ(std::get<doc::Circle>(kind_of(s, circle)).radius, 5);
  EXPECT_EQ(s.current()->undo.back().label, "Change");

  const auto other = test::add(s, doc::Circle{{0, 0, 0}, 1});
  const auto line = test::add(s, doc::Line{{0, 0, 0}, {10, 0, 0}});
  r = s.run_command("change", with_handles(Json{{"point", {8, 2}}}, {circle, other, line}));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["changed"], 1);
  EXPECT_EQ((*r)["ignored"], 2);
  test::expect_line(kind_of(s, line), {0, 0}, {8, 2});

  EXPECT_EQ(s.run_command("change", Json::object()).error().fmt(),
            "invalid parameters for `change`: `point` or `elevation` is required");
}

TEST(Change, ElevationOnlyWhereThePointsShareOneZ) {
  Session s = test::session_with_drawing();
  const auto flat = test::add(s, doc::Line{{0, 0, 0}, {1, 0, 1e-10}});
  const auto slope = test::add(s, doc::Line{{0, 0, 0}, {1, 0, 1}});
  doc::Text t;
  t.insert = {0, 0, 2};
  t.align_pt = doc::Vec3{1, 0, 3};
  const auto text = test::add(s, t);
  const auto spline = test::add(s, doc::Spline{});
  auto r = s.run_command("change", with_handles(Json{{"elevation", 5}}, {flat, slope, text, spline}));
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["changed"], 2);
  EXPECT_EQ((*r)["differingZ"], 1);
  EXPECT_EQ(std::get<doc::Line>(kind_of(s, flat)).b.z, 5);
  EXPECT_EQ(std::get<doc::Line>(kind_of(s, slope)).b.z, 1);
  EXPECT_EQ(std::get<doc::Text>(kind_of(s, text)).insert.z, 5);
  EXPECT_EQ(std::get<doc::Text>(kind_of(s, text)).align_pt->z, 6);
}
