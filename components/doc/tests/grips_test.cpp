#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "doc/grips.hpp"

using namespace doc;

namespace {
void expect_points(const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "grip " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "grip " << i;
  }
}
LwPolyline square(bool closed) {
  LwPolyline pl;
  pl.vertices = {{{0, 0}}, {{2, 0}}, {{2, 2}}, {{0, 2}}};
  pl.closed = closed;
  return pl;
}
}  // namespace

TEST(Grips, PerKindOrder) {
  const double pi = std::numbers::pi;
  Text centred;
  centred.insert = {1, 1, 0};
  centred.align_pt = Vec3{5, 5, 0};
  centred.halign = HAlign::Center;
  Text left = centred;
  left.halign = HAlign::Left;
  Insert ins;
  ins.insert = {3, 3, 0};
  Attrib att;
  att.text = centred;
  ins.attribs = {att};
  Hatch hatch;
  hatch.loops = {HatchLoop{{{{0, 0}}, {{4, 0}}, {{4, 2}}, {{std::nan(""), 9}}}, true, {}}};
  Hatch hollow;
  hollow.loops = {HatchLoop{{{{std::nan(""), 0}}}, true, {}}};
  Viewport vp;
  vp.center = {10, 10, 0};
  vp.width = 4;
  vp.height = -2;
  Spline fitted;
  fitted.control = {{0, 0}, {1, 1}};
  fitted.fit = {{5, 5}};
  Helix helix;
  helix.base_radius = 2;
  helix.top_radius = 1;
  helix.turns = 0.25;
  Helix cw = helix;
  cw.ccw = false;
  Dimension dim;
  dim.defpt = {1, 0, 0};
  dim.text_mid = {2, 0, 0};
  dim.p13 = {3, 0, 0};
  dim.p14 = {4, 0, 0};
  MLeader ml;
  ml.leaders = {{{0, 0, 0}, {1, 1, 0}}, {{2, 0, 0}}};
  ml.landing = {3, 3, 0};
  struct Case {
    const char* what;
    EntityKind kind;
    std::vector<Vec2> want;
  } const cases[] = {
      {"line", Line{{0, 0, 0}, {1.7e308, 0, 0}}, {{0, 0}, {8.5e307, 0}, {1.7e308, 0}}},
      {"circle", Circle{{1, 1, 0}, 2}, {{1, 1}, {3, 1}, {1, 3}, {-1, 1}, {1, -1}}},
      {"arc", Arc{{0, 0, 0}, -1, 0, pi / 2}, {{1, 0}, {std::cos(pi / 4), std::sin(pi / 4)}, {0, 1}, {0, 0}}},
      {"arc with no span", Arc{{0, 0, 0}, 1, 0, 0}, {{1, 0}, {-1, 0}, {1, 0}, {0, 0}}},
      {"ellipse", Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, 1}, {{0, 0}, {2, 0}, {0, 1}, {-2, 0}, {0, -1}}},
      {"open square", square(false), {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}}},
      {"closed square", square(true), {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}},
      {"degenerate middle segment",
       LwPolyline{{{{0, 0}}, {{2, 0}}, {{2, 0}}, {{2, 2}}}, false, 0, 0, false},
       {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 0}, {2, 2}}},
      {"bulged segment", LwPolyline{{{{0, 0}, 1}, {{2, 0}}}, false, 0, 0, false}, {{0, 0}, {1, -1}, {2, 0}}},
      {"spline fit points first", fitted, {{5, 5}}},
      {"helix", helix, {{0, 0}, {2, 0}, {0, 1}}},
      {"clockwise helix", cw, {{0, 0}, {2, 0}, {0, -1}}},
      {"centred text", centred, {{5, 5}}},
      {"left text ignores the alignment point", left, {{1, 1}}},
      {"block reference with an attribute", ins, {{3, 3}, {5, 5}}},
      {"dimension", dim, {{3, 0}, {4, 0}, {1, 0}, {2, 0}}},
      {"multileader", ml, {{0, 0}, {1, 1}, {2, 0}, {3, 3}}},
      {"hatch", hatch, {{2, 1}}},
      {"hatch with no finite vertex", hollow, {{0, 0}}},
      {"region", Region{{HatchLoop{{{{-2, -2}}, {{4, -2}}, {{4, 6}}}, true, {}}}}, {{1, 2}}},
      {"viewport", vp, {{8, 9}, {12, 9}, {12, 11}, {8, 11}}},
      {"wipeout repeats its first point", Wipeout{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}}, {{0, 0}, {1, 0}, {1, 1}}},
      {"one-point wipeout", Wipeout{{{3, 3}}}, {{3, 3}}},
      {"unknown", Unknown{}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_points(grip_points(c.kind), c.want);
  }
}

TEST(Grips, MidpointNeverOverflows) {
  const Vec2 m = grip_midpoint({1.7e308, -1.7e308}, {1.7e308, -1.7e308});
  EXPECT_DOUBLE_EQ(m.x, 1.7e308);
  EXPECT_DOUBLE_EQ(m.y, -1.7e308);
}
