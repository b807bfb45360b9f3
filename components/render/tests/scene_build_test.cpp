#include <gtest/gtest.h>

#include <atomic>

#include "doc/entity/mline.hpp"
#include "render/scene.hpp"
#include "scene_fixture.hpp"

namespace render::scene {
namespace {

using testing::count_kind;
using testing::on_layer;
using testing::small_drawing;

Scene build_ok(const doc::Drawing& d, std::optional<std::string_view> layout = std::nullopt, SceneSettings s = {}) {
  auto r = build(d, layout, s, false);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
  return r ? std::move(*r) : Scene{};
}

TEST(SceneBuild, ModelSpaceHasEveryKindInDrawingOrderWithinTheExtents) {
  const doc::Drawing d = small_drawing();
  const Scene s = build_ok(d);
  ASSERT_EQ(s.prims.size(), 5u);
  EXPECT_EQ(count_kind(s, PrimKind::Stroke), 4u);
  EXPECT_EQ(s.prims[4].kind, PrimKind::Fill);
  // The bulge's half circle bulges right of x = 100 by 5.
  EXPECT_NEAR(s.bounds.min.x, 0.0, 1e-9);
  EXPECT_NEAR(s.bounds.min.y, 0.0, 1e-9);
  EXPECT_NEAR(s.bounds.max.x, 105.0, 0.05);
  EXPECT_NEAR(s.bounds.max.y, 50.0, 1e-9);
  // Drawing order follows the store, each primitive owned by its entity.
  std::uint64_t last = 0;
  for (const ScenePrim& p : s.prims) {
    EXPECT_GT(p.owner, last);
    last = p.owner;
  }
  // Colour 1 is red; colour 7 (layer 0) is the medium's foreground colour.
  EXPECT_EQ(s.prims[0].rgb[0], 255);
  EXPECT_EQ(s.prims[0].rgb[1], 0);
  EXPECT_EQ(s.prims[1].foreground, 1);
  EXPECT_EQ(s.prims[4].rgb[1], 255);
}

TEST(SceneBuild, CurvesStayWithinTheChordTolerance) {
  doc::Drawing d = doc::Drawing::new_();
  d.add_entity(std::nullopt, {}, doc::Circle{{5, 5, 0}, 100.0});
  SceneSettings st;
  st.chord_tolerance = 0.01;
  const Scene s = build_ok(d, std::nullopt, st);
  ASSERT_EQ(s.prims.size(), 1u);
  const ScenePrim& p = s.prims[0];
  for (std::uint32_t i = 0; i + 1 < p.count; ++i) {
    const geom::Vec2 a = s.points[p.first + i], b = s.points[p.first + i + 1];
    EXPECT_NEAR(std::hypot(a.x - 5, a.y - 5), 100.0, 1e-9);
    const geom::Vec2 m{(a.x + b.x) / 2 - 5, (a.y + b.y) / 2 - 5};
    EXPECT_LE(100.0 - std::hypot(m.x, m.y), 0.01 + 1e-12);
  }
  const geom::Vec2 first = s.points[p.first], last = s.points[p.first + p.count - 1];
  EXPECT_NEAR(first.x, last.x, 1e-9);
  EXPECT_NEAR(first.y, last.y, 1e-9);
}

TEST(SceneBuild, SkipsHiddenInvisibleAndFrozenEntities) {
  doc::Drawing d = doc::Drawing::new_();
  doc::Layer frozen = doc::Layer::new_("F");
  frozen.frozen = true;
  doc::Layer off = doc::Layer::new_("O");
  off.on = false;
  d.layers.push_back(frozen);
  d.layers.push_back(off);
  d.add_entity(std::nullopt, on_layer("F"), doc::Line{{0, 0, 0}, {1, 0, 0}});
  d.add_entity(std::nullopt, on_layer("O"), doc::Line{{0, 0, 0}, {1, 0, 0}});
  doc::Common invisible;
  invisible.visible = false;
  d.add_entity(std::nullopt, invisible, doc::Line{{0, 0, 0}, {1, 0, 0}});
  const doc::Handle hidden = *d.add_entity(std::nullopt, {}, doc::Line{{0, 0, 0}, {1, 0, 0}});
  d.hidden.insert(hidden);
  d.add_entity(std::nullopt, {}, doc::Line{{0, 0, 0}, {2, 0, 0}});
  const Scene s = build_ok(d);
  ASSERT_EQ(s.prims.size(), 1u);
  EXPECT_NEAR(s.bounds.max.x, 2.0, 1e-12);
}

TEST(SceneBuild, BlockReferencesTransformAndTakeTheirLayerAndColour) {
  doc::Drawing d = doc::Drawing::new_();
  doc::Layer blue = doc::Layer::new_("Blue");
  blue.color = doc::Color::from_index(5);
  d.layers.push_back(blue);
  auto block = std::make_shared<doc::Block>(doc::Block::new_("B"));
  block->base = {1, 0, 0};
  doc::Entity inner;
  inner.handle = doc::Handle{0x900};
  inner.kind = doc::Line{{1, 0, 0}, {2, 0, 0}};  // layer "0", colour ByLayer
  block->entities.insert(inner);
  d.blocks["B"] = block;
  doc::Insert ins;
  ins.block = "B";
  ins.insert = {10, 10, 0};
  ins.scale = {2, 2, 1};
  ins.rotation = M_PI / 2;
  d.add_entity(std::nullopt, on_layer("Blue"), ins);
  const Scene s = build_ok(d);
  ASSERT_EQ(s.prims.size(), 1u);
  EXPECT_EQ(s.nested_count, 1u);
  const geom::Vec2 a = s.points[s.prims[0].first], b = s.points[s.prims[0].first + 1];
  EXPECT_NEAR(a.x, 10, 1e-9);
  EXPECT_NEAR(a.y, 10, 1e-9);
  EXPECT_NEAR(b.x, 10, 1e-9);
  EXPECT_NEAR(b.y, 12, 1e-9);
  const doc::Rgb five = doc::index_palette()[5];
  EXPECT_EQ(s.prims[0].rgb[2], five.b);
}

TEST(SceneBuild, SelfReferencingBlocksStopAtTheDepthLimit) {
  doc::Drawing d = doc::Drawing::new_();
  auto block = std::make_shared<doc::Block>(doc::Block::new_("Loop"));
  doc::Entity line;
  line.handle = doc::Handle{0x901};
  line.kind = doc::Line{{0, 0, 0}, {1, 0, 0}};
  block->entities.insert(line);
  doc::Entity self;
  self.handle = doc::Handle{0x902};
  doc::Insert again;
  again.block = "Loop";
  self.kind = again;
  block->entities.insert(self);
  d.blocks["Loop"] = block;
  d.add_entity(std::nullopt, {}, again);
  const Scene s = build_ok(d);
  EXPECT_EQ(s.prims.size(), 15u);
}

TEST(SceneBuild, UnknownLayoutIsAnError) {
  const doc::Drawing d = small_drawing();
  const auto r = build(d, "Nowhere", {}, false);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "no such layout Nowhere");
  EXPECT_TRUE(build(d, "sheet", {}, false).has_value());  // letter case is ignored after the exact name
}

TEST(SceneBuild, ViewportShowsModelSpaceClippedToItsRectangle) {
  const doc::Drawing d = small_drawing();
  const Scene s = build_ok(d, "Sheet");
  ASSERT_TRUE(s.paper.has_value());
  EXPECT_DOUBLE_EQ(s.paper->width, 297.0);
  EXPECT_DOUBLE_EQ(s.paper->height, 210.0);
  EXPECT_DOUBLE_EQ(s.paper->mm_per_unit, 1.0);
  ASSERT_GE(s.prims.size(), 6u);
  // Everything lies inside the viewport rectangle (20, 20)-(70, 45).
  for (const geom::Vec2& p : s.points) {
    EXPECT_GE(p.x, 20 - 1e-9);
    EXPECT_LE(p.x, 70 + 1e-9);
    EXPECT_GE(p.y, 20 - 1e-9);
    EXPECT_LE(p.y, 45 + 1e-9);
  }
  // The model line (0,0)-(100,50) maps to (20,20)-(70,45); the last primitive is the frame.
  const ScenePrim& line = s.prims[0];
  EXPECT_EQ(line.owner, 0u);
  EXPECT_NEAR(s.points[line.first].x, 20, 1e-9);
  EXPECT_NEAR(s.points[line.first + 1].y, 45, 1e-9);
  EXPECT_EQ(s.prims.back().count, 5u);
  EXPECT_EQ(count_kind(s, PrimKind::Fill), 1u);
}

TEST(SceneBuild, ViewportFreezesItsOwnLayers) {
  doc::Drawing d = small_drawing();
  d.modify_entity(d.layouts.back().entities.begin()->get()->handle, [](doc::Entity& e) {
    std::get<doc::Viewport>(e.kind).frozen_layers = {"0"};
  });
  const Scene s = build_ok(d, "Sheet");
  ASSERT_EQ(s.prims.size(), 1u);  // only the frame
}

TEST(SceneBuild, BudgetTruncatesAndCancelStops) {
  doc::Drawing d = doc::Drawing::new_();
  for (int i = 0; i < 100; ++i) d.add_entity(std::nullopt, {}, doc::Line{{0, 0, 0}, {1.0 * i, 1, 0}});
  SceneSettings st;
  st.budget_limit = 21;
  const Scene s = build_ok(d, std::nullopt, st);
  EXPECT_TRUE(s.truncated);
  EXPECT_EQ(s.prims.size(), 10u);

  SceneSettings cancelled;
  auto flag = std::make_shared<std::atomic<bool>>(true);
  cancelled.cancel = flag;
  EXPECT_TRUE(build_ok(d, std::nullopt, cancelled).prims.empty());
}

TEST(SceneBuild, OutputModeRecordsLayerIndices) {
  const doc::Drawing d = small_drawing();
  const auto s = build(d, std::nullopt, {}, true);
  ASSERT_TRUE(s.has_value());
  ASSERT_EQ(s->prim_layers.size(), s->prims.size());
  EXPECT_EQ(s->prim_layers[0], 0u);  // layer "0" leads the table
}

}  // namespace
}  // namespace render::scene

