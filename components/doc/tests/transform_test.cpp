#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "doc/transform.hpp"

using namespace doc;
using geom::Affine2;

namespace {
constexpr double kPi = std::numbers::pi;
const Affine2 kIdentity{};
const Affine2 kMirrorY{-1, 0, 0, 1, 0, 0};  // x -> -x
Affine2 scale(double s) { return {s, 0, 0, s, 0, 0}; }
Affine2 rotate(double a) { return {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0}; }
Affine2 move(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }

template <class T>
T moved(T payload, const Affine2& m) {
  EntityKind k = std::move(payload);
  transform(k, m);
  return std::get<T>(k);
}
void expect_near(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}
}  // namespace

TEST(Transform, IdentityNormalisesAnglesAndDirections) {
  auto arc = moved(Arc{{0, 0, 0}, 1, 0, 7.0}, kIdentity);
  EXPECT_NEAR(arc.end, 7.0 - 2 * kPi, 1e-12);
  Ray r;
  r.dir = {3, 4, 5};
  EXPECT_EQ(moved(r, kIdentity).dir, (Vec3{0.6, 0.8, 0}));
  Ellipse e;
  e.major = {2, 0, 1};
  EXPECT_EQ(moved(e, kIdentity).major, (Vec3{2, 0, 0}));
  Image im;
  im.u = {1, 0, 3};
  EXPECT_EQ(moved(im, kIdentity).u, (Vec3{1, 0, 0}));
  Dimension d;
  d.block = "*D1";
  EXPECT_FALSE(moved(d, kIdentity).block);
  Tolerance t;
  t.dir = {2, 0, 7};
  EXPECT_EQ(moved(t, kIdentity).dir, (Vec3{1, 0, 0}));
  t.dir = {1e-13, 0, 0};
  EXPECT_EQ(moved(t, kIdentity).dir, (Vec3{1, 0, 0}));
  Text tx;
  tx.rotation = -kPi / 2;
  EXPECT_NEAR(moved(tx, kIdentity).rotation, 1.5 * kPi, 1e-12);
}

TEST(Transform, MirrorRules) {
  auto arc = moved(Arc{{0, 0, 0}, 1, 0, kPi / 2}, kMirrorY);
  EXPECT_NEAR(arc.start, kPi / 2, 1e-12);
  EXPECT_NEAR(arc.end, kPi, 1e-12);

  Text t;
  t.insert = {2, 0, 0};
  t.rotation = 0.3;
  auto mt = moved(t, kMirrorY);
  EXPECT_EQ(mt.insert, (Vec3{-2, 0, 0}));
  EXPECT_EQ(mt.rotation, 0.3);
  MText m;
  m.rotation = 0.3;
  EXPECT_NEAR(moved(m, kMirrorY).rotation, 0.3 + kPi, 1e-12);

  Insert ins;
  ins.col_spacing = 2;
  auto mi = moved(ins, kMirrorY);
  EXPECT_EQ(mi.scale, (Vec3{-1, 1, 1}));
  EXPECT_NEAR(mi.rotation, 0.0, 1e-12);
  EXPECT_EQ(mi.col_spacing, -2);

  LwPolyline pl;
  pl.vertices = {{{1, 0}, 0.5, 0, 0}};
  EXPECT_EQ(moved(pl, kMirrorY).vertices[0].bulge, -0.5);
  Helix h;
  EXPECT_FALSE(moved(h, kMirrorY).ccw);
  MLine ml;
  ml.scale = 2;
  EXPECT_EQ(moved(ml, kMirrorY).scale, -2);
  Tolerance tol;
  tol.dir = {0, 1, 0};
  expect_near(moved(tol, kMirrorY).dir, {0, 1, 0});
  Dimension d;
  d.marks.oblique = 0.5;
  EXPECT_NEAR(*moved(d, kMirrorY).marks.oblique, 2 * kPi - 0.5 + 0.0, 1e-9);  // 2d - w with d = π
}

