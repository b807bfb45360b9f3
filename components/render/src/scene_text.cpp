// Text in scenes: laid-out lines become strokes and filled glyphs; plots also keep which character
// each filled glyph shows.
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>

#include "doc/drawing.hpp"
#include "fonts/font_face.hpp"
#include "fonts/glyph.hpp"
#include "fonts/text_layout.hpp"
#include "fonts/mtext_layout.hpp"
#include "fonts/text_placement.hpp"
#include "render/scene.hpp"
#include "scene_style.hpp"

namespace render::scene {
namespace {

using GlyphKey = std::tuple<const void*, std::uint32_t, std::uint16_t>;

// Glyph triangles are shared by every build; the font data they key on lives as long as the entry.
struct GlyphTriangleCache {
  std::mutex lock;
  std::map<GlyphKey, std::pair<fonts::FontData, std::shared_ptr<const std::vector<geom::Vec2>>>> entries;
};
GlyphTriangleCache& glyph_cache() {
  static GlyphTriangleCache cache;
  return cache;
}
constexpr std::size_t kMaxCachedGlyphs = 65'536;

// TEXTFILL switches glyph filling off only when it is the whole number 0.
bool text_fill_on(const EmitContext& ctx) {
  if (!ctx.drawing) return true;
  const doc::HeaderValue* v = ctx.drawing->header.get("TEXTFILL");
  if (!v) return true;
  const auto n = v->as_int();
  if (!n || *n != 0) return true;
  const auto r = v->as_real();
  return r && *r != std::round(*r);
}

// The face lookups keep their own caches, so FONTALT and the search folders stay in force.
fonts::FontFace style_face(const doc::TextStyle* style) {
  if (!style) return fonts::StrokeFace{};
  return fonts::load_face(style->font, style->big_font, style->vertical);
}

geom::Vec2 xy(const geom::Vec3& p) { return {p.x, p.y}; }

}  // namespace

std::shared_ptr<const std::vector<geom::Vec2>> glyph_triangles(const fonts::GlyphPlacement& placement,
                                                               const geom::Affine2&, double) {
  // Outlines come flattened at one fixed level, so every tolerance gets the same tessellation.
  static const auto empty = std::make_shared<const std::vector<geom::Vec2>>();
  if (!placement.font) return empty;
  const GlyphKey key{placement.font.get(), static_cast<std::uint32_t>(placement.face_index), placement.glyph_id};
  GlyphTriangleCache& cache = glyph_cache();
  {
    std::lock_guard g(cache.lock);
    if (auto it = cache.entries.find(key); it != cache.entries.end()) return it->second.second;
  }
  const fonts::FaceRef face{placement.font, static_cast<std::uint32_t>(placement.face_index)};
  const fonts::GlyphOutlinePtr outline = fonts::glyph_outline(face, true, placement.glyph_id);
  auto tris = std::make_shared<std::vector<geom::Vec2>>();
  if (outline && !outline->contours.empty()) triangulate(outline->contours, *tris);
  std::lock_guard g(cache.lock);
  if (cache.entries.size() >= kMaxCachedGlyphs) cache.entries.clear();
  return cache.entries.try_emplace(key, placement.font, std::move(tris)).first->second.second;
}

void SceneBuilder::push_text(const EmitContext& ctx, PrimColor c, float width, const fonts::TextLayout& layout) {
  for (const auto& s : layout.strokes) push_polyline(ctx, c, width, s);
  if (layout.fills.empty()) return;
  const bool filled = (!settings || settings->show_fills) && text_fill_on(ctx);
  const double tolerance = output_mode ? 0.0 : (settings ? settings->pixel_size * 0.5 : 0.0);
  const geom::Affine2& m = ctx.transform;
  std::size_t cursor = 0;
  std::vector<geom::Vec2> tris;
  for (std::size_t k = 0; k < layout.fills.size(); ++k) {
    const auto& contours = layout.fills[k];
    if (!filled) {
      for (const auto& ring : contours)
        if (ring.size() >= 2) push_polyline(ctx, c, width, ring);
      continue;
    }
    while (cursor < layout.glyphs.size() && layout.glyphs[cursor].fill < k) ++cursor;
    if (cursor >= layout.glyphs.size() || layout.glyphs[cursor].fill != k) {
      // No placement: the outline itself is the shape.
      tris.clear();
      triangulate(contours, tris);
      push_fill(ctx.pick_id, c, tris, m);
      continue;
    }
    const fonts::GlyphPlacement& g = layout.glyphs[cursor++];
    const geom::Vec2 gx = m.apply_vec({g.x_axis.x / 1000.0, g.x_axis.y / 1000.0});
    const geom::Vec2 gy = m.apply_vec({g.y_axis.x / 1000.0, g.y_axis.y / 1000.0});
    const geom::Vec2 go = m.apply(g.origin);
    const geom::Affine2 glyph_matrix{gx.x, gx.y, gy.x, gy.y, go.x, go.y};
    const auto shared = glyph_triangles(g, glyph_matrix, tolerance);
    const std::size_t n = scene.prims.size();
    push_fill(ctx.pick_id, c, *shared, glyph_matrix);
    if (!output_mode || scene.prims.size() <= n) continue;
    if (n >= kNoPrim || shared->size() > std::numeric_limits<std::uint32_t>::max()) continue;
    const ScenePrim& p = scene.prims[n];
    TextRun run;
    run.min = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    run.max = {-run.min.x, -run.min.y};
    for (std::uint32_t i = 0; i < p.count; ++i) {
      const geom::Vec2 q = scene.fill_points[p.first + i];
      if (!q.is_finite()) continue;
      run.min = {std::min(run.min.x, q.x), std::min(run.min.y, q.y)};
      run.max = {std::max(run.max.x, q.x), std::max(run.max.y, q.y)};
    }
    run.font = g.font;
    run.face_index = static_cast<std::uint32_t>(g.face_index);
    run.fill = g.fill;
    run.code_point = g.code_point;
    run.glyph_id = g.glyph_id;
    run.origin = go;
    run.x_axis = m.apply_vec(g.x_axis);
    run.y_axis = m.apply_vec(g.y_axis);
    run.prim = static_cast<std::uint32_t>(n);
    run.fill_count = static_cast<std::uint32_t>(shared->size() - shared->size() % 3);
    scene.text_runs.push_back(std::move(run));
  }
}

void emit_text(SceneBuilder& b, const EmitContext& ctx, const doc::Entity& e, const doc::Attrib* attrib,
               PrimColor color) {
  if (b.settings && !b.settings->show_text) return;
  const doc::Text* text = nullptr;
  if (attrib) {
    if (attrib->multiline) return emit_mtext(b, ctx, attrib->multiline->mtext, color, 0.0f);
    text = &attrib->text;
  } else if (const auto* t = std::get_if<doc::Text>(&e.kind)) {
    text = t;
  } else if (const auto* a = std::get_if<doc::Attrib>(&e.kind)) {
    if (a->multiline) {
      // A definition shows its tag, placed as its multiline text.
      doc::MText tag = a->multiline->mtext;
      tag.contents = a->tag;
      return emit_mtext(b, ctx, tag, color, 0.0f);
    }
    text = &a->text;
  }
  if (!text || !ctx.drawing) return;
  // An attribute definition shows its tag, an attribute its value.
  const auto* def = attrib ? nullptr : std::get_if<doc::Attrib>(&e.kind);
  const std::string_view value = def ? std::string_view(def->tag) : std::string_view(text->value);
  if (value.empty()) return;
  const doc::TextStyle* style = ctx.drawing->text_style(text->style);
  if (!style) style = ctx.drawing->text_style("Standard");
  const fonts::FontFace face = style_face(style);

  fonts::text_placement::TextPlacement p;
  if (text->align_pt) p.alignment_point = xy(*text->align_pt);
  p.insertion_point = xy(text->insert);
  p.height = text->height > 0.0 ? text->height : (style && style->height > 0.0 ? style->height : 1.0);
  p.rotation = text->rotation;
  p.width_factor = text->width_factor;
  p.oblique = text->oblique;
  p.backwards = style && style->backwards;
  p.upside_down = style && style->upside_down;
  p.valign = static_cast<fonts::text_placement::VAlign>(text->valign);
  p.halign = static_cast<fonts::text_placement::HAlign>(text->halign);
  const fonts::text_placement::PlacedText placed = fonts::text_placement::layout_text_entity(face, value, p);
  b.push_text(ctx, color, 0.0f, placed.layout);
}

void emit_mtext(SceneBuilder& b, const EmitContext& ctx, const doc::MText& m, PrimColor color, float width) {
  if (b.settings && !b.settings->show_text) return;
  if (!ctx.drawing || m.contents.empty()) return;
  const doc::TextStyle* style = ctx.drawing->text_style(m.style);
  if (!style) style = ctx.drawing->text_style("Standard");
  fonts::TextOutlineRequest r;
  r.face = style_face(style);
  r.insertion = xy(m.insert);
  r.height = m.height > 0.0 ? m.height : (style && style->height > 0.0 ? style->height : 1.0);
  r.width = m.width;
  r.rotation = m.rotation;
  r.line_spacing = m.line_spacing;
  r.width_factor = style ? style->width_factor : 1.0;
  r.oblique = style ? style->oblique : 0.0;
  r.exact_spacing = m.line_spacing_exact;
  r.attachment = m.attach;
  const fonts::TextOutlines out = fonts::text_outlines(m.contents, r);
  for (const fonts::OutlinePiece& piece : out.pieces) {
    PrimColor c = color;
    using K = fonts::mtext::SpanColor::Kind;
    if (piece.color.kind == K::Aci) {
      c = prim_color(doc::Color::from_index(static_cast<std::uint8_t>(piece.color.value)), nullptr, ctx);
    } else if (piece.color.kind == K::TrueColor) {
      const std::uint32_t v = piece.color.value;
      c = prim_color(doc::Color::from_rgb({static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                           static_cast<std::uint8_t>(v)}),
                     nullptr, ctx);
    }
    b.push_text(ctx, c, width, piece.layout);
  }
}

}  // namespace render::scene