namespace render::scene {
namespace {

TEST(SceneLinetypes, DashesFollowThePatternAcrossVerticesAndScales) {
  struct Case {
    const char* name;
    std::string entity_linetype;
    double ltscale;
    std::vector<std::pair<double, double>> dashes;  // x ranges along y = 0, then up x = 10
    std::size_t dots;
  };
  const std::vector<Case> cases = {
      {"by layer", "ByLayer", 1.0, {{0, 2}, {3, 5}, {6, 8}, {9, 11}}, 0},
      {"scaled", "Dashed", 2.0, {{0, 4}, {6, 10}}, 0},
      {"with dots", "DashDot", 1.0, {{0, 2}, {4, 6}, {8, 10}}, 3},
      {"continuous", "Continuous", 1.0, {{0, 11}}, 0},
  };
  for (const Case& c : cases) {
    doc::Drawing d = doc::Drawing::new_();
    d.linetypes.push_back(doc::Linetype::new_("Dashed", "", {2.0, -1.0}));
    d.linetypes.push_back(doc::Linetype::new_("DashDot", "", {2.0, -1.0, 0.0, -1.0}));
    doc::Layer l = doc::Layer::new_("L");
    l.linetype = "Dashed";
    d.layers.push_back(l);
    doc::Common props = on_layer("L");
    props.linetype = c.entity_linetype;
    props.ltscale = c.ltscale;
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}, 0, 0, 0}, {{10, 0}, 0, 0, 0}, {{10, 1}, 0, 0, 0}};
    d.add_entity(std::nullopt, props, pl);
    const Scene s = build_ok(d);
    std::vector<std::pair<double, double>> got;
    std::size_t dots = 0;
    for (const ScenePrim& p : s.prims) {
      if (p.kind == PrimKind::Dot) {
        ++dots;
        continue;
      }
      // Measure along the path: x on the first leg, 10 + y on the second.
      auto along = [](geom::Vec2 q) { return q.x < 10 - 1e-9 ? q.x : 10 + q.y; };
      got.emplace_back(along(s.points[p.first]), along(s.points[p.first + p.count - 1]));
    }
    ASSERT_EQ(got.size(), c.dashes.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.dashes[i].first, 1e-9) << c.name << " dash " << i;
      EXPECT_NEAR(got[i].second, c.dashes[i].second, 1e-9) << c.name << " dash " << i;
    }
    EXPECT_EQ(dots, c.dots) << c.name;
  }
}

}  // namespace
}  // namespace render::scene

