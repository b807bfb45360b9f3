#include <gtest/gtest.h>

#include <cairo.h>

#include "render/raster.hpp"
#include "render/scene.hpp"
#include "scene_fixture.hpp"

namespace render::scene {
namespace {

double triangles_area(std::span<const geom::Vec2> t) {
  double a = 0.0;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3)
    a += std::abs((t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) - (t[i + 2].x - t[i].x) * (t[i + 1].y - t[i].y)) / 2;
  return a;
}

TEST(Triangulate, EvenOddRingsCoverTheirArea) {
  struct Case {
    const char* name;
    std::vector<std::vector<geom::Vec2>> rings;
    double area;
  };
  const std::vector<Case> cases = {
      {"square", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, 100.0},
      {"square with hole", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {7, 2}, {7, 7}, {2, 7}}}, 75.0},
      {"concave L", {{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}}, 7.0},
      {"degenerate", {{{0, 0}, {1, 1}}}, 0.0},
      {"non-finite point dropped edges", {{{0, 0}, {NAN, 0}, {1, 1}}}, 0.0},
  };
  for (const Case& c : cases) {
    std::vector<geom::Vec2> out;
    triangulate(c.rings, out);
    EXPECT_EQ(out.size() % 3, 0u) << c.name;
    EXPECT_NEAR(triangles_area(out), c.area, 1e-9) << c.name;
  }
}

TEST(ClipSegment, ParametersOfThePartInsideTheBox) {
  const geom::Extents box{{0, 0}, {10, 10}};
  struct Case {
    geom::Vec2 p, d;
    std::optional<std::pair<double, double>> want;
  };
  const std::vector<Case> cases = {
      {{-5, 5}, {20, 0}, std::pair{0.25, 0.75}},
      {{1, 1}, {2, 2}, std::pair{0.0, 1.0}},
      {{-5, 20}, {20, 0}, std::nullopt},
      {{5, 12}, {0, -4}, std::pair{0.5, 1.0}},
      {{11, 5}, {0, 1}, std::nullopt},  // vertical, outside on x
      {{10, 5}, {0, 1}, std::pair{0.0, 1.0}},  // on the edge counts as inside
  };
  for (const Case& c : cases) {
    const auto got = clip_segment(c.p, c.d, box);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_NEAR(got->first, c.want->first, 1e-12);
      EXPECT_NEAR(got->second, c.want->second, 1e-12);
    }
  }
}

TEST(AppendClipped, SplitsStrokesAndCutsFills) {
  Scene part;
  // A zigzag leaving and re-entering the box gives two strokes.
  part.points = {{-1, 1}, {5, 1}, {5, 20}, {6, 20}, {6, 2}, {8, 2}};
  ScenePrim stroke;
  stroke.count = 6;
  part.prims.push_back(stroke);
  part.fill_points = {{0, 0}, {20, 0}, {0, 20}};
  ScenePrim fill;
  fill.kind = PrimKind::Fill;
  fill.count = 3;
  part.prims.push_back(fill);
  Scene out;
  append_clipped(out, part, geom::Extents{{0, 0}, {10, 10}});
  ASSERT_EQ(out.prims.size(), 3u);
  EXPECT_EQ(out.prims[0].count, 3u);  // (0,1) (5,1) (5,10)
  EXPECT_NEAR(out.points[out.prims[0].first].x, 0.0, 1e-12);
  EXPECT_NEAR(out.points[out.prims[0].first + 2].y, 10.0, 1e-12);
  EXPECT_EQ(out.prims[1].count, 3u);  // (6,10) (6,2) (8,2)
  EXPECT_NEAR(triangles_area(std::span(out.fill_points).subspan(out.prims[2].first, out.prims[2].count)), 100.0, 1e-9);
}

TEST(Hatch, PatternLinesStayInsideTheBoundaryAndSkipTheHole) {
  doc::Drawing d = doc::Drawing::new_();
  doc::Hatch h;
  h.loops = {testing::square_loop(0, 0, 10), testing::square_loop(3, 3, 4)};
  doc::PatternLine family;
  family.angle = 0.0;
  family.delta = {0.0, 1.0};
  family.origin = {0.0, 0.5};
  h.pattern_lines = {family};
  d.add_entity(std::nullopt, {}, h);
  const auto s = build(d, std::nullopt, {}, false);
  ASSERT_TRUE(s.has_value());
  double length = 0.0;
  for (const ScenePrim& p : s->prims) {
    ASSERT_EQ(p.kind, PrimKind::Stroke);
    const geom::Vec2 a = s->points[p.first], b = s->points[p.first + 1];
    EXPECT_TRUE(a.x >= 0 && b.x <= 10 && !(a.y > 3 && a.y < 7 && a.x < 7 && b.x > 3));
    length += std::hypot(b.x - a.x, b.y - a.y);
  }
  EXPECT_NEAR(length, 10 * 10 - 4 * 4, 1e-9);  // ten lines of 10, four of them broken by the 4-wide hole
}

