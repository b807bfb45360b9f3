// The quick answer for plain extrusions must be the answer the full point check gives.
#include <gtest/gtest.h>

#include <limits>

#include "io/dxf_read_ocs.hpp"

namespace {

TEST(PolylineNeedsTransform, AgreesWithThePointCheck) {
  const double inf = std::numeric_limits<double>::infinity();
  // Bulges after the second and last vertices, so the check also covers arc points.
  const std::vector<geom::PolyVertex> square{
      {{0, 0}, 0, 0, 0}, {{10, 0}, 1.0, 0, 0}, {{10, 10}, 0, 0, 0}, {{1e6, -3}, -0.5, 0, 0}};
  const geom::Vec3 extrusions[] = {{0, 0, 1},    {0, 0, 5},     {0, 0, 1e-300}, {0, 0, -1},  {1e-13, 0, 1},
                                   {0.6, 0, 0.8}, {0, 0, inf},  {0, 0, 0},      {1, 0, 0}};
  for (geom::Vec3 n : extrusions) {
    for (bool closed : {false, true}) {
      for (double elevation : {0.0, 7.5}) {
        bool want = io::ocs::points_need_transform(n, io::polyline::points_3d(square, elevation, closed));
        EXPECT_EQ(io::ocs::polyline_needs_transform(n, square, elevation, closed), want)
            << n.x << "," << n.y << "," << n.z << " closed " << closed << " elevation " << elevation;
      }
    }
  }
  // The plain extrusion never needs one; a tilted one does.
  EXPECT_FALSE(io::ocs::polyline_needs_transform({0, 0, 1}, square, 7.5, true));
  EXPECT_TRUE(io::ocs::polyline_needs_transform({0.6, 0, 0.8}, square, 7.5, true));
}

}  // namespace
