// Dimensions in the scene: from their block when the file gave one, else from their own graphics.
#include <cmath>
#include <string>

#include "render/dim_graphics.hpp"
#include "render/scene.hpp"
#include "scene_style.hpp"

namespace render::dim {

namespace {

double header_dimscale(const doc::Drawing& drawing) {
  if (const doc::HeaderValue* v = drawing.header.get("DIMSCALE")) {
    if (const auto r = v->as_real(); r && std::isfinite(*r)) return *r;
  }
  return 1.0;
}

}  // namespace

double effective_scale(const doc::Drawing& drawing, const doc::DimStyle* style) {
  const double header = header_dimscale(drawing);
  const double own = style ? style->scale : doc::DimStyle::standard().scale;
  if (std::isfinite(own) && own > 0.0) return own;
  return std::isfinite(header) && header > 0.0 ? header : 1.0;
}

DimTextFont text_font(const doc::Drawing& drawing, const doc::DimStyle& style) {
  DimTextFont f;
  const doc::TextStyle* ts = drawing.text_style(style.text_style);
  if (!ts) ts = drawing.text_style("Standard");
  if (!ts) return f;
  f.face = fonts::load_face(ts->font, ts->big_font, ts->vertical);
  f.fixed_height = std::isfinite(ts->height) && ts->height > 0.0 ? ts->height : 0.0;
  f.width_factor = ts->width_factor;
  f.oblique = std::isfinite(ts->oblique) ? ts->oblique : 0.0;
  return f;
}

DimGraphics dimension_display_geometry(const doc::Drawing& drawing, const doc::Dimension& d) {
  const doc::DimStyle* found = drawing.dim_style(d.style);
  const doc::DimStyle style = found ? *found : doc::DimStyle::standard();
  return build_graphics(d, style, header_dimscale(drawing), text_font(drawing, style));
}

}  // namespace render::dim

namespace render::scene {

void emit_dimension(SceneBuilder& b, const EmitContext& ctx, const EntityStyle& st,
                    const doc::Dimension& d, const doc::Linetype* lt, double lt_scale) {
  const dim::DimGraphics g = dim::dimension_display_geometry(*ctx.drawing, d);
  const doc::DimStyle* found = ctx.drawing->dim_style(d.style);
  const doc::DimStyle style = (found ? *found : doc::DimStyle::standard()).with_overrides(d.overrides);
  // ByBlock parts of a dimension take the dimension's own colour.
  auto colour = [&](doc::Color c) { return c.kind == doc::Color::Kind::ByBlock ? st.color : prim_color(c, st.layer, ctx); };
  const PrimColor dim_col = colour(style.dim_line_color), ext_col = colour(style.ext_line_color),
                  text_col = colour(style.text_color);
  std::vector<bool> is_text(g.lines.size(), false);
  for (const std::size_t i : g.text_lines) is_text[i] = true;
  for (std::size_t i = 0; i < g.lines.size(); ++i) {
    if (is_text[i]) b.push_polyline(ctx, text_col, st.width, g.lines[i]);
    else if (g.line_kinds[i] == 1) push_dashed(b, ctx, ext_col, st.width, lt, lt_scale, g.lines[i]);
    else push_dashed(b, ctx, dim_col, st.width, lt, lt_scale, g.lines[i]);
  }
  if (!g.fills.empty()) {
    std::vector<geom::Vec2> tris;
    tris.reserve(g.fills.size() * 3);
    for (const auto& t : g.fills) tris.insert(tris.end(), t.begin(), t.end());
    b.push_fill(ctx.pick_id, dim_col, tris, ctx.transform);
  }
  if (g.text_background.size() == 4 && style.text_fill == 2) {
    const auto& q = g.text_background;
    const geom::Vec2 tris[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
    b.push_fill(ctx.pick_id, colour(style.text_fill_color), tris, ctx.transform);
  }
  fonts::TextLayout text;
  text.strokes = g.text_strokes;
  text.fills = g.text_fills;
  text.glyphs = g.text_glyphs;
  b.push_text(ctx, text_col, st.width, text);
}

}  // namespace render::scene