TEST(Hatch, DashedFamilyDrawsDashesAndDots) {
  doc::Drawing d = doc::Drawing::new_();
  doc::Hatch h;
  h.loops = {testing::square_loop(0, 0, 10)};
  doc::PatternLine family;
  family.delta = {0.0, 20.0};
  family.origin = {0.0, 5.0};
  family.dashes = {2.0, -1.0, 0.0, -2.0};
  h.pattern_lines = {family};
  d.add_entity(std::nullopt, {}, h);
  const auto s = build(d, std::nullopt, {}, false);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(testing::count_kind(*s, PrimKind::Stroke), 2u);  // dashes at 0..2 and 5..7
  EXPECT_EQ(testing::count_kind(*s, PrimKind::Dot), 2u);     // dots at 3 and 8
}

TEST(Raster, DrawsTheGeometryOnTheBackground) {
  const doc::Drawing d = testing::small_drawing();
  const auto s = build(d, std::nullopt, {}, false);
  ASSERT_TRUE(s.has_value());
  const RasterView view = fit_view(geom::Extents{{0, 0}, {100, 50}}, 200, 100, 0.0);
  RasterOptions o;
  o.background[0] = o.background[1] = o.background[2] = 0;
  const auto pm = rasterize(*s, view, o);
  ASSERT_TRUE(pm.has_value());
  ASSERT_EQ(pm->width, 200u);
  ASSERT_EQ(pm->height, 100u);
  auto px = [&](int x, int y) { return &pm->rgba[(static_cast<std::size_t>(y) * pm->width + x) * 4]; };
  // The red diagonal passes the image centre; the green hatch fills model (40..50, 30..40).
  int red = 0;
  for (int y = 48; y <= 52; ++y)
    for (int x = 98; x <= 102; ++x) red = std::max<int>(red, px(x, y)[0]);
  EXPECT_GT(red, 200);
  EXPECT_GT(px(90, 30)[1], 200);
  EXPECT_EQ(px(90, 30)[0], 0);
  // A corner far from everything keeps the background.
  EXPECT_EQ(px(150, 5)[0], 0);
  EXPECT_EQ(px(150, 5)[3], 255);

  EXPECT_FALSE(rasterize(*s, RasterView{{0, 0}, 1.0, 0, 10}, o).has_value());
  EXPECT_FALSE(rasterize(*s, RasterView{{0, 0}, 1.0, 16385, 10}, o).has_value());
  EXPECT_FALSE(rasterize(*s, RasterView{{0, 0}, NAN, 10, 10}, o).has_value());
}

TEST(Raster, PngRoundTripsThePixels) {
  Pixmap pm{3, 2, {}};
  for (int i = 0; i < 6; ++i) pm.rgba.insert(pm.rgba.end(), {std::uint8_t(40 * i), 10, 200, 255});
  const auto png = encode_png(pm);
  ASSERT_TRUE(png.has_value());
  struct Reader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t pos = 0;
  } reader{&*png};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
      [](void* c, unsigned char* data, unsigned int n) {
        auto* r = static_cast<Reader*>(c);
        if (r->pos + n > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(r->bytes->begin() + static_cast<std::ptrdiff_t>(r->pos), n, data);
        r->pos += n;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), 3);
  EXPECT_EQ(cairo_image_surface_get_height(s), 2);
  const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + cairo_image_surface_get_stride(s));
  EXPECT_EQ((row[2] >> 16) & 0xFF, 200u);  // pixel 5: red 200
  cairo_surface_destroy(s);
  EXPECT_FALSE(encode_png(Pixmap{2, 2, {1, 2, 3}}).has_value());
}

}  // namespace
}  // namespace render::scene

