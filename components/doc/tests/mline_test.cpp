#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "doc/entity/mline.hpp"

using namespace doc;

namespace {

constexpr double kPi = std::numbers::pi;

MLineStyle style_of(std::vector<double> offsets) {
  MLineStyle s = MLineStyle::standard();
  s.elements.clear();
  for (double o : offsets) s.elements.push_back({o, Color::by_layer(), "ByLayer"});
  return s;
}

MLine make(const MLineStyle& s, std::vector<Vec2> pts, bool closed = false,
           MLineJustification j = MLineJustification::Zero) {
  return mline::new_(s, pts, closed, j, 1.0);
}

void expect_near(Vec2 a, Vec2 b, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, 1e-9) << what;
  EXPECT_NEAR(a.y, b.y, 1e-9) << what;
}

}  // namespace

TEST(MLine, NewCopiesTheStyle) {
  const MLine m = mline::new_(MLineStyle::standard(), {{0, 0}, {1, 2}}, true, MLineJustification::Bottom, 2.0);
  EXPECT_EQ(m.style, "STANDARD");
  EXPECT_EQ(m.def, MLineStyle::standard());
  ASSERT_EQ(m.vertices.size(), 2u);
  EXPECT_EQ(m.vertices[1].p, (Vec3{1, 2, 0}));
  EXPECT_TRUE(m.vertices[1].cuts.empty());
  EXPECT_TRUE(m.closed);
  EXPECT_FALSE(m.no_start_caps || m.no_end_caps);
  EXPECT_EQ(m.scale, 2.0);
}

TEST(MLine, StraightTwoElementsWithLineCaps) {
  MLineStyle s = style_of({0.5, -0.5});
  s.start_caps.line = s.end_caps.line = true;
  const MLineGeometry g = mline::geometry(make(s, {{0, 0}, {10, 0}}));
  ASSERT_EQ(g.segments.size(), 2u);
  expect_near(g.segments[0].start, {0, 0.5});
  expect_near(g.segments[0].end, {10, 0.5});
  EXPECT_EQ(g.segments[1].element, 1u);
  expect_near(g.segments[1].start, {0, -0.5});
  ASSERT_EQ(g.caps.size(), 2u);
  ASSERT_TRUE(g.caps[0].line());
  expect_near(g.caps[0].line()->start, {0, 0.5});
  expect_near(g.caps[0].line()->end, {0, -0.5});
  expect_near(g.caps[1].line()->start, {10, 0.5});
  EXPECT_TRUE(g.fill.empty());
  EXPECT_EQ(mline::curves(make(s, {{0, 0}, {10, 0}})).size(), 4u);
}

TEST(MLine, JustificationAndScale) {
  const MLineStyle s = style_of({0.5, -0.5});
  EXPECT_EQ(mline::element_offsets(make(s, {}, false, MLineJustification::Top)), (std::vector<double>{0, -1}));
  EXPECT_EQ(mline::element_offsets(make(s, {}, false, MLineJustification::Bottom)), (std::vector<double>{1, 0}));
  MLine m = make(s, {}, false, MLineJustification::Zero);
  m.scale = std::numeric_limits<double>::infinity();
  EXPECT_EQ(mline::element_offsets(m), (std::vector<double>{0.5, -0.5}));
  m.scale = 2;
  EXPECT_EQ(mline::element_offsets(m), (std::vector<double>{1, -1}));
  MLineStyle with_nan = style_of({std::numeric_limits<double>::quiet_NaN(), 2.0});
  EXPECT_EQ(mline::element_offsets(make(with_nan, {}, false, MLineJustification::Top))[1], 0.0);
}

