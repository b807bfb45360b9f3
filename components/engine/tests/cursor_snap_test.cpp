#include <gtest/gtest.h>

#include <numbers>

#include "engine/area_select.hpp"
#include "engine/session.hpp"
#include "engine/snap/cursor.hpp"
#include "test_support.hpp"

using namespace engine;
using geom::Vec2;

namespace {

doc::EntityKind line(double x0, double y0, double x1, double y1) { return doc::Line{{x0, y0, 0}, {x1, y1, 0}}; }

// A layout whose viewport shows model space at half size: paper (50, 50) is model (0, 0).
doc::Drawing with_viewport(double scale) {
  doc::Drawing d = doc::Drawing::new_();
  doc::Viewport vp;
  vp.center = {50, 50, 0};
  vp.width = 40;
  vp.height = 40;
  vp.view_center = {0, 0};
  vp.view_height = 40 / scale;
  vp.id = 2;
  vp.frozen_layers = {"Hidden"};
  EXPECT_TRUE(d.add_entity("Layout1", {}, vp));
  return d;
}

}  // namespace

TEST(ObjectSnapThroughViewports, ModelPointsOnPaper) {
  doc::Drawing d = with_viewport(0.5);
  ASSERT_TRUE(d.add_entity(std::nullopt, {}, line(0.8, 0, 10, 0)));  // start at paper (50.4, 50)
  ASSERT_TRUE(d.add_entity("Layout1", {}, line(50, 50.5, 60, 60)));  // paper endpoint 0.5 away
  SnapHit hit = find_object_snap(d, "Layout1", nullptr, 50, 50, 1, SnapKind::Endpoint, {}, false);
  ASSERT_TRUE(hit.found());
  EXPECT_EQ(hit.source.kind, SnapSourceKind::Viewport);
  EXPECT_NEAR(hit.point.x, 50.4, 1e-9);
  EXPECT_NEAR(hit.source.model_point.x, 0.8, 1e-9);
  EXPECT_EQ(hit.source.scale, 0.5);

  // A layer frozen in the viewport is not snapped through it.
  doc::Drawing frozen = with_viewport(0.5);
  doc::Common hidden;
  hidden.layer = "Hidden";
  ASSERT_TRUE(frozen.add_entity(std::nullopt, hidden, line(0.8, 0, 10, 0)));
  EXPECT_FALSE(find_object_snap(frozen, "Layout1", nullptr, 50, 50, 1, SnapKind::Endpoint, {}, false).found());

  // A deferred circle through a viewport of scale 2 comes back with twice its radius.
  doc::Drawing big = with_viewport(2);
  ASSERT_TRUE(big.add_entity(std::nullopt, {}, doc::Circle{{0, 0, 0}, 1}));
  hit = find_object_snap(big, "Layout1", nullptr, 52.2, 50, 1, SnapKind::Tangent, {}, true);
  ASSERT_TRUE(hit.found());
  EXPECT_EQ(hit.name, "Deferred Tangent");
  EXPECT_EQ(std::get<DeferredCircle>(hit.deferred->curve).radius, 2);

  struct Refused {
    std::uint32_t modes;
    double x, aperture;
  };
  const Refused refused[] = {{0, 50, 1}, {SnapKind::Endpoint | SnapKind::Suspended, 50, 1},
                             {SnapKind::Endpoint, 50, 0}, {SnapKind::Endpoint, 50, -1},
                             {SnapKind::Endpoint, INFINITY, 1}};
  for (const auto& r : refused) {
    hit = find_object_snap(d, "Layout1", nullptr, r.x, 50, r.aperture, r.modes, {}, false);
    EXPECT_FALSE(hit.found());
    EXPECT_FALSE(hit.curves);
  }
}

TEST(CursorSnap, GridOrthoAndObjectSnapOrder) {
  Session s = test::session_with_drawing();
  doc::Drawing& d = **s.active_document_mut();
  d.header.set("SNAPUNIT", geom::Vec3{10, 5, 0});
  d.header.set("SNAPBASE", geom::Vec3{1, 1, 0});
  s.settings.snapmode = true;
  s.settings.osmode = SnapKind::Endpoint;
  CursorSnapInput in;
  in.aperture = 0.5;
  struct Case {
    Vec2 cursor;
    Vec2 want;
  };
  const Case grid[] = {{{13.9, 3.6}, {11, 6}}, {{16.1, 3.4}, {21, 1}}, {{6, 3.5}, {11, 6}}};
  for (const auto& c : grid) EXPECT_EQ(snap_cursor(s, c.cursor.x, c.cursor.y, in).point, c.want);

  // An object snap wins over the grid.
  ASSERT_TRUE((*s.active_document_mut())->add_entity(std::nullopt, {}, line(13.7, 3.5, 30, 30)));
  const auto r = snap_cursor(s, 13.9, 3.6, in);
  EXPECT_TRUE(r.object_snap.found());
  EXPECT_EQ(r.point, (Vec2{13.7, 3.5}));

  // Shift inverts ortho; the no-ortho flag keeps the point free.
  s.settings.snapmode = false;
  in.base_point = Vec2{0, 0};
  in.shift_held = true;
  EXPECT_EQ(snap_cursor(s, 5, 2, in).point, (Vec2{5, 0}));
  in.no_ortho = true;
  EXPECT_EQ(snap_cursor(s, 5, 2, in).point, (Vec2{5, 2}));
  in.no_ortho = false;
  s.settings.orthomode = true;
  EXPECT_EQ(snap_cursor(s, 5, 2, in).point, (Vec2{5, 2}));
  EXPECT_EQ(snap_cursor(s, NAN, 2, in).point.y, 2);
}