namespace render::scene {
namespace {

TEST(WidePolyline, FillsTheBandBetweenItsWidths) {
  struct Case {
    const char* name;
    std::vector<geom::PolyVertex> vertices;
    double const_width;
    double min_area, max_area;  // joints add a little at inner vertices
  };
  const std::vector<Case> cases = {
      {"constant", {{{0, 0}, 0, 0, 0}, {{10, 0}, 0, 0, 0}}, 2.0, 20.0, 20.0},
      {"tapered", {{{0, 0}, 0, 4, 0}, {{10, 0}, 0, 0, 0}}, 0.0, 20.0, 20.0},
      {"corner", {{{0, 0}, 0, 0, 0}, {{10, 0}, 0, 0, 0}, {{10, 10}, 0, 0, 0}}, 1.0, 20.0, 20.0 + M_PI / 4},
  };
  for (const Case& c : cases) {
    doc::Drawing d = doc::Drawing::new_();
    doc::LwPolyline pl;
    pl.vertices = c.vertices;
    pl.const_width = c.const_width;
    d.add_entity(std::nullopt, {}, pl);
    const auto s = build(d, std::nullopt, {}, false);
    ASSERT_TRUE(s.has_value());
    ASSERT_EQ(s->prims.size(), 1u) << c.name;
    ASSERT_EQ(s->prims[0].kind, PrimKind::Fill) << c.name;
    const double a = triangles_area(s->fill_points);
    EXPECT_GE(a, c.min_area - 1e-9) << c.name;
    EXPECT_LE(a, c.max_area + 1e-9) << c.name;
  }
}

}  // namespace
}  // namespace render::scene

namespace render::scene {
namespace {

TEST(Fill, SpansBetweenTheSameEdgesMakeOneTrapezoid) {
  // The diamond's vertices cut the rectangle's slabs, yet the rectangle stays two triangles.
  const std::vector<std::vector<geom::Vec2>> rings = {{{0, 0}, {1, 0}, {1, 3}, {0, 3}},
                                                      {{5, 1}, {5.5, 1.5}, {5, 2}, {4.5, 1.5}}};
  std::vector<geom::Vec2> out;
  triangulate(rings, out);
  ASSERT_EQ(out.size(), 18u);
  double area = 0.0;
  for (std::size_t i = 0; i < out.size(); i += 3)
    area += std::abs((out[i + 1].x - out[i].x) * (out[i + 2].y - out[i].y) -
                     (out[i + 2].x - out[i].x) * (out[i + 1].y - out[i].y)) / 2.0;
  EXPECT_NEAR(area, 3.0 + 0.5, 1e-12);
}

TEST(Fill, TrianglesAreStoredCounterClockwiseEvenUnderAMirror) {
  SceneBuilder b;
  EmitContext ctx;
  const geom::Vec2 tri[6] = {{0, 0}, {0, 1}, {1, 0}, {0, 0}, {1, 0}, {0, 1}};
  b.push_fill(1, {}, tri, geom::Affine2{-1, 0, 0, 1, 0, 0});
  ASSERT_EQ(b.scene.fill_points.size(), 6u);
  for (std::size_t i = 0; i < 6; i += 3) {
    const auto& t = b.scene.fill_points;
    EXPECT_GT((t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) - (t[i + 2].x - t[i].x) * (t[i + 1].y - t[i].y), 0.0);
  }
}

}  // namespace
}  // namespace render::scene

