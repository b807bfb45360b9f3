#include <gtest/gtest.h>

#include "io/import_checks.hpp"

namespace {

doc::LwPolyline polyline(std::vector<geom::PolyVertex> vertices, bool closed = false) {
  doc::LwPolyline pl;
  pl.vertices = std::move(vertices);
  pl.closed = closed;
  return pl;
}

}  // namespace

TEST(ImportChecks, ArcExtentsOfPolylines) {
  constexpr double kBig = 1.5e308, kR = 0.8e308;
  struct Case {
    const char* what;
    doc::LwPolyline pl;
    bool pass;
  };
  const Case cases[] = {
      {"no vertices", polyline({}), true},
      {"straight segments", polyline({{{0, 0}}, {{1, 0}}, {{1, 1}}}, true), true},
      {"half circle", polyline({{{0, 0}, 1.0}, {{2, 0}}}), true},
      // Counter-clockwise from below to above the centre: the arc reaches its rightmost quadrant, whose
      // x overflows; clockwise it reaches the leftmost one only.
      {"overflowing quadrant inside the sweep", polyline({{{kBig, -kR}, 1.0}, {{kBig, kR}}}), false},
      {"overflowing quadrant outside the sweep", polyline({{{kBig, -kR}, -1.0}, {{kBig, kR}}}), true},
      // The bulge of the last vertex only counts when the polyline is closed.
      {"open: closing segment not tested", polyline({{{kBig, kR}}, {{kBig, -kR}, 1.0}}), true},
      {"closed: closing segment tested", polyline({{{kBig, kR}}, {{kBig, -kR}, 1.0}}, true), false},
  };
  for (const Case& c : cases) EXPECT_EQ(io::lwpolyline_arc_extents_finite(c.pl), c.pass) << c.what;
}