TEST(CursorSnap, IsometricLatticeAndTabCandidates) {
  const double c = 2;
  for (const Vec2 p : {Vec2{0.3, 0.2}, Vec2{5.1, -3.3}, Vec2{-7.7, 9.9}}) {
    const Vec2 q = snap::isometric(p, c, {0, 0}, 0);
    const double i = q.x / (0.8660254037844386 * c);
    EXPECT_NEAR(i, std::round(i), 1e-9);
    const double j = (q.y - i * c / 2) / c;
    EXPECT_NEAR(j, std::round(j), 1e-9);
    EXPECT_LE((q - p).length(), c);
  }
  doc::Drawing d = doc::Drawing::new_();
  ASSERT_TRUE(d.add_entity(std::nullopt, {}, line(0, 0, 10, 0)));
  const auto list = snap::candidates_at(d, std::nullopt, 0.1, 0.05, 0.5, SnapKind::Endpoint | SnapKind::Nearest, {},
                                        false);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Endpoint");
  EXPECT_EQ(list[1].name, "Nearest");
  EXPECT_TRUE(snap::candidates_at(d, std::nullopt, 0, 0, 1, SnapKind::Hatches, {}, false).empty());
}

// The opposite corner of a selection window is never bent by ortho; fence and polygon points are.
TEST(CursorSnap, WindowOppositeCornerIgnoresOrtho) {
  Session s = test::session_with_drawing();
  s.settings.orthomode = true;
  struct Case {
    const char* keyword;
    Vec2 want;
  };
  const Case cases[] = {{"w", {5, 2}}, {"c", {5, 2}}, {"box", {5, 2}}, {"f", {5, 0}}, {"wp", {5, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    auto area = *AreaSelection::from_keyword(c.keyword);
    EXPECT_FALSE(cursor_input_for(area.prompt()).no_ortho);  // no base point before the first point
    area.add_point(0, 0);
    const CursorSnapInput in = cursor_input_for(area.prompt());
    EXPECT_EQ(in.base_point, (Vec2{0, 0}));
    EXPECT_EQ(snap_cursor(s, 5, 2, in).point, c.want);
  }
}

// The UCS of each space, and the snap grid set in it.
TEST(CursorSnap, UcsOfSpaceAndTheGridFrame) {
  doc::Drawing d = doc::Drawing::new_();
  d.named_ucs.push_back({"Turned", {10, 0, 0}, {0, 2, 0}, {-1, 0, 0}});
  d.named_ucs.push_back({"Flat", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}});  // Y along X: degenerate
  d.layouts[0].ucs_name = "turned";
  d.layouts[1].ucs_name = "Flat";
  d.header.set("SNAPBASE", geom::Vec3{1, 0, 0});
  struct Case {
    const char* name;
    std::optional<std::string_view> space;
    std::optional<geom::Vec3> org, xdir, ydir;
    std::optional<geom::Vec3> want_origin, want_x;
    Vec2 want_base;
    double want_angle;
  };
  const double q = std::numbers::pi / 2;
  const Case cases[] = {
      {"model, no UCS", std::nullopt, {}, {}, {}, {}, {}, {1, 0}, 0},
      {"model, origin only", std::nullopt, geom::Vec3{5, 5, 0}, {}, {}, geom::Vec3{5, 5, 0}, geom::Vec3{1, 0, 0},
       {6, 5}, 0},
      {"model, all three, made orthonormal", std::nullopt, geom::Vec3{0, 0, 0}, geom::Vec3{0, 3, 0},
       geom::Vec3{-1, 1, 0}, geom::Vec3{0, 0, 0}, geom::Vec3{0, 1, 0}, {0, 1}, q},
      {"model, one direction missing", std::nullopt, geom::Vec3{5, 5, 0}, geom::Vec3{1, 0, 0}, {}, {}, {}, {1, 0},
       0},
      {"layout with a named UCS", "LAYOUT1", {}, {}, {}, geom::Vec3{10, 0, 0}, geom::Vec3{0, 1, 0}, {10, 1}, q},
      {"layout with a degenerate UCS", "Layout2", {}, {}, {}, {}, {}, {1, 0}, 0},
      {"unknown layout", "Nowhere", {}, {}, {}, {}, {}, {1, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Drawing dr = d;
    if (c.org) dr.header.set("UCSORG", *c.org);
    if (c.xdir) dr.header.set("UCSXDIR", *c.xdir);
    if (c.ydir) dr.header.set("UCSYDIR", *c.ydir);
    const auto u = ucs::of_space(dr, c.space);
    ASSERT_EQ(u.has_value(), c.want_origin.has_value());
    if (u) {
      EXPECT_EQ(u->origin, *c.want_origin);
      EXPECT_NEAR(u->x_axis.x, c.want_x->x, 1e-12);
      EXPECT_NEAR(u->x_axis.y, c.want_x->y, 1e-12);
      EXPECT_NEAR(u->x_axis.dot(u->y_axis), 0.0, 1e-12);
    }
    const auto f = snap::grid_frame(dr, c.space);
    EXPECT_NEAR(f.base.x, c.want_base.x, 1e-12);
    EXPECT_NEAR(f.base.y, c.want_base.y, 1e-12);
    EXPECT_NEAR(f.angle, c.want_angle, 1e-12);
  }
}
