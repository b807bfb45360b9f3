// Fillets between free curves: the candidates of the kernel solver.
#include <gtest/gtest.h>

#include <cmath>

#include "geom/curve_fillet.hpp"

using namespace geom;

TEST(CurveFillets, CandidatesOfLinesCirclesAndEllipses) {
  // Two crossing lines have four circles of radius 1 touching both, centred at (±1, ±1).
  const auto lines = curve_fillets(Line{{-5, 0}, {5, 0}}, Line{{0, -5}, {0, 5}}, 1.0);
  ASSERT_EQ(lines.size(), 4u);
  for (const auto& c : lines) {
    EXPECT_NEAR(std::fabs(c.centre.x), 1, 1e-9);
    EXPECT_NEAR(std::fabs(c.centre.y), 1, 1e-9);
    EXPECT_NEAR(c.on_first.y, 0, 1e-9);
    EXPECT_NEAR(c.on_second.x, 0, 1e-9);
  }
  // Radius 0: where a line crosses a circle, both tangent points equal.
  const auto crossings = curve_fillets(Line{{-5, 0}, {5, 0}}, Circle{{0, 0}, 2}, 0.0);
  ASSERT_EQ(crossings.size(), 2u);
  for (const auto& c : crossings) {
    EXPECT_NEAR(std::fabs(c.on_first.x), 2, 1e-9);
    EXPECT_NEAR((c.on_first - c.on_second).length(), 0, 1e-9);
  }
  // An ellipse and a line touching nowhere near a radius that fits nothing there: none; a negative radius: none.
  const Ellipse e{{0, 0}, {4, 0}, 0.5, 0, 2 * 3.141592653589793};
  EXPECT_TRUE(curve_fillets(e, Line{{100, 0}, {100, 1}}, 1.0).empty());
  EXPECT_TRUE(curve_fillets(e, Line{{0, 0}, {1, 0}}, -1.0).empty());
  // The ellipse x²/16 + y²/4 = 1 and the line y = 3 with radius 0.5: a circle under the line, over the top.
  bool found = false;
  for (const auto& c : curve_fillets(e, Line{{-10, 3}, {10, 3}}, 0.5))
    if (std::fabs(c.centre.x) < 1e-9 && std::fabs(c.centre.y - 2.5) < 1e-9) found = true;
  EXPECT_TRUE(found);
}
