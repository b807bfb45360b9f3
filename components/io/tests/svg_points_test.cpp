#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "io/svg_points.hpp"

namespace {

using io::svg_export::Sink;

struct Collect {
  std::string text;
  int refuse_at = -1;  // the piece number the sink refuses; -1: none
  int pieces = 0;
  Sink sink() {
    return [this](std::string_view piece) {
      if (pieces++ == refuse_at) return false;
      text += piece;
      return true;
    };
  }
};

}  // namespace

TEST(SvgPoints, PointListsAndTriangles) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    bool triangles;
    std::vector<geom::Vec2> points;
    double x0, y0;
    unsigned decimals;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"no points", false, {}, 0, 0, 3, ""},
      {"no triangles", true, {}, 0, 0, 3, ""},
      {"one point, trailing blank", false, {{1, 2}}, 0, 10, 3, "1.000,8.000 "},
      {"one triangle", true, {{0, 0}, {2, 0}, {0, 2}}, -1, 3, 0, "M1 3L3 3L1 1Z"},
      {"two triangles back to back, the rest left out", true,
       {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}, {5, 5}, {6, 6}}, 0, 0, 0, "M0 0L1 0L0 -1ZM1 -1L2 -1L1 -2Z"},
      {"not finite is zero", false, {{nan, 0}}, 0, 0, 2, "0.00,0.00 "},
      {"ties to even", false, {{0.5, 0}, {1.5, 0}, {2.5, 0}}, 0, 0, 0, "0,0 2,0 2,0 "},
      {"negative rounding to zero keeps its sign", false, {{-0.001, 0}}, 0, 0, 2, "-0.00,0.00 "},
  };
  for (const Case& c : cases) {
    Collect out;
    bool ok = c.triangles ? io::svg_export::write_triangles(out.sink(), c.points, c.x0, c.y0, c.decimals)
                          : io::svg_export::write_points(out.sink(), c.points, c.x0, c.y0, c.decimals);
    EXPECT_TRUE(ok) << c.what;
    EXPECT_EQ(out.text, c.want) << c.what;
  }
  // A refused piece ends the writing; what went before stays.
  Collect refused{.refuse_at = 2};
  std::vector<geom::Vec2> two{{1, 1}, {2, 2}};
  EXPECT_FALSE(io::svg_export::write_points(refused.sink(), two, 0, 0, 0));
  EXPECT_EQ(refused.text, "1,");
}