namespace render::scene {
namespace {

TEST(SceneBuild, HelixAndMultilineAreDrawnInPlan) {
  doc::Drawing d = doc::Drawing::new_();
  doc::Helix h;
  h.center = {10, 10, 0};
  h.base_radius = h.top_radius = 5.0;
  d.add_entity(std::nullopt, {}, h);
  const Scene helix = build_ok(d);
  ASSERT_EQ(helix.prims.size(), 1u);
  EXPECT_NEAR(helix.bounds.max.x, 15.0, 0.1);
  EXPECT_NEAR(helix.bounds.min.y, 5.0, 0.1);

  doc::Drawing m = doc::Drawing::new_();
  const doc::MLineStyle& style = m.mline_styles.front();
  m.add_entity(std::nullopt, {}, doc::mline::new_(style, {{0, 0}, {10, 0}}, false, doc::MLineJustification::Zero, 1.0));
  const Scene lines = build_ok(m);
  EXPECT_GE(lines.prims.size(), 2u);  // the style's two element lines at least
  EXPECT_NEAR(lines.bounds.max.x, 10.0, 1e-9);
}

}  // namespace
}  // namespace render::scene

namespace render::scene {
namespace {

TEST(ScenePoints, MarkersFollowPdmodeAndPdsize) {
  struct Case {
    std::int64_t pdmode;
    double pdsize;
    std::size_t dots, strokes;
    double half;  // expected half size, 0 when only a dot
  };
  const std::vector<Case> cases = {
      {0, 0.0, 1, 0, 0}, {1, 0.0, 0, 0, 0}, {33, 3.0, 0, 1, 1.5}, {98, 3.0, 0, 4, 1.5},
      {35, 3.0, 0, 3, 1.5}, {2, -10.0, 0, 2, 10.0}, {2, 0.0, 0, 2, 5.0},
  };
  for (const Case& c : cases) {
    doc::Drawing d = doc::Drawing::new_();
    d.header.set("PDMODE", doc::HeaderValue{c.pdmode});
    d.header.set("PDSIZE", doc::HeaderValue{c.pdsize});
    d.add_entity(std::nullopt, {}, doc::Point{{50, 50, 0}, 0.0});
    SceneSettings st;
    st.point_ref_height = 200.0;
    const Scene s = build_ok(d, std::nullopt, st);
    EXPECT_EQ(count_kind(s, PrimKind::Dot), c.dots) << c.pdmode;
    EXPECT_EQ(count_kind(s, PrimKind::Stroke), c.strokes) << c.pdmode;
    if (c.half > 0) {
      EXPECT_NEAR(s.bounds.max.y - 50.0, c.half, 1e-9) << c.pdmode << " " << c.pdsize;
    }
  }
}

}  // namespace
}  // namespace render::scene

