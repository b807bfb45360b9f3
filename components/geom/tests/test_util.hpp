#pragma once
#include <gtest/gtest.h>

#include "geom/types.hpp"

namespace geom::testing {

inline void expect_near(Vec2 a, Vec2 b, double eps = 1e-9) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

}  // namespace geom::testing
