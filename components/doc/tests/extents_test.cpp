#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "doc/extents.hpp"
#include "drawing_fixtures.hpp"

using namespace doc;
using geom::Extents;

namespace {
const double kNaN = std::nan("");
const double kInf = std::numeric_limits<double>::infinity();

Extents box_of(const EntityKind& k, const Drawing& d = Drawing::new_()) {
  return extents::entity_extents(d, Entity{Handle{1}, Common{}, k});
}
Extents box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y1}}; }
void expect_near_or_equal(double got, double want, double tol) {
  if (got == want) return;  // infinities
  EXPECT_NEAR(got, want, tol);
}
void expect_box(const Extents& got, const Extents& want, double tol = 1e-9) {
  expect_near_or_equal(got.min.x, want.min.x, tol);
  expect_near_or_equal(got.min.y, want.min.y, tol);
  expect_near_or_equal(got.max.x, want.max.x, tol);
  expect_near_or_equal(got.max.y, want.max.y, tol);
}
LwPolyline wide(double cw, double sw, double ew) {
  LwPolyline pl;
  pl.const_width = cw;
  pl.vertices = {{{0, 0}, 0, sw, ew}, {{10, 0}, 0, 0, 0}};
  return pl;
}
}  // namespace

TEST(Extents, CurvePrimitiveKinds) {
  struct Case {
    const char* what;
    EntityKind kind;
    Extents want;
  };
  Image im;
  im.u = {0.5, 0, 0};
  im.v = {0, 0.5, 0};
  im.size = {100, 50};
  Table tb;
  tb.insert = {10, 20, 0};
  tb.col_widths = {2, 3};
  tb.row_heights = {1, 1};
  Table negative = tb;
  negative.col_widths = {-4};
  const Case cases[] = {
      {"line with a NaN end", Line{{kNaN, 0, 0}, {5, 5, 0}}, box(5, 0, 5, 5)},
      {"line with an infinite end", Line{{-kInf, 0, 0}, {5, 5, 0}}, box(-kInf, 0, 5, 5)},
      {"negative radius", Circle{{1, 1, 0}, -2}, box(-1, -1, 3, 3)},
      {"quarter arc", Arc{{0, 0, 0}, 1, 0, std::numbers::pi / 2}, box(0, 0, 1, 1)},
      {"solid", Solid{{Vec3{0, 0, 0}, Vec3{2, 0, 0}, Vec3{0, 3, 0}, Vec3{kNaN, 3, 0}}}, box(0, 0, 2, 3)},
      {"image", im, box(0, 0, 50, 25)},
      {"table", tb, box(10, 18, 15, 20)},
      {"table with a negative width", negative, box(6, 18, 10, 20)},
      {"one-vertex open polyline", LwPolyline{{{{3, 4}, 0, 5, 5}}, false, 0, 0, false}, box(3, 4, 3, 4)},
  };
  for (const auto& c : cases) expect_box(box_of(c.kind), c.want);
}

TEST(Extents, KindsThatCoverNothing) {
  Ray r;
  XLine x;
  const EntityKind kinds[] = {EntityKind{Point{{kNaN, 0, 0}, 0}}, EntityKind{r}, EntityKind{x},
                              EntityKind{Unknown{"PROXY", {{10, "1"}, {20, "1"}, {11, "2"}, {21, "2"}}}},
                              EntityKind{Unknown{"OLE2FRAME", {{102, "{X"}, {10, "1"}, {20, "1"}, {11, "2"}, {21, "2"}}}},
                              EntityKind{Wipeout{}}};
  for (const auto& k : kinds) EXPECT_TRUE(box_of(k).is_empty()) << kind_name(k);
  expect_box(box_of(Unknown{"ole2frame", {{10, "1"}, {20, "5"}, {11, "4"}, {21, "2"}}}), box(1, 2, 4, 5));
}

TEST(Extents, WidePolylines) {
  struct Case {
    const char* what;
    LwPolyline pl;
    Extents want;
  };
  const Case cases[] = {
      {"constant width", wide(2, 0, 0), box(0, -1, 10, 1)},
      {"tapering width", wide(0, 2, 0), box(0, -1, 10, 1)},
      {"infinite constant width", wide(kInf, 2, 2), box(0, 0, 10, 0)},
      {"NaN and negative widths", wide(kNaN, kNaN, -3), box(0, 0, 10, 0)},
  };
  for (const auto& c : cases) expect_box(box_of(c.pl), c.want);

  // A half-circle arc of radius 5 (bulge 1) from (0,0) to (10,0), width 2: the outer edge reaches 6 below.
  LwPolyline arc;
  arc.const_width = 2;
  arc.vertices = {{{0, 0}, 1, 0, 0}, {{10, 0}, 0, 0, 0}};
  const Extents got = box_of(arc);
  EXPECT_NEAR(got.min.y, -6, 0.01);
  EXPECT_LE(got.min.y, -6);
  EXPECT_NEAR(got.min.x, -1, 0.01);
  EXPECT_NEAR(got.max.x, 11, 0.01);
  EXPECT_NEAR(got.max.y, 0, 0.001);  // the sampled band is widened by its tolerance only
}

