#pragma once
// Checks shared by the modify command tests.
#include <gtest/gtest.h>

#include "doc/entity_kinds.hpp"

namespace engine::test {

inline void expect_line(const doc::EntityKind& k, geom::Vec2 a, geom::Vec2 b) {
  const auto* l = std::get_if<doc::Line>(&k);
  ASSERT_NE(l, nullptr);
  EXPECT_NEAR(l->a.x, a.x, 1e-9);
  EXPECT_NEAR(l->a.y, a.y, 1e-9);
  EXPECT_NEAR(l->b.x, b.x, 1e-9);
  EXPECT_NEAR(l->b.y, b.y, 1e-9);
}

}  // namespace engine::test
