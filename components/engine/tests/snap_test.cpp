#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/snap/snap.hpp"

using namespace engine;
using geom::Vec2;

namespace {

constexpr double kPi = std::numbers::pi;

doc::Drawing with(std::vector<doc::EntityKind> kinds) {
  doc::Drawing d = doc::Drawing::new_();
  for (auto& k : kinds) EXPECT_TRUE(d.add_entity(std::nullopt, {}, std::move(k)));
  return d;
}

doc::EntityKind line(double x0, double y0, double x1, double y1) { return doc::Line{{x0, y0, 0}, {x1, y1, 0}}; }

struct Case {
  const char* name;
  std::vector<doc::EntityKind> entities;
  Vec2 cursor;
  double aperture;
  std::uint32_t modes;
  std::optional<Vec2> from;
  const char* want_name;  // nullptr: no snap
  Vec2 want;
};

void run(const Case& c, bool allow_deferred = false) {
  const doc::Drawing d = with(c.entities);
  const auto hit = find_snap_candidates(d, std::nullopt, nullptr, c.cursor.x, c.cursor.y, c.aperture, c.modes,
                                        c.from, allow_deferred, {}, std::nullopt);
  ASSERT_TRUE(hit) << c.name;
  if (c.want_name == nullptr) {
    EXPECT_FALSE(hit->found()) << c.name << " found " << hit->name;
    return;
  }
  ASSERT_TRUE(hit->found()) << c.name;
  EXPECT_EQ(hit->name, c.want_name) << c.name;
  EXPECT_NEAR(hit->point.x, c.want.x, 1e-9) << c.name;
  EXPECT_NEAR(hit->point.y, c.want.y, 1e-9) << c.name;
}

using K = SnapKind;

doc::EntityKind lw(std::vector<geom::PolyVertex> v, bool closed) {
  doc::LwPolyline p;
  p.vertices = std::move(v);
  p.closed = closed;
  return p;
}

}  // namespace

TEST(ObjectSnap, EndpointMidpointAndRanking) {
  const Case cases[] = {
      {"line start", {line(0, 0, 10, 0)}, {0.3, 0.2}, 1, K::Endpoint, {}, "Endpoint", {0, 0}},
      {"line midpoint", {line(0, 0, 10, 0)}, {5.2, 0.1}, 1, K::Midpoint, {}, "Midpoint", {5, 0}},
      // An endpoint 0.1 aperture farther than a midpoint still wins; 0.2 farther it loses.
      {"endpoint bonus wins", {line(0, 0, 2, 0)}, {0.55, 0}, 1, K::Endpoint | K::Midpoint, {}, "Endpoint", {0, 0}},
      {"endpoint bonus loses", {line(0, 0, 2, 0)}, {0.6, 0}, 1, K::Endpoint | K::Midpoint, {}, "Midpoint", {1, 0}},
      {"arc ends in direction", {doc::Arc{{0, 0, 0}, 5, 0, kPi / 2}}, {0, 4.8}, 1, K::Endpoint, {}, "Endpoint",
       {0, 5}},
      {"arc midpoint", {doc::Arc{{0, 0, 0}, 5, 0, kPi / 2}}, {3.5, 3.5}, 1, K::Midpoint, {}, "Midpoint",
       {5 * std::cos(kPi / 4), 5 * std::sin(kPi / 4)}},
      {"polyline arc segment", {lw({{{0, 0}, 1}, {{10, 0}}}, false)}, {5, -4.8}, 1, K::Midpoint, {}, "Midpoint",
       {5, -5}},
      {"ray base", {doc::Ray{{{3, 3, 0}, {1, 0, 0}}}}, {3.1, 3}, 1, K::Endpoint, {}, "Endpoint", {3, 3}},
      {"xline has no endpoint", {doc::XLine{{{3, 3, 0}, {1, 0, 0}}}}, {3.1, 3}, 1, K::Endpoint, {}, nullptr, {}},
      {"solid corner", {doc::Solid{{doc::Vec3{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}}}}, {3.9, 4.2}, 1,
       K::Endpoint, {}, "Endpoint", {4, 4}},
      {"nothing within aperture", {line(0, 0, 10, 0)}, {5, 3}, 1, K::Endpoint | K::Midpoint, {}, nullptr, {}},
  };
  for (const auto& c : cases) run(c);
}

