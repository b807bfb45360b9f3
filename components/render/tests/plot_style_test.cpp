#include <gtest/gtest.h>

#include "render/plot_style.hpp"
#include "scene_fixture.hpp"

namespace render::plot_style {
namespace {

using scene::PrimColor;

doc::PlotStyleTable table(doc::PlotStyleKind kind, std::vector<doc::PlotStyle> styles) {
  doc::PlotStyleTable t;
  t.kind = kind;
  t.styles = std::move(styles);
  return t;
}

doc::PlotStyle style(std::string name) { return doc::PlotStyle::new_(std::move(name)); }

TEST(PlotStyleApply, ColourWidthGreyAndScreening) {
  doc::PlotStyle red = style("Red");
  red.color = doc::Rgb{200, 10, 10};
  red.lineweight = 500;  // limited to 2.11 mm
  doc::PlotStyle grey = style("Grey");
  grey.grayscale = true;
  doc::PlotStyle screened = style("Half");
  screened.screening = 50;
  doc::PlotStyle plain = style("Plain");
  const PlotStyleContext ctx{table(doc::PlotStyleKind::ColorDependent, {red, grey, screened, plain}), {}};
  struct Case {
    const char* name;
    PrimColor in;
    float width;
    bool lineweights;
    PrimColor want;
    float want_width;
  };
  const std::vector<Case> cases = {
      {"style colour and width", {0, 1, 2, 3, 1}, 0.25f, true, {0, 200, 10, 10, 1}, 2.11f},
      {"width kept without lineweights", {0, 1, 2, 3, 1}, 0.25f, false, {0, 200, 10, 10, 1}, 0.25f},
      {"grey", {0, 255, 0, 0, 2}, 0.0f, true, {0, 54, 54, 54, 2}, 0.0f},
      {"screened", {0, 0, 0, 0, 3}, 0.0f, true, {0, 128, 128, 128, 3}, 0.0f},
      {"plain style leaves the foreground", {1, 255, 255, 255, 4}, 0.3f, true, {1, 255, 255, 255, 4}, 0.3f},
      {"no style for index 200", {0, 9, 9, 9, 200}, 0.3f, true, {0, 9, 9, 9, 200}, 0.3f},
      {"true colour takes the nearest index (red, 1)", {0, 250, 0, 0, 0}, 0.0f, true, {0, 200, 10, 10, 0}, 2.11f},
  };
  for (const Case& c : cases) {
    const Applied a = apply(ctx, c.in, {}, c.width, c.lineweights);
    EXPECT_EQ(a.color.foreground, c.want.foreground) << c.name;
    EXPECT_EQ(a.color.red, c.want.red) << c.name;
    EXPECT_EQ(a.color.green, c.want.green) << c.name;
    EXPECT_EQ(a.color.blue, c.want.blue) << c.name;
    EXPECT_FLOAT_EQ(a.width, c.want_width) << c.name;
  }
}

TEST(PlotStyleNamed, EntityLayerBlockAndNormalFallback) {
  doc::Drawing d = doc::Drawing::new_();
  doc::Layer l = doc::Layer::new_("L");
  l.plot_style = "Thick";
  d.layers.push_back(l);
  const PlotStyleContext ctx{table(doc::PlotStyleKind::Named, {style("Normal"), style("Thick"), style("Thin")}), {}};
  auto index = [&](std::string layer, std::string name, NamedStyle block = {}, std::string_view parent = {}) {
    doc::Common c;
    c.layer = std::move(layer);
    c.plot_style = std::move(name);
    return named_style_index(ctx, d, block, parent, c);
  };
  EXPECT_EQ(index("0", " thin ").index, 2u);
  EXPECT_EQ(index("L", "ByLayer").index, 1u);
  EXPECT_EQ(index("0", "ByLayer", {}, "L").index, 1u);  // layer 0 in a block takes the reference's layer
  EXPECT_EQ(index("0", "ByBlock", {true, 2}).index, 2u);
  EXPECT_EQ(index("0", "ByBlock").index, 0u);
  EXPECT_EQ(index("0", "Missing").index, 0u);
  const PlotStyleContext colour{table(doc::PlotStyleKind::ColorDependent, {style("x")}), {}};
  EXPECT_FALSE(named_style_index(colour, d, {}, {}, doc::Common{}).found);
}

TEST(PlotStyleBuild, LayoutPlotsInItsPageSetupTable) {
  doc::Drawing d = scene::testing::small_drawing();
  d.layouts.back().page_setup.plot_style_table = "monochrome.ctb";
  const auto plotted = scene::build(d, "Sheet", {}, true);
  ASSERT_TRUE(plotted.has_value());
  for (const scene::ScenePrim& p : plotted->prims) {
    EXPECT_EQ(p.foreground, 0);
    EXPECT_EQ(p.rgb[0] + p.rgb[1] + p.rgb[2], 0);
  }
  // The screen keeps the object colours.
  const auto shown = scene::build(d, "Sheet", {}, false);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->prims[0].rgb[0], 255);
  scene::SceneSettings named;
  named.plot_style_table = "nope.ctb";
  EXPECT_EQ(scene::build(d, std::nullopt, named, true).error(), "no such plot-style table nope.ctb");
}

}  // namespace
}  // namespace render::plot_style

namespace render::plot_style {
namespace {

TEST(PlotStyleLinetypes, StylesMayDrawSolidOrInTheirOwnLinetype) {
  doc::Drawing d = doc::Drawing::new_();
  doc::Linetype own;
  own.name = "Fence";
  d.linetypes.push_back(own);
  doc::PlotStyle solid = style("Solid");
  solid.linetype = "CONTINUOUS";
  doc::PlotStyle fence = style("Fence");
  fence.linetype = "fence";
  doc::PlotStyle dashed = style("Dashed");
  dashed.linetype = "DASHED";  // from the built-in catalogue
  doc::PlotStyle unknown = style("Unknown");
  unknown.linetype = "NoSuchLinetype";
  const PlotStyleContext ctx =
      context_new(d, table(doc::PlotStyleKind::Named, {style("Normal"), solid, fence, dashed, unknown}));
  EXPECT_EQ(linetype(ctx, {}, {true, 0}), nullptr);  // no linetype of its own
  ASSERT_NE(linetype(ctx, {}, {true, 1}), nullptr);
  EXPECT_TRUE(linetype(ctx, {}, {true, 1})->solid);
  EXPECT_EQ(linetype(ctx, {}, {true, 2})->linetype.name, "Fence");
  const PlotStyleLinetype* cat = linetype(ctx, {}, {true, 3});
  ASSERT_NE(cat, nullptr);
  EXPECT_FALSE(cat->solid);
  EXPECT_GT(cat->linetype.pattern_length(), 0.0);
  EXPECT_EQ(linetype(ctx, {}, {true, 4}), nullptr);
  EXPECT_EQ(linetype(ctx, {}, {false, 0}), nullptr);

  d.header.set("MEASUREMENT", 1);  // metric drawings scale catalogue dashes by 25.4
  const PlotStyleContext metric = context_new(d, table(doc::PlotStyleKind::Named, {dashed}));
  EXPECT_NEAR(linetype(metric, {}, {true, 0})->linetype.pattern_length(), cat->linetype.pattern_length() * 25.4, 1e-9);
}

}  // namespace
}  // namespace render::plot_style