TEST(Transform, ScaleByTwo) {
  const Affine2 m = scale(2);
  EXPECT_EQ(moved(Circle{{1, 1, 3}, 2}, m), (Circle{{2, 2, 3}, 4}));
  Text t;
  t.height = 1.5;
  EXPECT_EQ(moved(t, m).height, 3);
  LwPolyline pl;
  pl.const_width = 1;
  pl.vertices = {{{1, 0}, 0, 0.5, 0.25}};
  auto sp = moved(pl, m);
  EXPECT_EQ(sp.const_width, 2);
  EXPECT_EQ(sp.vertices[0].start_width, 1);
  EXPECT_EQ(sp.vertices[0].end_width, 0.5);
  Table tb;
  tb.col_widths = {1, 2};
  tb.breaks = TableBreak{};
  tb.breaks->offsets = {{1, 1}};
  auto st = moved(tb, m);
  EXPECT_EQ(st.col_widths, (std::vector<double>{2, 4}));
  EXPECT_EQ(st.text_height, 0.36);
  EXPECT_EQ(st.breaks->offsets[0], (Vec2{2, 2}));
  Hatch h;
  EXPECT_EQ(moved(h, m).scale, 2);
  Dimension d;
  d.measurement = 5;
  d.block = "*D";
  d.marks.breaks = {{{1, 1, 0}, 0.5, false}};
  auto sd = moved(d, m);
  EXPECT_EQ(sd.measurement, 5);
  EXPECT_FALSE(sd.block);
  EXPECT_EQ(sd.marks.breaks[0].size, 1);
  MText mt;
  mt.columns = MTextColumns{};
  mt.columns->heights = {1, 2};
  EXPECT_EQ(moved(mt, m).columns->heights, (std::vector<double>{2, 4}));
}

TEST(Transform, RotationFollowsTheMatrix) {
  const Affine2 q = rotate(kPi / 2);
  auto arc = moved(Arc{{1, 0, 0}, 1, 0, kPi / 2}, q);
  expect_near(arc.center, {0, 1, 0});
  EXPECT_NEAR(arc.start, kPi / 2, 1e-12);
  EXPECT_NEAR(arc.end, kPi, 1e-12);
  Insert ins;
  ins.rotation = 0.25;
  EXPECT_NEAR(moved(ins, q).rotation, 0.25 + kPi / 2, 1e-12);
  Hatch h;
  h.angle = 0.1;
  h.origin = {1, 0};
  auto rh = moved(h, q);
  EXPECT_NEAR(rh.angle, 0.1 + kPi / 2, 1e-12);
  EXPECT_NEAR(rh.origin.y, 1, 1e-12);
  Dimension d;
  d.kind.rotation = 0.2;
  EXPECT_NEAR(moved(d, q).kind.rotation, 0.2 + kPi / 2, 1e-12);
  Helix hx;
  hx.center = {1, 0, 0};
  hx.start_angle = 0;
  EXPECT_NEAR(moved(hx, q).start_angle, kPi / 2, 1e-12);
}

TEST(Transform, Ellipses) {
  Ellipse full;
  full.major = {2, 0, 0};
  full.ratio = 0.5;
  full.start = 1.0;
  full.end = 1.0 + 2 * kPi;
  auto f = moved(full, rotate(0.7));
  EXPECT_EQ(f.start, 1.0);
  EXPECT_EQ(f.end, 1.0 + 2 * kPi);

  Ellipse part = full;
  part.start = 0;
  part.end = kPi / 2;
  auto r = moved(part, rotate(kPi / 2));
  expect_near(r.major, {0, 2, 0});
  EXPECT_NEAR(r.start, 0, 1e-9);
  EXPECT_NEAR(r.end, kPi / 2, 1e-9);
  // Mirrored about the y axis: the arc from the +x vertex to the +y co-vertex keeps its points,
  // now running counter-clockwise from the co-vertex.
  auto m = moved(part, kMirrorY);
  expect_near(m.major, {-2, 0, 0});
  EXPECT_NEAR(m.start, 3 * kPi / 2, 1e-9);
  EXPECT_NEAR(m.end, 0, 1e-9);
}