TEST(ObjectSnap, CenterQuadrantNodeInsertion) {
  doc::Text middle;
  middle.value = "A";  // a blank text has no extents and is never a candidate
  middle.height = 1;
  middle.insert = {0, 0, 0};
  middle.align_pt = doc::Vec3{0.5, 0, 0};
  middle.halign = doc::HAlign::Middle;
  doc::Text fit = middle;
  fit.halign = doc::HAlign::Fit;
  doc::Ellipse full{{0, 0, 0}, {4, 0, 0}, 0.5, 0, 2 * kPi};
  const Case cases[] = {
      {"circle centre", {doc::Circle{{1, 1, 0}, 3}}, {1.2, 1.1}, 1, K::Center, {}, "Center", {1, 1}},
      {"circle quadrant", {doc::Circle{{1, 1, 0}, 3}}, {1.1, 3.8}, 1, K::Quadrant, {}, "Quadrant", {1, 4}},
      {"arc 350..10 degrees quadrant at 0", {doc::Arc{{0, 0, 0}, 5, 350 * kPi / 180, 10 * kPi / 180}}, {4.9, 0.1},
       1, K::Quadrant, {}, "Quadrant", {5, 0}},
      {"arc 350..10 has no quadrant at 90", {doc::Arc{{0, 0, 0}, 5, 350 * kPi / 180, 10 * kPi / 180}}, {0, 4.9}, 1,
       K::Quadrant, {}, nullptr, {}},
      {"full ellipse quadrant", {full}, {0.1, 1.9}, 1, K::Quadrant, {}, "Quadrant", {0, 2}},
      {"full ellipse has no endpoint", {full}, {3.9, 0}, 1, K::Endpoint, {}, nullptr, {}},
      {"point node", {doc::Point{{7, 7, 0}}}, {7.2, 7}, 1, K::Node, {}, "Node", {7, 7}},
      {"text middle: alignment point", {middle}, {0.55, 0}, 0.4, K::Insertion, {}, "Insertion", {0.5, 0}},
      {"text fit: insertion point", {fit}, {0.45, 0}, 0.5, K::Insertion, {}, "Insertion", {0, 0}},
      {"text gives no node", {middle}, {0.1, 0}, 1, K::Node, {}, nullptr, {}},
      {"closed square geometric centre", {lw({{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 4}}}, true)}, {2.1, 2}, 1,
       K::GeometricCenter, {}, "Geometric Center", {2, 2}},
  };
  for (const auto& c : cases) run(c);
}

TEST(ObjectSnap, IntersectionsPerpendicularTangentNearest) {
  const Case cases[] = {
      {"crossing lines", {line(0, 0, 10, 10), line(0, 10, 10, 0)}, {5.3, 5}, 1, K::Intersection, {}, "Intersection",
       {5, 5}},
      {"apparent only reports a real crossing as apparent", {line(0, 0, 10, 10), line(0, 10, 10, 0)}, {5.3, 5}, 1,
       K::ApparentIntersection, {}, "Apparent Intersection", {5, 5}},
      {"extensions meet", {line(0, 0, 4, 0), line(5, 1, 5, 10)}, {5, 0.2}, 1, K::ApparentIntersection, {},
       "Apparent Intersection", {5, 0}},
      {"extensions need apparent", {line(0, 0, 4, 0), line(5, 1, 5, 10)}, {5, 0.2}, 1, K::Intersection, {}, nullptr,
       {}},
      {"line and circle", {line(-10, 0, 10, 0), doc::Circle{{0, 0, 0}, 3}}, {3.2, 0.1}, 1, K::Intersection, {},
       "Intersection", {3, 0}},
      {"perpendicular on the extension", {line(0, 0, 4, 0)}, {6, 0.3}, 1, K::Perpendicular, Vec2{6, 5},
       "Perpendicular", {6, 0}},
      {"perpendicular to a circle: near foot", {doc::Circle{{0, 0, 0}, 2}}, {2.1, 0}, 1, K::Perpendicular,
       Vec2{10, 0}, "Perpendicular", {2, 0}},
      {"tangent to a circle", {doc::Circle{{0, 0, 0}, 1}}, {0.5, 0.8}, 1, K::Tangent, Vec2{2, 0}, "Tangent",
       {0.5, std::sqrt(0.75)}},
      {"nearest on a line", {line(0, 0, 10, 0)}, {3.3, 0.4}, 1, K::Nearest, {}, "Nearest", {3.3, 0}},
      {"nearest on a circle", {doc::Circle{{0, 0, 0}, 2}}, {0, 2.5}, 1, K::Nearest, {}, "Nearest", {0, 2}},
  };
  for (const auto& c : cases) run(c);
}

