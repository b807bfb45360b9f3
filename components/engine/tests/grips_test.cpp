#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "doc/grip_points.hpp"
#include "engine/grips.hpp"

using namespace engine;
using geom::Vec2;

namespace {

constexpr double kPi = std::numbers::pi;

doc::EntityKind line(double x0, double y0, double x1, double y1) { return doc::Line{{x0, y0, 0}, {x1, y1, 0}}; }
doc::LwPolyline pline(std::vector<geom::PolyVertex> v, bool closed) {
  doc::LwPolyline p;
  p.vertices = std::move(v);
  p.closed = closed;
  return p;
}

doc::EntityKind viewport(double cx, double cy, double w, double h) {
  doc::Viewport v;
  v.center = {cx, cy, 0};
  v.width = w;
  v.height = h;
  return v;
}

void expect_near(Vec2 a, Vec2 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-9) << what;
  EXPECT_NEAR(a.y, b.y, 1e-9) << what;
}

}  // namespace

TEST(GripPoints, PerKindOrder) {
  struct Case {
    const char* name;
    doc::EntityKind kind;
    std::vector<Vec2> want;
  };
  doc::Dimension dim;
  dim.p13 = {1, 0, 0};
  dim.p14 = {2, 0, 0};
  dim.defpt = {3, 0, 0};
  dim.text_mid = {4, 0, 0};
  const Case cases[] = {
      {"line", line(0, 0, 4, 2), {{0, 0}, {2, 1}, {4, 2}}},
      {"circle", doc::Circle{{1, 1, 0}, 2}, {{1, 1}, {3, 1}, {1, 3}, {-1, 1}, {1, -1}}},
      {"ellipse", doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0, 2 * kPi}, {{0, 0}, {4, 0}, {0, 2}, {-4, 0}, {0, -2}}},
      {"closed polyline", pline({{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 4}}}, true),
       {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}}},
      {"open polyline with a zero-length segment", pline({{{0, 0}}, {{4, 0}}, {{4, 0}}, {{4, 4}}}, false),
       {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 0}, {4, 4}}},
      {"dimension", dim, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {"viewport", viewport(5, 5, 4, 2), {{3, 4}, {7, 4}, {7, 6}, {3, 6}}},
      {"wipeout closed", doc::Wipeout{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}}, {{0, 0}, {1, 0}, {1, 1}}},
      {"unknown", doc::Unknown{}, {}},
  };
  for (const auto& c : cases) {
    const auto got = doc::grip_points(c.kind);
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) expect_near(got[i], c.want[i], c.name);
  }
  const doc::Arc arc{{0, 0, 0}, 2, 0, kPi / 2};
  const auto g = doc::grip_points(arc);
  expect_near(g[1], {std::sqrt(2.0), std::sqrt(2.0)}, "arc mid");
}