TEST(Transform, RaysAndPointsAndZeroScale) {
  Ray r;
  r.dir = {1, 0, 0};
  EXPECT_EQ(moved(r, scale(0)).dir, (Vec3{}));
  XLine x;
  x.base = {1, 1, 4};
  x.dir = {1, 1, 0};
  auto mx = moved(x, move(1, 2));
  EXPECT_EQ(mx.base, (Vec3{2, 3, 4}));
  EXPECT_NEAR(mx.dir.x, std::sqrt(0.5), 1e-15);
  Point p{{1, 2, 3}, 0.7};
  EXPECT_EQ(moved(p, move(1, 1)), (Point{{2, 3, 3}, 0.7}));
}

TEST(Transform, NestedContent) {
  Attrib a;
  a.text.insert = {1, 0, 0};
  a.multiline = MultilineAttrib{};
  a.multiline->mtext.insert = {1, 0, 0};
  a.multiline->mtext.height = 1;
  a.multiline->read_as = "x";
  auto ma = moved(a, scale(3));
  EXPECT_EQ(ma.multiline->mtext.insert, (Vec3{3, 0, 0}));
  EXPECT_EQ(ma.multiline->mtext.height, 3);
  EXPECT_EQ(ma.multiline->read_as, "x");

  MLeader ml;
  ml.leaders = {{{1, 1, 0}}};
  ml.text = MText{};
  ml.text->rotation = 0.4;
  ml.block = Insert{};
  ml.block->insert = {1, 0, 0};
  ml.dogleg = 2;
  auto mm = moved(ml, rotate(kPi / 2));
  expect_near(mm.leaders[0][0], {-1, 1, 0});
  EXPECT_EQ(mm.text->rotation, 0.4);
  expect_near(mm.block->insert, {0, 1, 0});
  EXPECT_NEAR(mm.block->rotation, kPi / 2, 1e-12);
  EXPECT_EQ(mm.dogleg, 2);

  Insert ins;
  Attrib att;
  att.text.rotation = 0.1;
  ins.attribs = {att};
  // Attributes of a reference add the rotation even when the transform mirrors.
  EXPECT_NEAR(moved(ins, kMirrorY).attribs[0].text.rotation, 0.1 + kPi, 1e-12);
}

TEST(Transform, UnknownEntitiesOtherThanOleFramesAreUntouched) {
  Unknown u{"PROXY", {{10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}}};
  EXPECT_EQ(moved(u, move(5, 5)), u);
  Unknown ole{"Ole2Frame", {{10, "0"}, {20, "10"}, {11, "20"}, {21, "0"}}};
  auto mo = moved(ole, move(5, 5));
  EXPECT_EQ(mo.tags[0].value, "5");
  EXPECT_EQ(mo.tags[3].value, "5");
}

TEST(ScaleZ, ListedValuesOnly) {
  Dimension d;
  d.defpt = {0, 0, 2};
  d.insertion_point = {0, 0, 2};
  d.block.emplace("*D");
  EntityKind k = d;
  scale_z(k, 1, 1);
  EXPECT_EQ(std::get<Dimension>(k).defpt.z, 2);
  EXPECT_FALSE(std::get<Dimension>(k).block);
  scale_z(k, 1, 0);
  EXPECT_EQ(std::get<Dimension>(k).defpt.z, 1);
  EXPECT_EQ(std::get<Dimension>(k).insertion_point.z, 2);

  Ellipse e;
  e.center = {0, 0, 4};
  e.major = {1, 0, 4};
  EntityKind ek = e;
  scale_z(ek, 0, 0.5);
  EXPECT_EQ(std::get<Ellipse>(ek).center.z, 2);
  EXPECT_EQ(std::get<Ellipse>(ek).major.z, 4);

  LwPolyline pl;
  pl.elevation = 3;
  EntityKind pk = pl;
  scale_z(pk, 1, 2);
  EXPECT_EQ(std::get<LwPolyline>(pk).elevation, 5);

  Insert ins;
  ins.insert = {0, 0, 2};
  Attrib a;
  a.text.align_pt = Vec3{0, 0, 2};
  a.multiline = MultilineAttrib{};
  a.multiline->mtext.insert = {0, 0, 2};
  ins.attribs = {a};
  EntityKind ik = ins;
  scale_z(ik, 0, 0);
  const auto& si = std::get<Insert>(ik);
  EXPECT_EQ(si.insert.z, 0);
  EXPECT_EQ(si.attribs[0].text.align_pt->z, 0);
  EXPECT_EQ(si.attribs[0].multiline->mtext.insert.z, 0);

  Spline s;
  s.control = {{1, 1}};
  EntityKind sk = s;
  scale_z(sk, 5, 0);
  EXPECT_EQ(std::get<Spline>(sk), s);
  Image im;
  im.insert = {0, 0, 1};
  im.u = {1, 0, 1};
  EntityKind imk = im;
  scale_z(imk, 0, 3);
  EXPECT_EQ(std::get<Image>(imk).insert.z, 3);
  EXPECT_EQ(std::get<Image>(imk).u.z, 1);
}

