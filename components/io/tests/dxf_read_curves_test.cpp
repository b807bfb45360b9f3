#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dxf_test_util.hpp"
#include "io/dxf_read_entities.hpp"

using namespace io;
using io::test::tags_of;

namespace {

constexpr double kPi = std::numbers::pi;

dxf_read::ConvertedEntity convert(const char* type, const std::string& pairs) {
  auto tags = tags_of(pairs);
  std::uint64_t cells = dxf_read::kTableCellBudget;
  dxf_read::DxfReadState state;
  auto e = dxf_read::convert_entity(type, tags, cells, state);
  EXPECT_TRUE(e.has_value()) << type;
  return e ? *e : dxf_read::ConvertedEntity{};
}

template <class T>
T as(const dxf_read::ConvertedEntity& e) {
  const T* p = std::get_if<T>(&e.kind);
  EXPECT_NE(p, nullptr);
  return p ? *p : T{};
}

}  // namespace

TEST(ConvertCurves, LinesPointsRays) {
  EXPECT_EQ(as<doc::Line>(convert("LINE", "10|1;20|2;30|3;11|4;21|5")), (doc::Line{{1, 2, 3}, {4, 5, 0}}));
  auto pt = as<doc::Point>(convert("POINT", "10|1;20|2;50|90"));
  EXPECT_EQ(pt.p, (geom::Vec3{1, 2, 0}));
  EXPECT_DOUBLE_EQ(pt.angle, kPi / 2);
  // The direction is kept as written, not normalised.
  EXPECT_EQ(as<doc::XLine>(convert("XLINE", "10|1;11|0;21|3")).dir, (geom::Vec3{0, 3, 0}));
  EXPECT_EQ(as<doc::Ray>(convert("RAY", "10|1")).dir, (geom::Vec3{0, 0, 0}));
}

TEST(ConvertCurves, CircleRadiusDefaults) {
  EXPECT_EQ(as<doc::Circle>(convert("CIRCLE", "40|abc")).radius, 0.0);  // unreadable, not missing
  EXPECT_EQ(as<doc::Circle>(convert("CIRCLE", "10|1")).radius, 1.0);
  EXPECT_EQ(as<doc::Circle>(convert("CIRCLE", "40|-2")).radius, 2.0);
  // A downward extrusion mirrors the centre's x (and z) through the OCS.
  auto c = as<doc::Circle>(convert("CIRCLE", "10|1;20|2;30|3;210|0;220|0;230|-1"));
  EXPECT_NEAR(c.center.x, -1, 1e-12);
  EXPECT_NEAR(c.center.y, 2, 1e-12);
  EXPECT_NEAR(c.center.z, -3, 1e-12);
}

TEST(ConvertCurves, ArcMirrorRule) {
  auto a = as<doc::Arc>(convert("ARC", "10|1;20|2;40|5;50|30;51|120;230|-1"));
  EXPECT_NEAR(a.start, 60 * kPi / 180, 1e-12);
  EXPECT_NEAR(a.end, 150 * kPi / 180, 1e-12);
  EXPECT_NEAR(a.center.x, -1, 1e-12);
  a = as<doc::Arc>(convert("ARC", "40|1"));
  EXPECT_NEAR(a.end, 2 * kPi, 1e-12);
  a = as<doc::Arc>(convert("ARC", "51|720"));
  EXPECT_NEAR(a.end, 4 * kPi, 1e-12);  // not reduced for an upward extrusion
}

TEST(ConvertCurves, EllipseRatioAndMirror) {
  auto e = as<doc::Ellipse>(convert("ELLIPSE", "11|2;40|0;41|0;42|6.283185307179586;230|-1"));
  EXPECT_EQ(e.ratio, 1e-9);
  EXPECT_EQ(e.start, 0.0);
  EXPECT_EQ(e.end, 2 * kPi);  // a full turn keeps its parameters
  e = as<doc::Ellipse>(convert("ELLIPSE", "40|3;41|0;42|1.5707963267948966;230|-1"));
  EXPECT_EQ(e.ratio, 1.0);
  EXPECT_NEAR(e.start, 1.5 * kPi, 1e-12);
  EXPECT_EQ(e.end, 0.0);
  e = as<doc::Ellipse>(convert("ELLIPSE", "10|1;11|3;21|4"));
  EXPECT_EQ(e.major, (geom::Vec3{3, 4, 0}));
  EXPECT_EQ(e.end, 2 * kPi);
}

TEST(ConvertCurves, SolidsAndFaces) {
  auto s = as<doc::Solid>(convert("SOLID", "10|0;11|1;12|1;22|1"));
  EXPECT_EQ(s.corners[3], s.corners[2]);
  auto t = as<doc::Trace>(convert("TRACE", "10|0;11|1;12|1;22|1;13|5;230|-1"));
  EXPECT_NEAR(t.corners[3].x, -5, 1e-12);
  auto f = as<doc::Face3d>(convert("3DFACE", "10|0;11|1;12|1;22|1;70|261"));
  EXPECT_EQ(f.corners[3], (geom::Vec3{0, 0, 0}));
  EXPECT_EQ(f.hidden_edges, 5);
}