TEST(MLine, Miters) {
  MLineStyle s = style_of({0.5, -0.5});
  s.start_caps.angle = kPi / 4;
  auto m = mline::miters(make(s, {{0, 0}, {10, 0}}));
  expect_near(m[0], {1, 1}, "45 degree start");
  expect_near(m[1], {0, 1}, "square end");

  auto corner = mline::miters(make(s, {{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_NEAR(corner[1].length(), std::sqrt(2.0), 1e-12);
  expect_near(corner[1], {-1, 1}, "right angle");

  // A turn of almost 180 degrees is limited to 20 times the offset.
  auto sharp = mline::miters(make(s, {{0, 0}, {10, 0}, {0, 1e-3}}));
  EXPECT_NEAR(sharp[1].length(), 20.0, 1e-9);
  // An exact reversal takes the incoming segment's left normal.
  auto back = mline::miters(make(s, {{0, 0}, {10, 0}, {5, 0}}));
  expect_near(back[1], {0, 1}, "reversal");

  // Repeated vertices take the neighbouring directions.
  s.start_caps.angle = kPi / 2;
  auto rep = mline::miters(make(s, {{0, 0}, {0, 0}, {10, 0}, {10, 0}}));
  for (const auto& v : rep) expect_near(v, {0, 1}, "repeated");

  EXPECT_EQ(mline::miters(make(s, {{3, 3}})), (std::vector<Vec2>{{0, 1}}));
  EXPECT_TRUE(mline::segment_directions(make(s, {{3, 3}})).empty());
  EXPECT_EQ(mline::segment_directions(make(s, {{0, 0}, {2, 0}}, true)).size(), 2u);
}

TEST(MLine, Cuts) {
  struct Case {
    const char* what;
    std::vector<MLineCut> cuts;
    std::vector<std::pair<double, double>> want;  // x ranges of element 0
  };
  const Case cases[] = {
      {"middle", {{0, 2, 5}}, {{0, 2}, {5, 10}}},
      {"reversed ends", {{0, 5, 2}}, {{0, 2}, {5, 10}}},
      {"overlapping", {{0, 4, 6}, {0, 2, 5}}, {{0, 2}, {6, 10}}},
      {"whole", {{0, -1, 20}}, {}},
      {"beyond the end", {{0, 8, 30}}, {{0, 8}}},
      {"other element", {{1, 2, 5}}, {{0, 10}}},
      {"not finite", {{0, 2, std::numeric_limits<double>::infinity()}}, {{0, 10}}},
  };
  for (const auto& c : cases) {
    MLine m = make(style_of({0.5, -0.5}), {{0, 0}, {10, 0}});
    m.vertices[0].cuts = c.cuts;
    const auto g = mline::geometry(m);
    std::vector<std::pair<double, double>> got;
    for (const auto& s : g.segments) {
      if (s.element == 0) got.push_back({std::round(s.start.x * 1e9) / 1e9, std::round(s.end.x * 1e9) / 1e9});
    }
    EXPECT_EQ(got, c.want) << c.what;
  }
}

TEST(MLine, ClosedHasJointsNoCaps) {
  MLineStyle s = style_of({0.5, -0.5});
  s.start_caps.line = s.end_caps.line = s.start_caps.outer_arc = true;
  s.joints = true;
  s.fill = Color::from_index(1);
  const auto g = mline::geometry(make(s, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true));
  EXPECT_EQ(g.segments.size(), 8u);
  ASSERT_EQ(g.caps.size(), 4u);
  expect_near(g.caps[0].line()->start, {0.5, 0.5}, "joint at the first corner");
  ASSERT_EQ(g.fill.size(), 2u);
  EXPECT_EQ(g.fill[0].size(), 4u);

  const auto open = mline::geometry(make(s, {{0, 0}, {10, 0}, {10, 10}}));
  ASSERT_EQ(open.fill.size(), 1u);
  EXPECT_EQ(open.fill[0].size(), 6u);
  expect_near(open.fill[0][3], {10.5, 10}, "fill turns at the end");
  // start line + start arc + end line + one interior joint
  EXPECT_EQ(open.caps.size(), 4u);
}

TEST(MLine, CapArcs) {
  MLineStyle s = style_of({1.5, 0.5, -0.5, -1.5});
  s.start_caps.outer_arc = s.start_caps.inner_arcs = true;
  s.end_caps.outer_arc = s.end_caps.inner_arcs = true;
  const auto g = mline::geometry(make(s, {{0, 0}, {10, 0}}));
  ASSERT_EQ(g.caps.size(), 4u);
  const auto* a = g.caps[0].arc();
  ASSERT_TRUE(a);
  expect_near(a->center, {0, 0});
  EXPECT_NEAR(a->radius, 1.5, 1e-12);
  EXPECT_NEAR(a->start, kPi / 2, 1e-12);  // from the left line round the back to the right line
  EXPECT_NEAR(a->end, 3 * kPi / 2, 1e-12);
  EXPECT_TRUE(a->ccw);
  const auto* inner = g.caps[1].arc();
  ASSERT_TRUE(inner);
  EXPECT_NEAR(inner->radius, 0.5, 1e-12);
  const auto* e = g.caps[2].arc();
  ASSERT_TRUE(e);
  EXPECT_NEAR(e->start, 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(e->end, kPi / 2, 1e-12);
  EXPECT_FALSE(e->ccw);

  MLineStyle three = style_of({1, 0, -1});
  three.start_caps.outer_arc = three.start_caps.inner_arcs = true;
  EXPECT_EQ(mline::geometry(make(three, {{0, 0}, {10, 0}})).caps.size(), 1u);

  // Elements stored out of order still pair outermost with outermost.
  MLineStyle shuffled = style_of({-1, 1});
  shuffled.start_caps.outer_arc = true;
  const auto gs = mline::geometry(make(shuffled, {{0, 0}, {10, 0}}));
  ASSERT_EQ(gs.caps.size(), 1u);
  EXPECT_NEAR(gs.caps[0].arc()->start, kPi / 2, 1e-12);
}

TEST(MLine, DegenerateInput) {
  const MLineStyle s = style_of({0.5, -0.5});
  EXPECT_EQ(mline::geometry(make(s, {{0, 0}})), MLineGeometry{});
  EXPECT_EQ(mline::geometry(make(s, {{0, 0}, {std::numeric_limits<double>::infinity(), 0}})), MLineGeometry{});
  MLineStyle none = style_of({});
  none.start_caps.line = true;
  none.fill = Color::by_layer();
  EXPECT_EQ(mline::geometry(make(none, {{0, 0}, {1, 0}})), MLineGeometry{});
}

TEST(MLineStyle, Normalized) {
  std::vector<double> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(i);
  MLineStyle s = style_of(twenty);
  s.start_caps.angle = 5 * kPi / 180;
  s.end_caps.angle = 175 * kPi / 180;
  const MLineStyle n = s.normalized();
  ASSERT_EQ(n.elements.size(), 16u);
  EXPECT_EQ(n.elements.front().offset, 15.0);  // the first 16 kept, then sorted largest first
  EXPECT_EQ(n.elements.back().offset, 0.0);
  EXPECT_DOUBLE_EQ(n.start_caps.angle, 10 * kPi / 180);
  EXPECT_DOUBLE_EQ(n.end_caps.angle, 170 * kPi / 180);

  MLineStyle bad = style_of({std::numeric_limits<double>::quiet_NaN(), 1e12, -2e12});
  bad.start_caps.angle = std::numeric_limits<double>::infinity();
  const MLineStyle nb = bad.normalized();
  ASSERT_EQ(nb.elements.size(), 1u);
  EXPECT_EQ(nb.elements[0].offset, 0.0);
  EXPECT_EQ(nb.elements[0].linetype, "ByLayer");
  EXPECT_EQ(nb.start_caps.angle, kPi / 2);

  MLineStyle ties = style_of({0, 1, 0});
  ties.elements[2].linetype = "second";
  const MLineStyle nt = ties.normalized();
  EXPECT_EQ(nt.elements[1].linetype, "ByLayer");
  EXPECT_EQ(nt.elements[2].linetype, "second");
  EXPECT_EQ(MLineStyle::standard().normalized(), MLineStyle::standard());
}