namespace render::scene {
namespace {

TEST(ClipPolygon, CleansItsPointsAndRefusesEmptyOutlines) {
  struct Case {
    const char* name;
    std::vector<geom::Vec2> points;
    std::size_t kept;  // 0: none
  };
  const std::vector<Case> cases = {
      {"square with repeats and closing point", {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 4},
      {"non-finite dropped", {{0, 0}, {NAN, 1}, {1, 0}, {1, 1}}, 3},
      {"two points", {{0, 0}, {1, 1}}, 0},
      {"collinear", {{0, 0}, {1, 1}, {2, 2}}, 0},
      {"flat in y", {{0, 0}, {1, 0}, {2, 0}}, 0},
  };
  for (const Case& c : cases) {
    const auto p = ClipPolygon::make(c.points);
    EXPECT_EQ(p ? p->points.size() : 0u, c.kept) << c.name;
  }
  std::vector<geom::Vec2> many;
  for (int i = 0; i < 10000; ++i) many.push_back({std::cos(i * 2 * M_PI / 10000), std::sin(i * 2 * M_PI / 10000)});
  EXPECT_EQ(ClipPolygon::make(many)->points.size(), 4096u);
}

TEST(ClipPolygon, ClipsStrokesAndFillsToAConcaveOutline) {
  // An L: the square (0,0)-(10,10) less its upper-right quarter.
  const auto l = ClipPolygon::make({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}});
  ASSERT_TRUE(l.has_value());
  EXPECT_TRUE(l->contains({2, 8}));
  EXPECT_FALSE(l->contains({8, 8}));
  Scene part;
  part.points = {{-1, 8}, {11, 8}};  // crosses the upper arm only
  ScenePrim stroke;
  stroke.count = 2;
  part.prims.push_back(stroke);
  part.fill_points = {{0, 0}, {10, 0}, {10, 10}, {0, 0}, {10, 10}, {0, 10}};
  ScenePrim fill;
  fill.kind = PrimKind::Fill;
  fill.count = 6;
  part.prims.push_back(fill);
  Scene out;
  append_clipped(out, part, *l);
  ASSERT_EQ(out.prims.size(), 2u);
  EXPECT_NEAR(out.points[out.prims[0].first].x, 0.0, 1e-12);
  EXPECT_NEAR(out.points[out.prims[0].first + 1].x, 5.0, 1e-12);
  EXPECT_NEAR(triangles_area(out.fill_points), 75.0, 1e-9);
}

TEST(ClipPolygon, ViewportClippedByACircleShowsOnlyWhatIsInside) {
  doc::Drawing d = testing::small_drawing();
  const doc::Handle circle = *d.add_entity("Sheet", {}, doc::Circle{{45, 32.5, 0}, 5.0});
  const doc::Handle vp = d.layouts.back().entities.begin()->get()->handle;
  d.modify_entity(vp, [&](doc::Entity& e) { std::get<doc::Viewport>(e.kind).clip = circle; });
  const auto s = build(d, "Sheet", {}, false);
  ASSERT_TRUE(s.has_value());
  for (const ScenePrim& p : s->prims) {
    if (p.owner == circle.value) continue;  // the clip outline itself
    for (std::uint32_t i = 0; i < p.count; ++i) {
      const geom::Vec2 q = p.kind == PrimKind::Fill ? s->fill_points[p.first + i] : s->points[p.first + i];
      EXPECT_LE(std::hypot(q.x - 45, q.y - 32.5), 5.0 + 1e-6) << int(p.kind) << " " << p.count << " " << q.x << "," << q.y;
    }
  }
  EXPECT_FALSE(ClipPolygon::from_entity(d, vp.value, vp.value).has_value());  // a viewport never clips itself
  EXPECT_FALSE(ClipPolygon::from_entity(d, vp.value, 0xFFFFFF).has_value());
}

}  // namespace
}  // namespace render::scene

namespace render::scene {
namespace {

TEST(SceneTolerance, FramesOneBoxPerCellAndRow) {
  doc::Drawing d = doc::Drawing::new_();
  doc::Tolerance t;
  t.insert = {0, 0, 0};
  t.text = "{\\Fgdt;j}%%v0.05%%vA^J{\\Fgdt;f}%%v0.1%%v";
  d.add_entity(std::nullopt, testing::on_layer("0"), t);
  const auto s = build(d, std::nullopt, {}, false);
  ASSERT_TRUE(s);
  std::size_t frames = 0;
  for (const ScenePrim& p : s->prims) frames += p.kind == PrimKind::Stroke && p.count == 5 &&
                                                s->points[p.first] == s->points[p.first + 4];
  EXPECT_GE(frames, 5u);  // three cells in the first row, two in the second
  const double h = doc::DimStyle::standard().text_height;
  EXPECT_NEAR(s->bounds.max.y, h, 1e-9);  // the first row's middle on the insertion point
  EXPECT_NEAR(s->bounds.min.y, -3 * h, 1e-9);
  EXPECT_NEAR(s->bounds.min.x, 0.0, 1e-9);
}

}  // namespace
}  // namespace render::scene

namespace render::scene {
namespace {

// The colour (red minus blue) of the band fill lying furthest left.
int leftmost_band_tint(const Scene& s) {
  double best = INFINITY;
  int tint = 0;
  for (std::size_t k = 1; k < s.prims.size(); ++k) {  // the first fill is the base in the middle colour
    const ScenePrim& p = s.prims[k];
    double x = 0;
    for (std::uint32_t i = 0; i < p.count; ++i) x += s.fill_points[p.first + i].x;
    x /= p.count;
    if (x < best) best = x, tint = int{p.rgb[0]} - int{p.rgb[2]};
  }
  return tint;
}

TEST(SceneHatch, GradientsBlendTheirColoursInBands) {
  for (const char* name : {"LINEAR", "invlinear", "SPHERICAL", "CYLINDER"}) {
    doc::Drawing d = doc::Drawing::new_();
    doc::Hatch h;
    h.solid = true;
    h.loops = {testing::square_loop(0, 0, 10)};
    h.gradient = doc::Gradient{name, doc::Color::from_index(1), doc::Color::from_index(5), 0.0, true};
    d.add_entity(std::nullopt, testing::on_layer("0"), h);
    const auto s = build(d, std::nullopt, {}, false);
    ASSERT_TRUE(s);
    ASSERT_GT(s->prims.size(), 10u) << name;
    const ScenePrim& base = s->prims[0];
    EXPECT_EQ(base.rgb[0], 128) << name;  // halfway between red and blue
    EXPECT_EQ(base.rgb[2], 128) << name;
    const int tint = leftmost_band_tint(*s);
    if (std::string_view(name) == "invlinear") EXPECT_LT(tint, -200) << name;
    else if (std::string_view(name) == "LINEAR") EXPECT_GT(tint, 200) << name;
    else EXPECT_GT(tint, 0) << name;  // the edges of a sphere and of a cylinder lean to the first colour
  }
}

}  // namespace
}  // namespace render::scene

