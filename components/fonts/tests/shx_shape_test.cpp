#include "fonts/shx_shape.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using fonts::shx::decode_shape;
using fonts::shx::ShxKind;
using Bytes = std::vector<std::uint8_t>;

// A font of a few shapes given as byte programs.
struct Font : fonts::shx::ShapeSource {
  ShxKind k = ShxKind::Shapes;
  bool dual = false;
  std::map<std::uint16_t, Bytes> shapes;
  ShxKind kind() const override { return k; }
  bool dual_orientation() const override { return dual; }
  double above() const override { return 8; }
  double width() const override { return 4; }
  std::optional<std::span<const std::uint8_t>> shape_bytes(std::uint16_t code) const override {
    auto it = shapes.find(code);
    if (it == shapes.end()) return std::nullopt;
    return std::span<const std::uint8_t>(it->second);
  }
};

std::optional<fonts::shx::DecodedShape> run(Bytes program, ShxKind kind = ShxKind::Shapes, bool dual = false,
                                            bool vertical = false) {
  Font f;
  f.k = kind;
  f.dual = dual;
  f.shapes[65] = std::move(program);
  return decode_shape(f, 65, vertical);
}

void expect_points(const std::vector<geom::Vec2>& got, const std::vector<geom::Vec2>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
  }
}

TEST(ShxShape, VectorsPenAndStack) {
  auto a = run({0x01, 0x10, 0x44, 0x00});
  ASSERT_TRUE(a);
  ASSERT_EQ(a->polylines.size(), 1u);
  expect_points(a->polylines[0], {{0, 0}, {1, 0}, {1, 4}});
  EXPECT_EQ(a->advance.x, 1.0);
  EXPECT_EQ(a->advance.y, 4.0);

  auto b = run({0x02, 0x10, 0x01, 0x10, 0x00});
  ASSERT_TRUE(b);
  ASSERT_EQ(b->polylines.size(), 1u);
  expect_points(b->polylines[0], {{1, 0}, {2, 0}});

  // Scale, a displacement list, push and pop: the pop lands on the pushed pen and the line ends there.
  auto c = run({0x04, 0x02, 0x05, 0x09, 0x01, 0x02, 0xFF, 0x00, 0x00, 0x00, 0x06, 0x08, 0x00, 0x01});
  ASSERT_TRUE(c);
  ASSERT_EQ(c->polylines.size(), 2u);
  expect_points(c->polylines[0], {{0, 0}, {2, 4}, {0, 4}});
  expect_points(c->polylines[1], {{0, 0}, {0, 2}});
  // Running past the end is the end; code 3 and 4 with 0 change nothing.
  auto d = run({0x03, 0x00, 0x14});
  ASSERT_TRUE(d);
  expect_points(d->polylines[0], {{0, 0}, {0, 1}});
}

TEST(ShxShape, Arcs) {
  auto circle = run({0x0A, 0x01, 0x00});
  ASSERT_TRUE(circle);
  ASSERT_EQ(circle->polylines.size(), 1u);
  EXPECT_EQ(circle->polylines[0].size(), 65u);  // 64 chords from the start back to it
  EXPECT_NEAR(circle->advance.x, 0, 1e-12);
  EXPECT_NEAR(circle->advance.y, 0, 1e-12);

  auto octant = run({0x0A, 0x01, 0x81});  // one octant clockwise from 0
  ASSERT_TRUE(octant);
  EXPECT_EQ(octant->polylines[0].size(), 9u);
  EXPECT_NEAR(octant->advance.x, std::cos(-M_PI / 4) - 1, 1e-12);
  EXPECT_NEAR(octant->advance.y, std::sin(-M_PI / 4), 1e-12);

  auto fractional = run({0x0B, 0x00, 0x00, 0x00, 0x01, 0x01});  // offsets 0, one octant
  ASSERT_TRUE(fractional);
  EXPECT_NEAR(fractional->advance.x, std::cos(M_PI / 4) - 1, 1e-12);
  EXPECT_NEAR(fractional->advance.y, std::sin(M_PI / 4), 1e-12);

  auto half = run({0x0C, 0x04, 0x00, 0x7F});  // bulge 1: a half circle over the chord (4, 0)
  ASSERT_TRUE(half);
  EXPECT_NEAR(half->advance.x, 4, 1e-12);
  EXPECT_NEAR(half->advance.y, 0, 1e-12);
  double low = 0;
  for (auto p : half->polylines[0]) low = std::min(low, p.y);
  EXPECT_NEAR(low, -2, 1e-2);
  auto straight = run({0x0C, 0x04, 0x00, 0x00});
  ASSERT_TRUE(straight);
  expect_points(straight->polylines[0], {{0, 0}, {4, 0}});
  // Code 13's list ends at (0, 0) without a bulge byte.
  auto list = run({0x0D, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x14});
  ASSERT_TRUE(list);
  expect_points(list->polylines[0], {{0, 0}, {2, 0}, {2, 2}, {2, 3}});
}