namespace render::scene {
namespace {

TEST(SceneWindow, OnlyWhatLiesInTheViewWindowIsBuilt) {
  doc::Drawing d = doc::Drawing::new_();
  d.add_entity(std::nullopt, testing::on_layer("0"), doc::Line{{0, 0, 0}, {10, 0, 0}});
  d.add_entity(std::nullopt, testing::on_layer("0"), doc::Line{{1000, 1000, 0}, {1010, 1000, 0}});
  d.add_entity(std::nullopt, testing::on_layer("0"), doc::Line{{-50, 5, 0}, {50, 5, 0}});  // crosses the window
  SceneSettings s;
  s.view_window = std::array<double, 4>{-1, -1, 11, 11};
  const Scene scene = build_ok(d, std::nullopt, s);
  EXPECT_EQ(scene.prims.size(), 2u);
  EXPECT_LT(scene.bounds.max.y, 100.0);
  s.view_window.reset();
  EXPECT_EQ(build_ok(d, std::nullopt, s).prims.size(), 3u);
}

TEST(SceneWindow, PatternsTooDenseForTheWholeHatchDrawInAWindow) {
  doc::Drawing d = doc::Drawing::new_();
  doc::Hatch h;
  h.loops = {testing::square_loop(0, 0, 1000)};
  h.pattern_lines = {doc::PatternLine{0.0, {0, 0}, {0, 0.02}, {}}};  // 50,000 lines over the whole hatch
  d.add_entity(std::nullopt, testing::on_layer("0"), h);
  SceneSettings s;
  EXPECT_EQ(build_ok(d, std::nullopt, s).prims.size(), 0u);
  s.view_window = std::array<double, 4>{0, 0, 10, 10};
  const Scene windowed = build_ok(d, std::nullopt, s);
  EXPECT_NEAR(static_cast<double>(windowed.prims.size()), 500.0, 2.0);
}

TEST(SceneClip, ClippedReferencesShowOnlyTheirInside) {
  doc::Drawing d = doc::Drawing::new_();
  auto block = std::make_shared<doc::Block>(doc::Block::new_("Bar"));
  doc::Entity inner;
  inner.handle = doc::Handle{0x910};
  inner.kind = doc::Line{{0, 0, 0}, {10, 0, 0}};
  block->entities.insert(inner);
  d.blocks["Bar"] = block;
  doc::Insert ins;
  ins.block = "Bar";
  ins.insert = {100, 0, 0};
  ins.clip = doc::ClipBoundary{{{2, -1}, {5, 1}}, true, false};  // two corners: a rectangle in block units
  d.add_entity(std::nullopt, testing::on_layer("0"), ins);
  Scene s = build_ok(d);
  EXPECT_NEAR(s.bounds.min.x, 102.0, 1e-9);
  EXPECT_NEAR(s.bounds.max.x, 105.0, 1e-9);

  ins.clip->enabled = false;
  doc::Drawing off = doc::Drawing::new_();
  off.blocks["Bar"] = block;
  off.add_entity(std::nullopt, testing::on_layer("0"), ins);
  s = build_ok(off);
  EXPECT_NEAR(s.bounds.max.x, 110.0, 1e-9);
}

}  // namespace
}  // namespace render::scene