TEST(ConvertCurves, LwPolyline) {
  // A 20 before the first 10 is ignored; later tags of a vertex replace earlier ones.
  auto pl = as<doc::LwPolyline>(convert("LWPOLYLINE", "20|5;70|129;38|2;43|0.5;10|1;20|2;42|0.5;42|0.25;10|3;20|4;40|1;41|2"));
  ASSERT_EQ(pl.vertices.size(), 2u);
  EXPECT_EQ(pl.vertices[0], (geom::PolyVertex{{1, 2}, 0.25, 0, 0}));
  EXPECT_EQ(pl.vertices[1], (geom::PolyVertex{{3, 4}, 0, 1, 2}));
  EXPECT_TRUE(pl.closed);
  EXPECT_TRUE(pl.plinegen);
  EXPECT_EQ(pl.elevation, 2.0);
  EXPECT_EQ(pl.const_width, 0.5);

  auto mirrored = convert("LWPOLYLINE", "10|2;20|3;42|0.5;10|4;20|3;230|-1");
  pl = as<doc::LwPolyline>(mirrored);
  EXPECT_EQ(pl.vertices[0], (geom::PolyVertex{{-2, 3}, -0.5, 0, 0}));
  EXPECT_EQ(mirrored.props.extrusion, (geom::Vec3{0, 0, -1}));

  auto tilted = convert("LWPOLYLINE", "38|2;10|0;20|0;10|1;20|0;10|1;20|1;210|1;220|0;230|0");
  pl = as<doc::LwPolyline>(tilted);
  EXPECT_EQ(tilted.props.extrusion, (geom::Vec3{0, 0, 1}));
  ASSERT_EQ(pl.vertices.size(), 3u);
  // Extrusion +X: OCS x runs along world +Y, OCS y along world +Z, the elevation along world +X.
  EXPECT_NEAR(pl.vertices[1].p.x, 2, 1e-12);
  EXPECT_NEAR(pl.vertices[1].p.y, 1, 1e-12);
  EXPECT_NEAR(pl.elevation, (0 + 0 + 1) / 3.0, 1e-12);
}

TEST(ConvertEntity, UnknownKeepsItsTags) {
  auto e = convert("line", "8|WALLS;62|3;1001|APPX");
  auto u = as<doc::Unknown>(e);
  EXPECT_EQ(u.dxf_type, "line");
  EXPECT_EQ(u.tags, (std::vector<doc::RawTag>{{8, "WALLS"}, {62, "3"}, {1001, "APPX"}}));
  EXPECT_EQ(e.props.layer, "WALLS");
  EXPECT_EQ(e.props.color, doc::Color::from_index(3));
  auto empty = convert("ZZZ", "");
  EXPECT_EQ(as<doc::Unknown>(empty), (doc::Unknown{"ZZZ", {}}));
  EXPECT_EQ(empty.props, doc::Common{});
  // Reals keep their text form in the kept tags.
  EXPECT_EQ(as<doc::Unknown>(convert("3DSOLID", "40|1.5")).tags, (std::vector<doc::RawTag>{{40, "1.5"}}));
}

TEST(ConvertEntity, Texts) {
  auto t = as<doc::Text>(convert("TEXT", "10|1;20|2;1|  hi ;50|90;72|2;73|3"));
  EXPECT_EQ(t.value, "  hi ");
  EXPECT_EQ(t.height, 0.2);
  EXPECT_EQ(t.width_factor, 1.0);
  EXPECT_EQ(t.style, "Standard");
  EXPECT_NEAR(t.rotation, kPi / 2, 1e-12);
  EXPECT_EQ(t.halign, doc::HAlign::Right);
  EXPECT_EQ(t.valign, doc::VAlign::Top);
  EXPECT_FALSE(t.align_pt);
  auto m = as<doc::MText>(convert("MTEXT", "3|ab;3|cd;1|ef;71|5;11|0;21|1;44|1.5;73|2"));
  EXPECT_EQ(m.contents, "abcdef");
  EXPECT_EQ(m.attach, 5);
  EXPECT_NEAR(m.rotation, kPi / 2, 1e-12);
  EXPECT_EQ(m.line_spacing, 1.5);
  EXPECT_TRUE(m.line_spacing_exact);
  auto a = as<doc::Attrib>(convert("ATTDEF", "1|def;100|AcDbAttributeDefinition;3|Prompt?;2|TAG;70|13;280|1"));
  EXPECT_EQ(a.tag, "TAG");
  EXPECT_EQ(a.prompt, "Prompt?");
  EXPECT_EQ(a.text.value, "def");
  EXPECT_TRUE(a.invisible);
  EXPECT_FALSE(a.constant);
  EXPECT_EQ(a.modes, (doc::AttribModes{true, true, true}));
}