namespace render::scene {
namespace {

// The area the fills of a scene cover, triangle by triangle.
double filled_area(const Scene& s) {
  double area = 0;
  for (std::size_t i = 0; i + 2 < s.fill_points.size(); i += 3) {
    const geom::Vec2 a = s.fill_points[i], b = s.fill_points[i + 1], c = s.fill_points[i + 2];
    area += std::fabs((b - a).cross(c - a)) / 2;
  }
  return area;
}

TEST(SceneHatch, IslandStylesAndRepeatedLoops) {
  struct Case {
    std::uint8_t style;
    double area;
  };
  // Squares of side 30, 20 and 10 nested in one another.
  for (const Case c : {Case{0, 900 - 400 + 100}, Case{1, 900 - 400}, Case{2, 900}}) {
    doc::Drawing d = doc::Drawing::new_();
    doc::Hatch h;
    h.solid = true;
    h.style = c.style;
    h.loops = {testing::square_loop(0, 0, 30), testing::square_loop(5, 5, 20), testing::square_loop(10, 10, 10)};
    d.add_entity(std::nullopt, testing::on_layer("0"), h);
    const auto s = build(d, std::nullopt, {}, false);
    ASSERT_TRUE(s);
    EXPECT_NEAR(filled_area(*s), c.area, 1e-6) << int{c.style};
  }
  // The same square listed twice, the second time clockwise from another corner, still fills.
  doc::Drawing d = doc::Drawing::new_();
  doc::Hatch h;
  h.solid = true;
  doc::HatchLoop again = testing::square_loop(0, 0, 10);
  std::reverse(again.vertices.begin(), again.vertices.end());
  std::rotate(again.vertices.begin(), again.vertices.begin() + 1, again.vertices.end());
  h.loops = {testing::square_loop(0, 0, 10), again};
  d.add_entity(std::nullopt, testing::on_layer("0"), h);
  const auto s = build(d, std::nullopt, {}, false);
  ASSERT_TRUE(s);
  EXPECT_NEAR(filled_area(*s), 100.0, 1e-6);
}

}  // namespace
}  // namespace render::scene

namespace render::scene {
namespace {

TEST(SceneLeaders, ArrowheadsAtTheFirstVertex) {
  doc::Drawing d = doc::Drawing::new_();
  doc::Leader l;
  l.vertices = {{0, 0, 0}, {10, 0, 0}, {12, 2, 0}};
  l.style = "Standard";
  d.add_entity(std::nullopt, testing::on_layer("0"), l);
  doc::MLeader ml;
  ml.leaders = {{{20, 0, 0}, {30, 5, 0}}, {{20, 10, 0}, {30, 5, 0}}};
  ml.arrow_size = 2.0;
  ml.landing = {30, 5, 0};
  ml.dogleg = 3.0;
  d.add_entity(std::nullopt, testing::on_layer("0"), ml);
  const auto s = build(d, std::nullopt, {}, false);
  ASSERT_TRUE(s);
  EXPECT_EQ(testing::count_kind(*s, PrimKind::Fill), 3u);
  // The leader's arrowhead lies behind its tip, along the first segment.
  const ScenePrim* first_fill = nullptr;
  for (const ScenePrim& p : s->prims)
    if (p.kind == PrimKind::Fill && !first_fill) first_fill = &p;
  ASSERT_TRUE(first_fill);
  EXPECT_EQ(s->fill_points[first_fill->first], (geom::Vec2{0, 0}));
  EXPECT_NEAR(s->fill_points[first_fill->first + 1].x, 0.18, 1e-12);
  EXPECT_NEAR(s->bounds.max.x, 30.0, 1e-9);  // no content: no landing line
}

}  // namespace
}  // namespace render::scene