TEST(GripEdit, DragEachKind) {
  struct Case {
    const char* name;
    doc::EntityKind kind;
    std::size_t index;
    Vec2 to;
    std::optional<doc::EntityKind> want;
  };
  doc::Ellipse el{{0, 0, 0}, {4, 0, 0}, 0.5, 0, kPi};
  doc::Ellipse swapped{{0, 0, 0}, {-0, 5, 0}, 0.8, 3 * kPi / 2, kPi / 2};
  doc::Dimension dim;
  doc::Dimension dim_text = dim;
  dim_text.text_mid = {3, 3, 0};
  dim_text.user_text_pos = true;
  const Case cases[] = {
      {"line midpoint moves it whole", line(0, 0, 4, 0), 1, {2, 1}, line(0, 1, 4, 1)},
      {"line end moves one end", line(0, 0, 4, 0), 2, {5, 5}, line(0, 0, 5, 5)},
      {"circle quadrant sets radius", doc::Circle{{0, 0, 0}, 2}, 1, {0, 3}, doc::Circle{{0, 0, 0}, 3}},
      {"circle quadrant onto centre", doc::Circle{{0, 0, 0}, 2}, 1, {0, 0}, std::nullopt},
      {"arc made collinear", doc::Arc{{0, 0, 0}, 1, 0, kPi}, 1, {0, 0}, std::nullopt},
      {"ellipse minor past major swaps axes", el, 2, {0, 5}, swapped},
      {"viewport corner level with opposite", viewport(5, 5, 4, 2), 0, {1, 6}, std::nullopt},
      {"dimension text point", dim, 3, {3, 3}, dim_text},
      {"non-finite point", line(0, 0, 4, 0), 0, {NAN, 0}, std::nullopt},
      {"index past the grips", line(0, 0, 4, 0), 3, {1, 1}, std::nullopt},
      {"unknown", doc::Unknown{}, 0, {1, 1}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = grips::edit_grip(c.kind, c.index, c.to);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
    if (!got) continue;
    if (const auto* e = std::get_if<doc::Ellipse>(&*got)) {
      const auto& w = std::get<doc::Ellipse>(*c.want);
      expect_near(e->major.xy(), w.major.xy(), c.name);
      EXPECT_NEAR(e->ratio, w.ratio, 1e-12) << c.name;
      EXPECT_NEAR(e->start, w.start, 1e-12) << c.name;
      EXPECT_NEAR(e->end, w.end, 1e-12) << c.name;
    } else {
      EXPECT_EQ(*got, *c.want) << c.name;
    }
  }
  // An arc dragged by its start keeps the other two grips on the new arc.
  const doc::Arc arc{{0, 0, 5}, 2, 0, kPi};
  const auto moved = grips::edit_grip(arc, 0, {3, 1});
  ASSERT_TRUE(moved);
  const auto g = doc::grip_points(*moved);
  expect_near(g[0], {3, 1}, "arc start");
  expect_near(g[2], {-2, 0}, "arc end");
  EXPECT_EQ(std::get<doc::Arc>(*moved).center.z, 0);
}

TEST(GripEdit, PolylineMidpointsAndOptions) {
  const auto square = pline({{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 4}}}, true);
  // A straight midpoint grip translates both ends.
  auto moved = grips::edit_grip(square, 1, {2, -1});
  ASSERT_TRUE(moved);
  EXPECT_EQ(std::get<doc::LwPolyline>(*moved).vertices[0].p, (Vec2{0, -1}));
  EXPECT_EQ(std::get<doc::LwPolyline>(*moved).vertices[1].p, (Vec2{4, -1}));
  // An arc midpoint grip bends the arc and keeps the vertices.
  const auto bulged = pline({{{0, 0}, 1}, {{4, 0}}}, false);
  moved = grips::edit_grip(bulged, 1, {2, -1});
  ASSERT_TRUE(moved);
  const auto& bp = std::get<doc::LwPolyline>(*moved);
  EXPECT_EQ(bp.vertices[1].p, (Vec2{4, 0}));
  EXPECT_NEAR(bp.vertices[0].bulge, 0.5, 1e-12);

  using A = GripAction;
  using L = std::vector<GripAction>;
  EXPECT_EQ(grips::grip_options(square, 0), (L{A::AddVertex, A::RemoveVertex}));
  EXPECT_EQ(grips::grip_options(square, 1), (L{A::AddVertex, A::ToArc}));
  EXPECT_EQ(grips::grip_options(bulged, 1), (L{A::AddVertex, A::ToLine}));
  EXPECT_EQ(grips::grip_options(bulged, 0), (L{A::AddVertex}));
  EXPECT_EQ(grips::grip_options(doc::Arc{{0, 0, 0}, 1, 0, 1}, 1), (L{A::Radius}));
  EXPECT_EQ(grips::grip_options(line(0, 0, 1, 0), 1), L{});

  // Removing vertex 0 of a closed triangle leaves two vertices, the last with bulge 0.
  const auto tri = pline({{{0, 0}, 0.3}, {{4, 0}, 0.2}, {{2, 3}, 0.4}}, true);
  const auto removed = grips::apply_option(tri, 0, A::RemoveVertex, {}, {});
  ASSERT_TRUE(removed);
  const auto& rp = std::get<doc::LwPolyline>(*removed);
  ASSERT_EQ(rp.vertices.size(), 2u);
  EXPECT_EQ(rp.vertices.back().bulge, 0);
  EXPECT_FALSE(grips::apply_option(pline({{{0, 0}}, {{1, 0}}}, false), 0, A::RemoveVertex, {}, {}));
  const auto added = grips::apply_option(square, 1, A::AddVertex, Vec2{2, -1}, {});
  ASSERT_TRUE(added);
  EXPECT_EQ(std::get<doc::LwPolyline>(*added).vertices[1].p, (Vec2{2, -1}));
  EXPECT_FALSE(grips::apply_option(square, 1, A::ToArc, Vec2{3, 0}, {}));  // on the segment's line

  // Lengthen: a line by a value, an arc to nothing.
  EXPECT_EQ(grips::apply_option(line(0, 0, 4, 0), 2, A::Lengthen, {}, -1.0), line(0, 0, 3, 0));
  EXPECT_FALSE(grips::apply_option(doc::Arc{{0, 0, 0}, 2, 0, kPi / 2}, 2, A::Lengthen, {}, -kPi));
  const auto shorter = grips::apply_option(doc::Arc{{0, 0, 0}, 2, 0, kPi / 2}, 0, A::Lengthen, {}, -0.2);
  ASSERT_TRUE(shorter);
  EXPECT_NEAR(std::get<doc::Arc>(*shorter).start, 0.1, 1e-12);
  EXPECT_FALSE(grips::apply_option(line(0, 0, 4, 0), 2, A::Lengthen, {}, NAN));
}

TEST(GripEdit, ModeTransforms) {
  const Vec2 base{1, 1};
  struct Case {
    GripMode mode;
    Vec2 to;
    std::optional<Vec2> image_of_2_1;  // where (2, 1) goes
  };
  const Case cases[] = {
      {GripMode::Stretch, {3, 3}, std::nullopt},
      {GripMode::Move, {3, 4}, Vec2{4, 4}},
      {GripMode::Rotate, {1, 5}, Vec2{1, 2}},
      {GripMode::Scale, {4, 1}, Vec2{4, 1}},
      {GripMode::Scale, {1, 1}, std::nullopt},
      {GripMode::Mirror, {2, 2}, Vec2{1, 2}},
      {GripMode::Mirror, {1, 1}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto m = grips::mode_transform(c.mode, base, c.to);
    ASSERT_EQ(m.has_value(), c.image_of_2_1.has_value()) << static_cast<int>(c.mode);
    if (m) expect_near(m->apply({2, 1}), *c.image_of_2_1, "image");
  }
}