TEST(ObjectSnap, DeferredSnaps) {
  {
    const doc::Drawing d = with({line(0, 0, 10, 0)});
    const auto hit =
        find_snap_candidates(d, std::nullopt, nullptr, 4, 0.3, 1, K::Perpendicular, {}, true, {}, std::nullopt);
    ASSERT_TRUE(hit && hit->found());
    EXPECT_EQ(hit->name, "Deferred Perpendicular");
    EXPECT_EQ(hit->point, (Vec2{4, 0}));
    ASSERT_TRUE(hit->deferred);
    EXPECT_EQ(hit->deferred->curve, (DeferredCurve{DeferredLine{{0, 0}, {10, 0}}}));
  }
  {
    const doc::Drawing d = with({doc::Circle{{0, 0, 0}, 2}});
    const auto hit = find_snap_candidates(d, std::nullopt, nullptr, 0, 2.2, 1, K::Perpendicular | K::Tangent, {},
                                          true, {}, std::nullopt);
    ASSERT_TRUE(hit && hit->found());
    EXPECT_EQ(hit->name, "Deferred Tangent");
    EXPECT_EQ(hit->deferred->curve, (DeferredCurve{DeferredCircle{2, {0, 0}}}));
  }
  {
    // A clip box excludes the deferred point too.
    const doc::Drawing d = with({line(0, 0, 10, 0)});
    const auto hit = find_snap_candidates(d, std::nullopt, nullptr, 4, 0.3, 1, K::Perpendicular, {}, true, {},
                                          ClipBox{{{5, -1}, {6, 1}}});
    ASSERT_TRUE(hit);
    EXPECT_FALSE(hit->found());
  }
  EXPECT_FALSE(find_snap_candidates(with({}), "NoLayout", nullptr, 0, 0, 1, K::Endpoint, {}, false, {}, std::nullopt));
}

TEST(ObjectSnap, BlockMembersAndArrays) {
  doc::Drawing d = doc::Drawing::new_();
  auto block = std::make_shared<doc::Block>(doc::Block::new_("B"));
  block->base = {1, 0, 0};
  block->entities.insert(doc::Entity{doc::Handle{0x10}, {}, line(1, 0, 3, 0)});
  d.blocks["B"] = block;
  doc::Insert ref;
  ref.block = "B";
  ref.insert = {10, 10, 0};
  ref.rotation = kPi / 2;
  ref.rows = 3;
  ref.cols = 2;
  ref.col_spacing = 5;
  ref.row_spacing = 7;
  ASSERT_TRUE(d.add_entity(std::nullopt, {}, ref));
  // The member line starts at the insertion point and runs two units along the rotated x axis; the
  // array offset (column 5, row 7) is rotated, not scaled. Cells come row by row.
  const auto collected = snap::collect_points(d, std::nullopt, nullptr, 6, 17, 100, K::Endpoint, {});
  ASSERT_TRUE(collected);
  std::vector<Vec2> starts;
  for (std::size_t i = 0; i < collected->candidates.size(); i += 2) {
    const auto& c = collected->candidates[i];
    starts.push_back({std::round(c.x * 1e6) / 1e6, std::round(c.y * 1e6) / 1e6});
  }
  EXPECT_EQ(starts, (std::vector<Vec2>{{10, 10}, {10, 15}, {3, 10}, {3, 15}, {-4, 10}, {-4, 15}}));
  EXPECT_EQ(collected->curves.size(), 1u + 6u);  // the reference's point and six member lines
}

TEST(ObjectSnap, KindNames) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {1, "Endpoint"},  {1024, "Geometric Center"}, {2048, "Apparent Intersection"}, {8192, "Parallel"},
      {3, "Snap"},      {16384, "Snap"},            {0, "Snap"},
  };
  for (const auto& [k, n] : cases) EXPECT_EQ(SnapKind::name(k), n) << k;
}
