// Geometric tolerances in the scene: rows of framed cells, each with its text and symbols.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/mtext_layout.hpp"
#include "render/dim_graphics.hpp"
#include "render/scene.hpp"
#include "scene_style.hpp"

namespace render::scene {

namespace {

// The symbol a letter of the tolerance symbol font stands for.
std::string_view gdt_symbol(char c) {
  switch (c) {
    case 'a': return "\u2220";  // angularity
    case 'b': return "\u27c2";  // perpendicularity
    case 'c': return "\u23e5";  // flatness
    case 'd': return "\u2313";  // profile of a surface
    case 'e': return "\u25cb";  // circularity
    case 'f': return "\u2225";  // parallelism
    case 'g': return "\u232d";  // cylindricity
    case 'h': return "\u2197";  // circular runout
    case 'i': return "\u232f";  // symmetry
    case 'j': return "\u2316";  // position
    case 'k': return "\u2312";  // profile of a line
    case 'l': return "\u24c1";  // least material
    case 'm': return "\u24c2";  // maximum material
    case 'n': return "\u2300";  // diameter
    case 'p': return "\u24c5";  // projected tolerance zone
    case 'r': return "\u25ce";  // concentricity
    case 's': return "\u24c8";  // regardless of feature size
    case 't': return "\u2330";  // total runout
    case 'u': return "\u23e4";  // straightness
    default: return {};
  }
}

// "{\Fgdt;x}" groups replaced by their symbols; other codes are left for the text layout.
std::string with_symbols(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = s.find("\\Fgdt;", i), at2 = s.find("\\fgdt;", i);
    const std::size_t code = std::min(at, at2);
    if (code == std::string_view::npos || code + 6 >= s.size()) {
      out += s.substr(i);
      break;
    }
    // Drop the group brace that opened the code, when there is one.
    std::size_t keep = code;
    if (keep > i && s[keep - 1] == '{') --keep;
    out += s.substr(i, keep - i);
    std::size_t j = code + 6;
    while (j < s.size() && s[j] != '}') {
      const std::string_view sym = gdt_symbol(s[j]);
      if (!sym.empty()) out += sym;
      ++j;
    }
    i = j < s.size() ? j + 1 : j;
  }
  return out;
}

std::vector<std::string_view> split(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + sep.size();
  }
  return parts;
}

}  // namespace

void emit_tolerance(SceneBuilder& b, const EmitContext& ctx, const doc::Tolerance& tol, PrimColor color, float width) {
  const doc::Drawing& drawing = *ctx.drawing;
  const doc::DimStyle* found = drawing.dim_style(tol.style);
  const doc::DimStyle style = found ? *found : doc::DimStyle::standard();
  const dim::DimTextFont font = dim::text_font(drawing, style);
  const double scale = dim::effective_scale(drawing, &style);
  const double h = font.fixed_height > 0 ? font.fixed_height : style.text_height * scale;
  const double gap = std::fabs(style.text_gap * scale);
  const double frame_h = 2.0 * h;
  const double angle = std::atan2(tol.dir.y, tol.dir.x);
  const geom::Vec2 dir{std::cos(angle), std::sin(angle)}, up{-dir.y, dir.x};
  const geom::Vec2 origin{tol.insert.x, tol.insert.y};

  fonts::TextOutlineRequest r;
  r.face = font.face;
  r.height = h;
  r.width_factor = font.width_factor;
  r.oblique = font.oblique;
  r.rotation = angle;
  r.attachment = 4;  // middle left
  const bool text_on = !b.settings || b.settings->show_text;
  const std::vector<std::string_view> rows = split(tol.text, "^J");
  for (std::size_t row = 0; row < rows.size(); ++row) {
    // Row k is centred frame_h·k below the insertion point, which is the first row's middle left.
    const geom::Vec2 mid_left = origin - up * (frame_h * static_cast<double>(row));
    double x = 0.0;
    const std::vector<std::string_view> cells = split(rows[row], "%%v");
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const std::string text = with_symbols(cells[c]);
      if (text.empty() && c + 1 == cells.size()) break;  // a trailing separator opens no cell
      fonts::TextOutlineRequest level = r;
      level.rotation = 0.0;
      level.insertion = {};
      const fonts::TextOutlines measured = fonts::text_outlines(text, level);
      const double w = measured.min.x <= measured.max.x ? measured.max.x - measured.min.x : 0.0;
      r.insertion = mid_left + dir * (x + gap);
      const fonts::TextOutlines laid = fonts::text_outlines(text, r);
      const double cell_w = w + 2 * gap;
      if (text_on)
        for (const auto& p : laid.pieces) b.push_text(ctx, color, width, p.layout);
      const geom::Vec2 a = mid_left + dir * x - up * (frame_h / 2), bq = a + dir * cell_w, cq = bq + up * frame_h,
                       d = a + up * frame_h;
      const geom::Vec2 frame[5] = {a, bq, cq, d, a};
      b.push_polyline(ctx, color, width, frame);
      x += cell_w;
    }
  }
}

}  // namespace render::scene