TEST(Extents, BrokenTableUsesItsFragments) {
  Table t;
  t.col_widths = {10};
  t.row_heights = {5, 5, 5};
  t.breaks = TableBreak{};
  t.breaks->enabled = true;
  t.breaks->height = 10;
  t.breaks->spacing = 2;
  expect_box(box_of(t), box(0, -10, 22, 0));
}

TEST(Extents, DrawingSpaces) {
  Drawing d = fixtures::with_off_and_frozen_layers();
  EXPECT_TRUE(d.extents(std::nullopt).is_empty());
  EXPECT_EQ(d.extents(std::nullopt), Extents{});
  using fixtures::on_layer;
  d.add_entity(std::nullopt, Common{}, Ray{});
  d.add_entity(std::nullopt, Common{}, XLine{});
  EXPECT_TRUE(d.extents(std::nullopt).is_empty());

  d.add_entity(std::nullopt, Common{}, Line{{0, 0, 0}, {1, 1, 0}});
  d.add_entity(std::nullopt, on_layer("Off"), Point{{5, 5, 0}, 0});
  d.add_entity(std::nullopt, on_layer("Frozen"), Point{{50, 50, 0}, 0});
  Common invisible;
  invisible.visible = false;
  d.add_entity(std::nullopt, invisible, Point{{-50, 0, 0}, 0});
  auto hidden = *d.add_entity(std::nullopt, Common{}, Point{{0, -50, 0}, 0});
  d.hidden.insert(hidden);
  d.add_entity(std::nullopt, Common{}, Line{{kNaN, kNaN, 0}, {kNaN, kNaN, 0}});
  expect_box(d.extents(std::nullopt), box(0, 0, 5, 5));

  d.add_entity("Layout1", Common{}, Circle{{0, 0, 0}, 1});
  expect_box(d.extents("Layout1"), box(-1, -1, 1, 1));
  EXPECT_TRUE(d.extents("Layout2").is_empty());
  EXPECT_TRUE(d.extents("nowhere").is_empty());
}

TEST(Extents, HiddenAnnotativeEntityHasNoBox) {
  Drawing d = Drawing::new_();
  d.header.set("CANNOSCALE", HeaderValue("1:20"));
  d.header.set("ANNOALLVISIBLE", HeaderValue(std::int64_t{0}));
  Common anno;
  anno.anno_scales = {{"1:50", 1, 50}};
  Hatch h;
  h.loops = {{{{{0, 0}, 0, 0, 0}, {{1, 0}, 0, 0, 0}, {{1, 1}, 0, 0, 0}}, true, {}}};
  auto handle = *d.add_entity(std::nullopt, anno, h);
  EXPECT_TRUE(extents::entity_extents(d, *d.entity(handle)).is_empty());
  EXPECT_TRUE(d.extents(std::nullopt).is_empty());
  d.header.set("CANNOSCALE", HeaderValue("1:50"));
  expect_box(extents::entity_extents(d, *d.entity(handle)), box(0, 0, 1, 1));
  // Block members (depth above 0) are not subject to the annotative rule.
  extents::BlockExtentsCache cache;
  d.header.set("CANNOSCALE", HeaderValue("1:20"));
  expect_box(extents::entity_extents_in(d, *d.entity(handle), 1, false, cache), box(0, 0, 1, 1));
}

TEST(Extents, ToleranceFrames) {
  EXPECT_EQ(extents::text_width("ab\xC3\xA9", 2.0), std::make_pair(3 * 0.9 * 2.0, std::size_t{3}));
  Drawing d = Drawing::new_();
  Tolerance t;
  t.insert = {10, 20, 0};
  t.text = "{\\Fgdt;j}%%v0.5%%v%%vA";
  const Extents flat = box_of(t, d);
  ASSERT_FALSE(flat.is_empty());
  EXPECT_NEAR(flat.min.x, 10, 1e-9);
  EXPECT_GT(flat.max.x, 10);
  // Turned a quarter: the frame now extends along y from the insertion point.
  t.dir = {0, 1, 0};
  const Extents turned = box_of(t, d);
  EXPECT_NEAR(turned.max.x - turned.min.x, flat.max.y - flat.min.y, 1e-9);
  EXPECT_NEAR(turned.max.y - turned.min.y, flat.max.x - flat.min.x, 1e-9);
  t.text.clear();
  const Extents empty_text = box_of(t, d);
  EXPECT_EQ(empty_text.min, (Vec2{10, 20}));
  EXPECT_EQ(empty_text.max, (Vec2{10, 20}));
}
