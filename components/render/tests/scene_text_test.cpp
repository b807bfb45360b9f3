#include <gtest/gtest.h>

#include <algorithm>

#include "doc/drawing.hpp"
#include "fonts/font_face.hpp"
#include "fonts/text_placement.hpp"
#include "render/scene.hpp"
#include "scene_fixture.hpp"

namespace render::scene {
namespace {

using testing::count_kind;

doc::Drawing text_drawing(std::string font, std::string value) {
  doc::Drawing d = doc::Drawing::new_();
  doc::TextStyle style;
  style.name = "Sans";
  style.font = std::move(font);
  d.text_styles.push_back(style);
  doc::Text t;
  t.insert = {10, 5, 0};
  t.height = 2.5;
  t.value = std::move(value);
  t.style = "Sans";
  d.add_entity(std::nullopt, {}, t);
  return d;
}

Scene build_ok(const doc::Drawing& d, bool output, const SceneSettings& s = {}) {
  auto r = build(d, std::nullopt, s, output);
  EXPECT_TRUE(r.has_value());
  return r ? std::move(*r) : Scene{};
}

std::u32string spelled(const Scene& s) {
  std::u32string out;
  for (const TextRun& r : s.text_runs) out += static_cast<char32_t>(r.code_point);
  return out;
}

TEST(SceneText, StrokeFontTextDrawsStrokesOnly) {
  doc::Drawing d = text_drawing("Vellmore Stroke", "AB");
  d.header.set("TEXTFILL", 0);
  const Scene s = build_ok(d, true);
  EXPECT_GT(count_kind(s, PrimKind::Stroke), 0u);
  EXPECT_EQ(count_kind(s, PrimKind::Fill), 0u);
  EXPECT_TRUE(s.text_runs.empty());
  // The text lies at its insertion point, about its height tall.
  EXPECT_GE(s.bounds.min.x, 10.0 - 1e-9);
  EXPECT_NEAR(s.bounds.max.y, 7.5, 0.5);
}

TEST(SceneText, OutlineGlyphsFillUnlessTextFillOrSettingsTurnThemOff) {
  struct Case {
    const char* name;
    std::optional<doc::HeaderValue> textfill;
    bool show_fills;
    bool filled;
  };
  const Case cases[] = {
      {"missing", std::nullopt, true, true},
      {"int 0", doc::HeaderValue(0), true, false},
      {"real 0.0", doc::HeaderValue(0.0), true, false},
      {"real 0.4", doc::HeaderValue(0.4), true, true},
      {"int 1", doc::HeaderValue(1), true, true},
      {"text", doc::HeaderValue("x"), true, true},
      {"fills off", doc::HeaderValue(1), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Drawing d = text_drawing("DejaVuSans.ttf", "Hi o");
    if (c.textfill) d.header.set("TEXTFILL", *c.textfill);
    SceneSettings st;
    st.show_fills = c.show_fills;
    const Scene s = build_ok(d, false, st);
    if (c.filled) {
      EXPECT_EQ(count_kind(s, PrimKind::Fill), 3u);  // the blank has no outline
      EXPECT_EQ(count_kind(s, PrimKind::Stroke), 0u);
    } else {
      EXPECT_EQ(count_kind(s, PrimKind::Fill), 0u);
      EXPECT_GE(count_kind(s, PrimKind::Stroke), 4u);  // "H", the "i" stem and dot, two rings of "o"
    }
    EXPECT_TRUE(s.text_runs.empty());  // never on screen
  }
}

TEST(SceneText, OutputBuildsRecordOneRunPerFilledGlyph) {
  const doc::Drawing d = text_drawing("DejaVuSans.ttf", "Hi o");
  const Scene s = build_ok(d, true);
  ASSERT_EQ(s.text_runs.size(), 3u);
  EXPECT_EQ(spelled(s), U"Hio");
  for (const TextRun& r : s.text_runs) {
    ASSERT_LT(r.prim, s.prims.size());
    EXPECT_EQ(s.prims[r.prim].kind, PrimKind::Fill);
    EXPECT_EQ(r.fill_count, s.prims[r.prim].count);
    EXPECT_TRUE(r.font);
    EXPECT_LE(r.min.x, r.max.x);
    // The em square is the text height over the cap height, upright and unslanted.
    EXPECT_GT(r.y_axis.y, 2.5);
    EXPECT_NEAR(r.x_axis.x, r.y_axis.y, 1e-9);
    EXPECT_EQ(r.x_axis.y, 0.0);
    EXPECT_EQ(r.y_axis.x, 0.0);
    EXPECT_NEAR(r.origin.y, 5.0, 1e-9);
  }
  EXPECT_NEAR(s.text_runs[0].origin.x, 10.0, 1e-9);
  EXPECT_LT(s.text_runs[0].origin.x, s.text_runs[1].origin.x);
}

TEST(SceneText, PushTextFillsOutlinesWithoutPlacementsFromTheirContours) {
  const fonts::FontFace face = fonts::load_face("DejaVuSans.ttf", "", false);
  ASSERT_TRUE(std::holds_alternative<fonts::OutlineFace>(face));
  const fonts::TextLayout ab = fonts::text_placement::layout_in_face(face, "AB", 2.0, 1.0, 0.0);
  ASSERT_EQ(ab.fills.size(), 2u);
  ASSERT_EQ(ab.glyphs.size(), 2u);
  // A, then a square with no placement, then B.
  fonts::TextLayout l;
  l.fills = {ab.fills[0], {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}, ab.fills[1]};
  l.glyphs = ab.glyphs;
  l.glyphs[1].fill = 2;
  SceneBuilder b;
  b.output_mode = true;
  EmitContext ctx;
  ctx.transform = geom::Affine2{1, 0, 0, 1, 100, 0};
  b.push_text(ctx, {}, 0.0f, l);
  ASSERT_EQ(count_kind(b.scene, PrimKind::Fill), 3u);
  ASSERT_EQ(b.scene.text_runs.size(), 2u);
  EXPECT_EQ(b.scene.text_runs[0].code_point, U'A');
  EXPECT_EQ(b.scene.text_runs[0].prim, 0u);
  EXPECT_EQ(b.scene.text_runs[1].code_point, U'B');
  EXPECT_EQ(b.scene.text_runs[1].prim, 2u);
  EXPECT_NEAR(b.scene.text_runs[1].origin.x, l.glyphs[1].origin.x + 100.0, 1e-9);
  // The square fills exactly its own unit area, moved by the context.
  const ScenePrim& sq = b.scene.prims[1];
  double area = 0.0;
  for (std::uint32_t i = 0; i < sq.count; i += 3) {
    const auto* t = &b.scene.fill_points[sq.first + i];
    area += ((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y)) / 2.0;
  }
  EXPECT_NEAR(area, 1.0, 1e-9);
  EXPECT_GE(b.scene.bounds.min.x, 100.0 - 1e-9);
}

TEST(SceneText, RefusedGlyphsRecordNoRun) {
  const fonts::FontFace face = fonts::load_face("DejaVuSans.ttf", "", false);
  const fonts::TextLayout l = fonts::text_placement::layout_in_face(face, "W", 2.0, 1.0, 0.0);
  SceneBuilder b;
  b.output_mode = true;
  b.budget = std::make_shared<std::atomic<std::uint64_t>>(0);
  b.budget_limit = 3;
  b.push_text(EmitContext{}, {}, 0.0f, l);
  EXPECT_TRUE(b.scene.prims.empty());
  EXPECT_TRUE(b.scene.text_runs.empty());
  EXPECT_TRUE(b.scene.truncated);
}

TEST(SceneText, AttributesShowTheirValueAndDefinitionsTheirTag) {
  doc::Drawing d = text_drawing("DejaVuSans.ttf", "");
  doc::Attrib def;
  def.tag = "TG";
  def.text.value = "default";
  def.text.height = 2.0;
  def.text.style = "Sans";
  d.add_entity(std::nullopt, {}, def);
  auto block = std::make_shared<doc::Block>(doc::Block::new_("B"));
  d.blocks["B"] = block;
  doc::Insert ins;
  ins.block = "B";
  doc::Attrib value = def;
  value.text.value = "vx";
  value.text.insert = {50, 0, 0};
  ins.attribs.push_back(value);
  doc::Attrib hidden = value;
  hidden.text.value = "zz";
  hidden.invisible = true;
  ins.attribs.push_back(hidden);
  d.add_entity(std::nullopt, {}, ins);
  const Scene s = build_ok(d, true);
  EXPECT_EQ(spelled(s), U"TGvx");
}

TEST(SceneText, ViewportsKeepTheRunsOfWholeGlyphsOnly) {
  doc::Drawing d = testing::small_drawing();
  doc::TextStyle style;
  style.name = "Sans";
  style.font = "DejaVuSans.ttf";
  d.text_styles.push_back(style);
  doc::Text t;
  t.height = 4.0;
  t.style = "Sans";
  t.value = "IN";
  t.insert = {40, 20, 0};  // well inside the viewport's view of (0, 0)-(100, 50)
  d.add_entity(std::nullopt, {}, t);
  t.value = "CUT";
  t.insert = {97, 20, 0};  // runs over the right edge
  d.add_entity(std::nullopt, {}, t);
  auto r = build(d, "Sheet", {}, true);
  ASSERT_TRUE(r.has_value());
  const std::u32string text = spelled(*r);
  EXPECT_EQ(text.substr(0, 2), U"IN");
  EXPECT_LT(text.size(), 5u);
  for (const TextRun& run : r->text_runs) {
    ASSERT_LT(run.prim, r->prims.size());
    EXPECT_EQ(r->prims[run.prim].kind, PrimKind::Fill);
  }
}

TEST(SceneText, MultilineTextDrawsItsLinesAndColouredSpans) {
  doc::Drawing d = text_drawing("DejaVuSans.ttf", "");  // an empty single-line text draws nothing
  doc::MText m;
  m.insert = {0, 20, 0};
  m.height = 2.0;
  m.style = "Sans";
  m.contents = "Top{\\C1;Red}\\PBottom";
  d.add_entity(std::nullopt, {}, m);
  const Scene s = build_ok(d, true);
  EXPECT_EQ(spelled(s), U"TopRedBottom");
  // Top-left attachment: the frame hangs below the insertion point, two lines deep.
  EXPECT_NEAR(s.bounds.max.y, 20.0, 0.3);
  EXPECT_NEAR(s.bounds.min.y, 20.0 - 2.0 - 10.0 / 3.0, 0.8);
  const bool red = std::ranges::any_of(s.prims, [](const ScenePrim& p) { return p.rgb[0] == 255 && p.rgb[1] == 0 && p.foreground == 0; });
  EXPECT_TRUE(red);
}

}  // namespace
}  // namespace render::scene
