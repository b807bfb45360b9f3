// The entity interface: common properties, boxes, moves and the matrix-built operations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "corvenna/entities/cad_entity.hpp"

using namespace corvenna;

namespace {

DwgEntity line(Vector3 a, Vector3 b) {
  DwgEntity e;
  e.kind = LineEntity{a, b, 0, {0, 0, 1}};
  e.common.raw_record = std::make_shared<RawRecord>();
  return e;
}

void expect_near(const Vector3& a, const Vector3& b) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-12) << "coordinate " << i;
}

}  // namespace

TEST(CadEntity, CommonProperties) {
  DwgEntity e = line({0, 0, 0}, {1, 0, 0});
  CadEntity c(e);
  c.set_handle(0x2A);
  c.set_layer("Walls");
  c.set_line_weight({CadLineWeight::Kind::Value, 35});
  c.set_transparency({CadTransparency::Kind::Value, 0x7F});
  EXPECT_EQ(c.handle(), 0x2Au);
  EXPECT_EQ(c.layer(), "Walls");
  EXPECT_EQ(e.common.line_weight, 35);
  EXPECT_EQ(c.line_weight(), (CadLineWeight{CadLineWeight::Kind::Value, 35}));
  EXPECT_EQ(c.transparency(), (CadTransparency{CadTransparency::Kind::Value, 0x7F}));
  c.set_line_weight({CadLineWeight::Kind::ByBlock, 0});
  EXPECT_EQ(e.common.line_weight, -2);
  EXPECT_EQ(c.entity_type(), "LINE");
}

TEST(CadEntity, MovesReleaseTheKeptRecord) {
  DwgEntity e = line({0, 0, 0}, {1, 0, 0});
  CadEntity c(e);
  c.translate({1, 2, 3});
  EXPECT_FALSE(e.common.raw_record);
  expect_near(std::get<LineEntity>(e.kind).start, {1, 2, 3});
  BoundingBox b = c.bounding_box();
  expect_near(b.min, {1, 2, 3});
  expect_near(b.max, {2, 2, 3});
  // Kinds the library keeps as groups are not moved and keep their groups.
  DwgEntity u;
  u.kind = UnknownEntity{"MESH", {DxfTag::real(10, 1.0)}};
  CadEntity(u).translate({5, 5, 5});
  EXPECT_EQ(std::get<UnknownEntity>(u.kind).tags[0].value.as_f64(), 1.0);
}

TEST(CadEntity, DegenerateRequestsChangeNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (double angle : {0.0, -0.0, inf, nan}) {
    DwgEntity e = line({1, 0, 0}, {2, 0, 0});
    CadEntity(e).rotate_z({0, 0, 0}, angle);
    EXPECT_TRUE(e.common.raw_record) << angle;
  }
  DwgEntity e = line({1, 0, 0}, {2, 0, 0});
  CadEntity c(e);
  c.rotate_about({0, 0, 0}, {std::sqrt(2.220446049250313e-16), 0, 0}, 1.0);  // squared length exactly 2^-52
  c.mirror_line({1, 1, 0}, {1, 1, 5});                                      // differ only in z
  c.rotate_reference({1, 0, 0}, {1, 0, 0}, {0, 1, 0});                      // no angle
  c.transform(Matrix4::identity());
  EXPECT_TRUE(e.common.raw_record);
}

TEST(CadEntity, RotationsScalesAndMirrors) {
  DwgEntity e = line({1, 0, 0}, {2, 0, 0});
  CadEntity c(e);
  c.rotate_z({0, 0, 0}, std::numbers::pi / 2);
  expect_near(std::get<LineEntity>(e.kind).start, {0, 1, 0});
  c.scale_about({2, 2, 2}, {0, 1, 0});
  expect_near(std::get<LineEntity>(e.kind).end, {0, 3, 0});
  c.mirror_x();
  expect_near(std::get<LineEntity>(e.kind).end, {0, 3, 0});
  c.mirror_y();
  expect_near(std::get<LineEntity>(e.kind).end, {0, -3, 0});

  DwgEntity arc;
  arc.kind = ArcEntity{{0, 0, 0}, 1, 0, 90, 0, {0, 0, 1}};
  CadEntity a(arc);
  a.mirror_line({0, 0, 0}, {0, 1, 0});  // in the Y axis: the quarter from 0 to 90 becomes 90 to 180
  const auto& r = std::get<ArcEntity>(arc.kind);
  EXPECT_NEAR(r.start_angle, 90.0, 1e-9);
  EXPECT_NEAR(r.end_angle, 180.0, 1e-9);
  a.scale(2);
  EXPECT_NEAR(std::get<ArcEntity>(arc.kind).radius, 2.0, 1e-12);
}

TEST(Matrix4, PlanesAndAngles) {
  Matrix4 m = Matrix4::mirror_about_plane({MirrorPlane::Form::XY, {0, 0, 5}, {}, {}});
  expect_near(m.point({1, 2, 3}), {1, 2, 7});
  Matrix4 three = Matrix4::mirror_about_plane({MirrorPlane::Form::ThreePoints, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  expect_near(three.point({1, 2, 3}), {1, 2, -3});
  EXPECT_FALSE(Matrix4::is_effective(Matrix4::mirror_about_plane({MirrorPlane::Form::PointNormal, {}, {0, 0, 0}, {}})));
  auto angle = geometry::signed_angle_about_axis({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0});
  ASSERT_TRUE(angle);
  EXPECT_NEAR(*angle, -std::numbers::pi / 2, 1e-12);
  EXPECT_FALSE(geometry::signed_angle_about_axis({0, 0, 0}, {0, 0, 1}, {0, 0, 3}, {1, 0, 0}));
}

TEST(CadEntity, PlanarAndConstructionKinds) {
  DwgEntity face;
  face.kind = Face3dEntity{{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 1}, Vector3{0, 1, 0}}, 0};
  CadEntity f(face);
  BoundingBox b = f.bounding_box();
  expect_near(b.max, {1, 1, 1});
  f.translate({1, 0, 0});
  expect_near(std::get<Face3dEntity>(face.kind).corners[2], {2, 1, 1});
  DwgEntity ray;
  ray.kind = RayEntity{{1, 0, 0}, {1, 0, 0}};
  CadEntity(ray).rotate_z({0, 0, 0}, std::numbers::pi / 2);
  expect_near(std::get<RayEntity>(ray.kind).start, {0, 1, 0});
  expect_near(std::get<RayEntity>(ray.kind).direction, {0, 1, 0});
  EXPECT_EQ(CadEntity(ray).entity_type(), "RAY");
}
