// A dimension's complete graphics: style and sizes resolved once, the kind's geometry, then what
// every kind shares (text angle override, breaks, inspection frame, background, basic box, text).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "fonts/mtext.hpp"
#include "fonts/text_layout.hpp"
#include "quill_dxf/utf8.hpp"
#include "render/dim_graphics.hpp"

namespace render::dim {

using geom::Vec2;

namespace {

constexpr std::size_t kMaxBreaks = 1000;

bool positive(double v) { return std::isfinite(v) && v > 0.0; }

void inspection_frame(const DimContext& c, DimGraphics& g, const doc::Inspection& ins, Vec2 t, Vec2 dir, Vec2 up,
                      double w, double hw, double hh) {
  const double e = std::max(0.0, c.measure_text("x  x").first - 2 * c.measure_text("x").first);
  const double f = c.measure_text(ins.label).first, r = c.measure_text(ins.rate).first;
  double x0 = -w / 2;
  auto separator = [&](double x) { g.push_text_line({t + dir * x - up * hh, t + dir * x + up * hh}); };
  if (!ins.label.empty()) {
    separator(x0 + f + e / 2);
    x0 += f + e;
  }
  if (!ins.rate.empty()) {
    const double k = (ins.label.empty() ? 0.0 : 1.0) + 1.0;
    const double v = std::max(0.0, w - f - r - k * e);
    separator(x0 + v + e / 2);
  }
  g.push_text_line({t - dir * hw + up * hh, t + dir * hw + up * hh});
  g.push_text_line({t - dir * hw - up * hh, t + dir * hw - up * hh});
  for (const double s : {-1.0, 1.0}) {
    if (ins.shape == 1) {
      g.push_text_line({t + dir * (s * hw) + up * hh, t + dir * (s * (hw + hh)), t + dir * (s * hw) - up * hh});
    } else {
      Polyline arc;
      for (int i = 0; i <= 12; ++i) {
        const double th = i * std::numbers::pi / 12;
        arc.push_back(t + dir * (s * (hw + hh * std::sin(th))) + up * (hh * std::cos(th)));
      }
      g.push_text_line(std::move(arc));
    }
  }
}

}  // namespace

DimGraphics build_graphics(const doc::Dimension& d, const doc::DimStyle& named, double fallback_scale,
                           const DimTextFont& font) {
  const doc::DimStyle style = named.with_overrides(d.overrides);
  DimContext c;
  c.scale = positive(style.scale) ? style.scale : positive(fallback_scale) ? fallback_scale : 1.0;
  c.arrow_size = style.arrow_size * c.scale;
  c.text_height = font.fixed_height > 0.0 ? font.fixed_height : style.text_height * c.scale;
  c.text_gap = std::fabs(style.text_gap * c.scale);
  c.tick_size = style.tick_size * c.scale;
  c.width_factor = positive(font.width_factor) ? font.width_factor : 1.0;
  c.dimension = &d;
  c.style = &style;
  c.font = &font;
  c.arrow1 = arrow_kind(style.arrow_block1.empty() ? style.arrow_block : style.arrow_block1);
  c.arrow2 = arrow_kind(style.arrow_block2.empty() ? style.arrow_block : style.arrow_block2);
  c.use_ticks = c.tick_size > 0.0;

  DimGraphics g;
  g.text_height = c.text_height;
  double a = 0.0;
  Vec2 t{d.text_mid.x, d.text_mid.y};
  using T = doc::DimKind::Type;
  switch (d.kind.type) {
    case T::Linear:
    case T::Aligned: linear_graphics(c, g, a, t); break;
    case T::Angular:
    case T::Angular3P: angular_graphics(c, g, a, t); break;
    case T::Radius:
      if (d.marks.jogged) jogged_radius_graphics(c, g, a, t);
      else radial_graphics(c, g, a, t);
      break;
    case T::Diameter: radial_graphics(c, g, a, t); break;
    case T::Ordinate: ordinate_graphics(c, g, a, t, d.kind.x_type); break;
    case T::ArcLength: arc_length_graphics(c, g, a, t); break;
  }
  if (std::isfinite(d.text_rotation) && d.text_rotation != 0.0) a = d.text_rotation;

  const std::size_t breaks = std::min(d.marks.breaks.size(), kMaxBreaks);
  for (std::size_t i = 0; i < breaks; ++i) {
    const doc::DimBreak& b = d.marks.breaks[i];
    g.cut_gap({b.at.x, b.at.y}, b.size * 0.5, 2);
  }

  if (!g.raw_text.empty()) {
    const Vec2 dir{std::cos(a), std::sin(a)}, up{-std::sin(a), std::cos(a)};
    const auto [w, h] = c.measure_text(g.raw_text);
    const double gap = c.text_gap, hw = w / 2 + gap, hh = h / 2 + gap;
    const bool framed = d.marks.inspect && d.marks.inspect->shape <= 1;
    if (framed) inspection_frame(c, g, *d.marks.inspect, t, dir, up, w, hw, hh);
    if (style.text_fill != 0) g.text_background = {t - dir * hw - up * hh, t + dir * hw - up * hh, t + dir * hw + up * hh,
                                                   t - dir * hw + up * hh};
    if (style.text_gap < 0 && !framed) {
      double ha = w / 2, below = h / 2, above = h / 2;
      if (d.kind.type == T::ArcLength && style.arc_symbol == 1) {
        ha = std::max(ha, c.text_height / 2);
        above = h / 2 + 0.35 * c.text_height + 0.5 * gap;
      }
      ha += gap, below += gap, above += gap;
      const Vec2 q0 = t - dir * ha - up * below, q1 = t + dir * ha - up * below, q2 = t + dir * ha + up * above,
                 q3 = t - dir * ha + up * above;
      g.push_text_line({q0, q1});
      g.push_text_line({q1, q2});
      g.push_text_line({q2, q3});
      g.push_text_line({q3, q0});
    }
    for (const fonts::TextChar& ch : fonts::decode_text(fonts::mtext::plain_text(g.raw_text))) quill_dxf::utf8::append(g.text, ch.code_point);
    fonts::TextLayout layout = c.layout_text(g.raw_text, t, a);
    const std::size_t base = g.text_fills.size();
    for (fonts::GlyphPlacement& p : layout.glyphs) {
      p.fill += base;
      g.text_glyphs.push_back(std::move(p));
    }
    for (auto& s : layout.strokes) g.text_strokes.push_back(std::move(s));
    for (auto& f : layout.fills) g.text_fills.push_back(std::move(f));
  }
  g.text_position = t;
  g.text_rotation = a;
  return g;
}

DimGraphics build_graphics_default_font(const doc::Dimension& d, const doc::DimStyle& style, double fallback_scale) {
  return build_graphics(d, style, fallback_scale, DimTextFont{});
}

}  // namespace render::dim
