#include "render/arrowheads.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using render::dim::arrow_geometry;
using render::dim::arrow_kind;
using render::dim::ArrowKind;

TEST(ArrowKind, NamesAliasesAndFallback) {
  struct Case {
    const char* name;
    ArrowKind kind;
  };
  const Case cases[] = {{"_ClosedBlank", ArrowKind::ClosedBlank}, {"_CLOSEDBLANK", ArrowKind::ClosedBlank},
                        {" closed blank ", ArrowKind::ClosedBlank}, {"Closed-Blank", ArrowKind::ClosedBlank},
                        {"__ARCHTICK", ArrowKind::ArchTick},        {"", ArrowKind::ClosedFilled},
                        {"Door", ArrowKind::ClosedFilled},          {"_Open90", ArrowKind::Open90},
                        {"rightangle", ArrowKind::Open90},          {"_None", ArrowKind::None}};
  for (const auto& c : cases) EXPECT_EQ(arrow_kind(c.name), c.kind) << c.name;
}

TEST(ArrowGeometry, ShapesDirectionAndSize) {
  auto filled = arrow_geometry(ArrowKind::ClosedFilled, {0, 0}, {1, 0}, 1.0);
  EXPECT_TRUE(filled.outlines.empty());
  ASSERT_EQ(filled.fill.size(), 3u);
  EXPECT_EQ(filled.fill[1].x, -1.0);
  EXPECT_NEAR(filled.fill[1].y, 1.0 / 6, 1e-15);
  // A zero or non-finite direction points along +x; a negative size counts as its absolute value.
  auto zero = arrow_geometry(ArrowKind::ClosedFilled, {0, 0}, {0, 0}, -1.0);
  EXPECT_EQ(zero.fill, filled.fill);
  auto nan_size = arrow_geometry(ArrowKind::ClosedFilled, {2, 3}, {1, 0}, std::nan(""));
  for (const auto& p : nan_size.fill) EXPECT_EQ(p, (geom::Vec2{2, 3}));
  EXPECT_EQ(arrow_geometry(ArrowKind::Dot, {0, 0}, {1, 0}, 1).fill.size(), 72u);
  EXPECT_EQ(arrow_geometry(ArrowKind::Origin2, {0, 0}, {1, 0}, 1).outlines.size(), 2u);
  EXPECT_EQ(arrow_geometry(ArrowKind::Closed, {0, 0}, {1, 0}, 1).outlines.size(), 2u);
  auto none = arrow_geometry(ArrowKind::None, {0, 0}, {1, 0}, 1);
  EXPECT_TRUE(none.outlines.empty() && none.fill.empty());
}

TEST(ArrowGeometry, ObliqueSlantsTheSameWayAtBothEnds) {
  auto a = arrow_geometry(ArrowKind::Oblique, {0, 0}, {1, 0}, 1);
  auto b = arrow_geometry(ArrowKind::Oblique, {0, 0}, {-1, 0}, 1);
  EXPECT_EQ(a.outlines, b.outlines);
  EXPECT_NEAR(a.outlines[0][1].x, 0.5 / std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(a.outlines[0][1].y, 0.5 / std::sqrt(2.0), 1e-15);
}

}  // namespace
