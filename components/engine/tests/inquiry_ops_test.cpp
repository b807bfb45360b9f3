#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/props/inquiry.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

TEST(InquiryOps, DistAndTime) {
  Session s = test::session_with_drawing();
  auto r = s.run_command("dist", {{"p1", {0, 0, 0}}, {"p2", {3, 4, 0}}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_DOUBLE_EQ((*r)["distance"].get<double>(), 5);
  EXPECT_NEAR((*r)["angle"].get<double>(), 53.13010235415598, 1e-12);
  EXPECT_EQ((*r)["angleFromXY"], 0.0);
  EXPECT_EQ((*r)["message"],
            "Distance = 5.0000,  Angle in XY Plane = 53,  Angle from XY Plane = 0\n"
            "Delta X = 3.0000,  Delta Y = 4.0000,   Delta Z = 0.0000");
  EXPECT_DOUBLE_EQ(s.last_distance, 5);
  r = s.run_command("dist", {{"p1", {1, 1}}, {"p2", {0, 1}}});
  ASSERT_TRUE(r);
  EXPECT_LT((*r)["angle"].get<double>(), 0.1 + 180);
  EXPECT_NE((*r)["message"].get<std::string>().find("Angle in XY Plane = 180"), std::string::npos);
  EXPECT_EQ(s.last_point, (geom::Vec2{1, 1}));
  auto bad = s.run_command("dist", {{"p1", {0, 0}}});
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().fmt().find("`p2` ([x, y]) is required"), std::string::npos);
  auto t = s.run_command("time", Json::object());
  ASSERT_TRUE(t);
  EXPECT_EQ((*t)["message"].get<std::string>().rfind("Drawing revision: ", 0), 0u);
}

TEST(InquiryOps, ListTexts) {
  Session s = test::session_with_drawing();
  const auto l = test::add(s, doc::Line{{0, 0, 0}, {3, 4, 0}});
  doc::LwPolyline p;
  p.vertices = {{{0, 0}}, {{2, 0}}};
  const auto pl = test::add(s, p);
  const std::string line = inquiry::list_entity_text(s, l);
  EXPECT_EQ(line.substr(0, 39), std::string(18, ' ') + "LINE     Layer: \"0\"\n ");
  EXPECT_NE(line.find("Length = 5.0000,  Angle in XY Plane = 53"), std::string::npos);
  const std::string poly = inquiry::list_entity_text(s, pl);
  EXPECT_NE(poly.find("Open"), std::string::npos);
  EXPECT_NE(poly.find("length   2.0000"), std::string::npos);
  EXPECT_EQ(poly.find("area"), std::string::npos);
  auto r = s.run_command("list", {{"handles", {"FFFFF", l.to_hex()}}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["message"].get<std::string>().substr(0, 2), "\n\n");
}

TEST(InquiryOps, PathTotal) {
  Session s = test::session_with_drawing();
  inquiry::PathState st;
  st.points = std::vector<geom::Vec2>{{0, 0}, {3, 0}, {3, 4}};
  st.bulges = {0, 0, 0};
  ASSERT_TRUE(inquiry::report_path_total(s, st, false));
  EXPECT_DOUBLE_EQ(s.last_distance, 7);
  EXPECT_EQ(s.history.back(), "Distance = 7.0000");
  ASSERT_TRUE(inquiry::report_path_total(s, st, true));
  EXPECT_DOUBLE_EQ(s.last_distance, 12);
  st.points = std::vector<geom::Vec2>{{1, 1}};
  ASSERT_TRUE(inquiry::report_path_total(s, st, false));
  EXPECT_DOUBLE_EQ(s.last_distance, 0);
}