TEST(ShxShape, VerticalOnlyPrefix) {
  const Bytes p{0x0E, 0x14, 0x10};
  EXPECT_EQ(run(p, ShxKind::Shapes, true, false)->advance.y, 0.0);  // skipped in horizontal text
  EXPECT_EQ(run(p, ShxKind::Shapes, true, true)->advance.y, 1.0);
  EXPECT_EQ(run(p, ShxKind::Shapes, false, false)->advance.y, 1.0);
  // A skipped list is skipped whole.
  EXPECT_EQ(run({0x0E, 0x09, 0x01, 0x01, 0x02, 0x02, 0x00, 0x00, 0x10}, ShxKind::Shapes, true)->advance.x, 1.0);
}

TEST(ShxShape, SubshapesByFontKind) {
  Font f;
  f.shapes[1] = {0x10};
  f.shapes[65] = {0x07, 0x01, 0x14};
  EXPECT_EQ(decode_shape(f, 65, false)->advance.y, 1.0);
  EXPECT_EQ(decode_shape(f, 65, false)->advance.x, 1.0);
  f.k = ShxKind::UniFont;
  f.shapes[0x0101] = {0x20};
  f.shapes[65] = {0x07, 0x01, 0x01};
  EXPECT_EQ(decode_shape(f, 65, false)->advance.x, 2.0);
  // Big font, extended form: drawn in a box of (width 2, height 4) over the font's 4 × 8, then the
  // pen returns to where it was.
  f.k = ShxKind::BigFont;
  f.shapes[0x0102] = {0x40, 0x24};
  f.shapes[65] = {0x07, 0x00, 0x01, 0x02, 0x01, 0x01, 0x02, 0x04, 0x10};
  auto big = decode_shape(f, 65, false);
  ASSERT_TRUE(big);
  ASSERT_EQ(big->polylines.size(), 2u);
  expect_points(big->polylines[0], {{1, 1}, {3, 1}, {3, 2}});
  expect_points(big->polylines[1], {{0, 0}, {1, 0}});
}

TEST(ShxShape, LimitsFailTheWholeShape) {
  EXPECT_FALSE(run({0x04, 0xFF, 0x04, 0xFF, 0x04, 0xFF}));  // scale past 10,000,000
  EXPECT_FALSE(run({0x08, 0x01}));                          // a missing operand
  EXPECT_FALSE(run({0x07, 0x02}));                          // a missing subshape
  EXPECT_FALSE(run({0x07, 0x41}));                          // a shape that calls itself
  Bytes pushes(65, 0x05);
  EXPECT_FALSE(run(pushes));
  EXPECT_TRUE(run(Bytes(64, 0x05)));
  // 50,001 points in one polyline.
  Bytes many;
  for (int i = 0; i < 50'000; ++i) many.push_back(i % 2 ? 0x10 : 0x18);
  EXPECT_FALSE(run(many));
  many.pop_back();
  EXPECT_TRUE(run(many));
  // A chain 17 levels deep.
  Font f;
  for (std::uint16_t c = 1; c <= 17; ++c) f.shapes[c] = {0x07, static_cast<std::uint8_t>(c + 1)};
  f.shapes[18] = {0x10};
  EXPECT_FALSE(decode_shape(f, 1, false));
  EXPECT_TRUE(decode_shape(f, 3, false));
  EXPECT_TRUE(run({}));
}

}  // namespace
