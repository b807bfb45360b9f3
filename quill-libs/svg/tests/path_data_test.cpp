#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "svg/path_data.hpp"

using namespace svg;
using namespace svg::path_data;

namespace {
std::vector<Subpath> ok(std::string_view d) {
  auto r = parse(d);
  EXPECT_TRUE(r) << d << ": " << (r ? "" : r.error());
  return r ? *r : std::vector<Subpath>{};
}
std::string err(std::string_view d) {
  auto r = parse(d);
  EXPECT_FALSE(r) << d;
  return r ? "" : r.error();
}
}  // namespace

TEST(PathData, NumberScanning) {
  EXPECT_EQ(number_list("10-5", 10), (std::vector<double>{10, -5}));
  EXPECT_EQ(number_list("1.5.5", 10), (std::vector<double>{1.5, 0.5}));
  EXPECT_EQ(number_list(".5 5.", 10), (std::vector<double>{0.5, 5}));
  EXPECT_EQ(number_list("1e5", 10), (std::vector<double>{1e5}));
  EXPECT_EQ(number_list("+3,4 junk 5", 10), (std::vector<double>{3, 4}));
  EXPECT_EQ(number_list("1 2 3 4 5 6", 5).size(), 5u);
  EXPECT_EQ(number_list("1e-400", 1), (std::vector<double>{0}));
  Cursor c{"1e999", 0};
  EXPECT_FALSE(next_number(c));
  Cursor e{"1e+", 0};
  EXPECT_FALSE(next_number(e));
  EXPECT_EQ(e.pos, 3u);
  Cursor f{"\x0C" "1", 0};  // form feed is no separator
  EXPECT_FALSE(next_number(f));
}

TEST(PathData, ParsesCommands) {
  EXPECT_TRUE(ok("").empty());
  EXPECT_TRUE(ok(" ,\t").empty());
  EXPECT_TRUE(ok("#").empty());
  auto junk = ok("M 10 10 L 20 20 #junk");
  ASSERT_EQ(junk.size(), 1u);
  EXPECT_EQ(junk[0].segments.size(), 1u);
  EXPECT_EQ(ok("M0 0 1 1 2 2")[0].segments.size(), 2u);
  auto rel = ok("m1 1 2 2");
  EXPECT_EQ(rel[0].start, (Point{1, 1}));
  EXPECT_EQ(std::get<segment::Line>(rel[0].segments[0]).end, (Point{3, 3}));
  auto second = ok("M0 0 M5 5 L6 6");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].start, (Point{5, 5}));
  auto closed = ok("M0 0 L10 0 Z L0 10");
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_TRUE(closed[0].closed);
  EXPECT_FALSE(closed[1].closed);
  EXPECT_EQ(closed[1].start, (Point{0, 0}));
  const auto a1 = ok("M0 0 A10 10 0 1 1 20 0"), a2 = ok("M0 0 A10 10 0 1120 0");
  const auto& arc = std::get<segment::Arc>(a2[0].segments[0]);
  EXPECT_TRUE(arc.large_arc && arc.sweep);
  EXPECT_EQ(arc.end, (Point{20, 0}));
  EXPECT_EQ(std::get<segment::Arc>(a1[0].segments[0]).end, arc.end);
  EXPECT_EQ(std::get<segment::Arc>(ok("M0 0 a1 1 0 0110 10")[0].segments[0]).end, (Point{10, 10}));
  const auto q = std::get<segment::Cubic>(ok("M0 0 Q3 3 6 0")[0].segments[0]);
  EXPECT_EQ(q.c1, (Point{2, 2}));
  EXPECT_EQ(q.c2, (Point{4, 2}));
  const auto s = ok("M0 0 C0 1 2 1 2 0 S4 -1 4 0")[0].segments;
  EXPECT_EQ(std::get<segment::Cubic>(s[1]).c1, (Point{2, -1}));
  const auto hv = ok("M1 1 H5 v2")[0].segments;
  EXPECT_EQ(std::get<segment::Line>(hv[1]).end, (Point{5, 3}));
}

TEST(PathData, Errors) {
  EXPECT_EQ(err("10 10"), "SVG: path data does not start with a command");
  EXPECT_EQ(err("M0 0 L1 1 Z 5"), "SVG: path data does not start with a command");
  EXPECT_EQ(err("M0 0 A10 10 0 2 1 20 0"), "SVG: path command is missing coordinates");
  EXPECT_EQ(err("M0 0 L10"), "SVG: path command is missing coordinates");
  EXPECT_EQ(err("M0 0 L10 1e"), "SVG: path command is missing coordinates");
  EXPECT_EQ(err("M0 0 B1 2"), "SVG: unknown path command `B`");
  EXPECT_EQ(err("M0 0 b1 2"), "SVG: unknown path command `b`");
}

TEST(PathData, SegmentLimit) {
  std::string d = "M0 0";
  for (int i = 0; i < 99999; ++i) d += " L1 1";
  EXPECT_EQ(ok(d)[0].segments.size(), 99999u);
  d += " L1 1";
  EXPECT_EQ(err(d), "SVG: path has too many segments");
}

TEST(PathData, ArcToCenter) {
  EXPECT_FALSE(arc_to_center({0, 0}, {1, 0}, 0, 1, 0, false, true));
  EXPECT_FALSE(arc_to_center({0, 0}, {1, 0}, std::nan(""), 1, 0, false, true));
  // Radii too small for the chord: the centre is on the chord's midpoint, half a turn.
  auto small = arc_to_center({0, 0}, {10, 0}, 1, 1, 0, false, true);
  ASSERT_TRUE(small);
  EXPECT_NEAR(small->center.x, 5, 1e-12);
  EXPECT_NEAR(small->center.y, 0, 1e-12);
  EXPECT_NEAR(small->sweep_angle, std::numbers::pi, 1e-9);
  auto ccw = arc_to_center({0, 0}, {10, 0}, 1, 1, 0, false, false);
  EXPECT_NEAR(ccw->sweep_angle, -std::numbers::pi, 1e-9);
  // A quarter circle of radius 10 about the origin.
  auto quarter = arc_to_center({10, 0}, {0, 10}, 10, 10, 0, false, true);
  ASSERT_TRUE(quarter);
  EXPECT_NEAR(quarter->center.x, 0, 1e-9);
  EXPECT_NEAR(quarter->center.y, 0, 1e-9);
  EXPECT_NEAR(quarter->start_angle, 0, 1e-9);
  EXPECT_NEAR(quarter->sweep_angle, std::numbers::pi / 2, 1e-9);
}
