#include <gtest/gtest.h>

#include <numbers>

#include "engine/cmd/modify2/fillet_pline.hpp"
#include "test_support.hpp"

using namespace engine;
using namespace engine::fillet_pline;
using geom::Vec2;

namespace {

doc::LwPolyline pline(std::vector<Vec2> pts, bool closed) {
  doc::LwPolyline p;
  for (const Vec2 q : pts) p.vertices.push_back({q});
  p.closed = closed;
  return p;
}

std::vector<Vec2> points_of(const Session& s, doc::Handle h) {
  std::vector<Vec2> out;
  for (const auto& v : std::get<doc::LwPolyline>(test::drawing(s).model.get(h)->kind).vertices) out.push_back(v.p);
  return out;
}

void expect_points(const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

std::string error_of(const CmdResult<PlineFilletOutcome>& r) { return r ? std::string() : r.error().fmt(); }

}  // namespace

TEST(FilletPolyline, SegmentsOfOnePolyline) {
  Session s = test::session_with_drawing();
  // Open: 4 segments along a zigzag.
  const auto open = test::add(s, pline({{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}}, false));
  EXPECT_EQ(error_of(fillet_or_chamfer(s, open, {5, 0}, open, {20, 15}, 0, {}, true)),
            "The segments must be adjacent or separated by one segment.");
  EXPECT_EQ(error_of(fillet_or_chamfer(s, open, {5, 0}, open, {6, 0}, 0, {}, true)),
            "Select two different segments of the polyline.");
  EXPECT_EQ(error_of(fillet_or_chamfer(s, open, {5, 0}, open, {10, 5}, 20, {}, true)), "Radius is too large.");
  // Zero radius with trim off adds nothing.
  auto r = fillet_or_chamfer(s, open, {5, 0}, open, {10, 5}, 0, {}, false);
  ASSERT_TRUE(r);
  EXPECT_TRUE(std::holds_alternative<NothingAdded>(*r));
  // One apart: the middle segment and both its vertices go; the corner is where the outer lines meet.
  EXPECT_EQ(error_of(fillet_or_chamfer(s, open, {5, 0}, open, {15, 10}, 0, {}, true)), "The segments are parallel.");
  const auto bent = test::add(s, pline({{0, 0}, {10, 0}, {12, 2}, {12, 10}}, false));
  r = fillet_or_chamfer(s, bent, {5, 0}, bent, {12, 6}, 0, {}, true);
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(points_of(s, bent), (std::vector<Vec2>{{0, 0}, {12, 0}, {12, 10}}));

  // A fillet of radius 2 at a right corner of a closed square: the corner vertex becomes two cut points.
  const auto sq = test::add(s, pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true));
  r = fillet_or_chamfer(s, sq, {5, 0}, sq, {10, 5}, 2, {}, true);
  ASSERT_TRUE(r) << error_of(r);
  expect_points(points_of(s, sq), {{0, 0}, {8, 0}, {10, 2}, {10, 10}, {0, 10}});
  const auto& v = std::get<doc::LwPolyline>(test::drawing(s).model.get(sq)->kind).vertices;
  EXPECT_NEAR(v[1].bulge, std::tan(std::numbers::pi / 8), 1e-12);
  // Across the closing vertex of a closed polyline the segments are adjacent; a chamfer of 1 and 1.
  r = fillet_or_chamfer(s, sq, {0, 5}, sq, {4, 0}, 0, ChamferSettings{ChamferDistances{1, 1}}, true);
  ASSERT_TRUE(r) << error_of(r);
  // The list starts at the vertex before the corner; the corner (0, 0) is gone.
  expect_points(points_of(s, sq), {{0, 10}, {0, 1}, {1, 0}, {8, 0}, {10, 2}, {10, 10}});
}

TEST(FilletPolyline, PolylineWithLine) {
  Session s = test::session_with_drawing();
  const auto l1 = test::add(s, doc::Line{{0, 0, 0}, {1, 0, 0}});
  const auto l2 = test::add(s, doc::Line{{0, 1, 0}, {1, 1, 0}});
  auto r = fillet_or_chamfer(s, l1, {0, 0}, l2, {0, 1}, 1, {}, true);
  ASSERT_TRUE(r);
  EXPECT_TRUE(std::holds_alternative<NotApplicable>(*r));
  const auto circle = test::add(s, doc::Circle{{50, 50, 0}, 1});
  const auto pl = test::add(s, pline({{0, 10}, {10, 10}, {20, 10}}, false));
  EXPECT_EQ(error_of(fillet_or_chamfer(s, pl, {15, 10}, circle, {51, 50}, 0, {}, true)),
            "A polyline fillets or chamfers with a line, or with another segment of itself.");
  // The line from (25, 0) to (25, 20), picked above the corner: zero radius joins it as the new end.
  const auto line = test::add(s, doc::Line{{25, 0, 0}, {25, 20, 0}});
  r = fillet_or_chamfer(s, pl, {15, 10}, line, {25, 18}, 0, {}, true);
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(points_of(s, pl), (std::vector<Vec2>{{0, 10}, {10, 10}, {25, 10}, {25, 20}}));
  EXPECT_FALSE(test::drawing(s).model.get(line));
}