TEST(Transform, SharedPayloadsBehaveAlike) {
  const Affine2 m{0.6, 0.8, -0.8, 0.6, 3, -2};
  Solid s{{Vec3{0, 0, 1}, Vec3{2, 0, 1}, Vec3{0, 3, 1}, Vec3{2, 3, 1}}};
  EXPECT_EQ(moved(s, m).corners, moved(Trace{s}, m).corners);
  Ray r;
  r.base = {1, 2, 3};
  r.dir = {1, 1, 0};
  XLine x;
  static_cast<RayLine&>(x) = r;
  EXPECT_EQ(static_cast<const RayLine&>(moved(r, m)), static_cast<const RayLine&>(moved(x, m)));
}

TEST(Transform, NonUniformScaleOfBlockReferences) {
  Insert ins;
  ins.insert = {1, 1, 0};
  ins.scale = {2, 3, 1};
  const Affine2 stretch{2, 0, 0, 0.5, 0, 0};
  auto s = moved(ins, stretch);
  expect_near(s.insert, {2, 0.5, 0});
  EXPECT_NEAR(s.scale.x, 4, 1e-12);
  EXPECT_NEAR(s.scale.y, 1.5, 1e-12);
  EXPECT_NEAR(s.rotation, 0, 1e-12);
  // Turned a quarter, the reference's X axis follows the world Y stretch.
  ins.rotation = kPi / 2;
  auto t = moved(ins, stretch);
  EXPECT_NEAR(t.scale.x, 1, 1e-12);
  EXPECT_NEAR(t.scale.y, 6, 1e-12);
  EXPECT_NEAR(t.rotation, kPi / 2, 1e-12);
  // A uniform map keeps the similarity rule.
  EXPECT_NEAR(moved(ins, scale(2)).scale.y, 6, 1e-12);
}

TEST(Transform, MirroredTextStaysReadableWithItsBoxMirrored) {
  Text left;
  left.insert = {2, 0, 0};
  auto across = moved(left, kMirrorY);
  EXPECT_EQ(across.halign, HAlign::Right);
  ASSERT_TRUE(across.align_pt);
  EXPECT_EQ(across.align_pt->x, -2);
  EXPECT_EQ(across.rotation, 0);

  Text right;
  right.halign = HAlign::Right;
  right.align_pt = Vec3{-2, 0, 0};
  auto back = moved(right, kMirrorY);
  EXPECT_EQ(back.halign, HAlign::Left);
  EXPECT_FALSE(back.align_pt);
  EXPECT_EQ(back.insert.x, 2);

  Text top;
  top.valign = VAlign::Top;
  top.align_pt = Vec3{0, 3, 0};
  const Affine2 flip_x{1, 0, 0, -1, 0, 0};
  auto down = moved(top, flip_x);
  EXPECT_EQ(down.valign, VAlign::Bottom);
  EXPECT_EQ(down.align_pt->y, -3);

  Text fit;
  fit.halign = HAlign::Fit;
  fit.insert = {1, 0, 0};
  fit.align_pt = Vec3{4, 0, 0};
  auto f = moved(fit, kMirrorY);
  EXPECT_EQ(f.insert.x, -4);
  EXPECT_EQ(f.align_pt->x, -1);
}
