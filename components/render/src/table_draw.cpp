// Tables in the scene: fills, borders and cell texts of every fragment.
#include <cmath>

#include "fonts/font_face.hpp"
#include "fonts/mtext_layout.hpp"
#include "render/scene.hpp"
#include "render/table.hpp"
#include "scene_style.hpp"

namespace render::scene {

void emit_table(SceneBuilder& b, const EmitContext& ctx, const doc::Table& t, PrimColor entity_color, float entity_width) {
  const doc::Drawing& drawing = *ctx.drawing;
  const table::TableGraphics g = table::graphics(drawing, t);
  auto colour = [&](const doc::Color& c) {
    if (c.kind == doc::Color::Kind::ByLayer || c.kind == doc::Color::Kind::ByBlock) return entity_color;
    const doc::Rgb rgb = doc::color_to_rgb(c, doc::Color::from_index(7), doc::Color::from_index(7));
    const bool white = c.kind == doc::Color::Kind::Index && c.index == 7;
    return PrimColor{static_cast<std::uint8_t>(white), rgb.r, rgb.g, rgb.b,
                     c.kind == doc::Color::Kind::Index ? c.index : std::uint8_t{0}};
  };
  double default_mm = 0.25;
  if (const doc::HeaderValue* v = drawing.header.get("LWDEFAULT")) {
    if (const auto i = v->as_int(); i && *i >= 0 && *i <= 211) default_mm = static_cast<double>(*i) / 100.0;
  }
  if (!b.settings || b.settings->show_fills) {
    for (const table::TableFill& f : g.fills) {
      const auto& q = f.corners;
      const geom::Vec2 tris[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
      b.push_fill(ctx.pick_id, colour(f.color), tris, ctx.transform);
    }
  }
  for (const table::TableLine& l : g.lines) {
    float w = entity_width;
    if (l.lineweight.kind == doc::Lineweight::Kind::Default) w = static_cast<float>(default_mm);
    else if (l.lineweight.kind == doc::Lineweight::Kind::Mm100) w = static_cast<float>(l.lineweight.mm100 / 100.0);
    const geom::Vec2 two[2] = {l.start, l.end};
    b.push_polyline(ctx, colour(l.color), w, two);
  }
  if (b.settings && !b.settings->show_text) return;
  for (const table::TableText& tx : g.texts) {
    const doc::TextStyle* style = drawing.text_style(tx.text_style);
    if (!style) style = drawing.text_style("Standard");
    fonts::TextOutlineRequest r;
    r.face = style ? fonts::load_face(style->font, style->big_font, style->vertical) : fonts::FontFace{fonts::StrokeFace{}};
    r.insertion = tx.anchor;
    r.height = tx.height;
    r.width_factor = style ? style->width_factor : 1.0;
    r.oblique = style ? style->oblique : 0.0;
    r.attachment = tx.align;
    // Inline colours give way to the cell's text colour.
    const PrimColor c = colour(tx.color);
    for (const fonts::OutlinePiece& p : fonts::text_outlines(tx.text, r).pieces) b.push_text(ctx, c, entity_width, p.layout);
  }
}

}  // namespace render::scene
