// The dimension graphics record and the small operations every dimension kind shares.
#include <algorithm>
#include <cmath>
#include <limits>

#include "fonts/mtext_layout.hpp"
#include "render/dim_graphics.hpp"

namespace render::dim {

using geom::Vec2;

void DimGraphics::push_line(Polyline line) {
  if (line.size() < 2) return;
  lines.push_back(std::move(line));
  line_kinds.push_back(0);
}

void DimGraphics::push_extension(Polyline line) {
  if (line.size() < 2) return;
  lines.push_back(std::move(line));
  line_kinds.push_back(1);
}

void DimGraphics::push_extension_line(std::optional<Polyline> line, bool second) {
  if (!line || line->size() < 2) return;
  if (second) second_extension_lines.push_back(lines.size());
  push_extension(std::move(*line));
}

void DimGraphics::push_text_line(Polyline line) {
  if (line.size() < 2) return;
  text_lines.push_back(lines.size());
  push_line(std::move(line));
}

void append_segment(std::vector<Polyline>& list, Vec2 a, Vec2 b) {
  if ((b - a).length() <= 1e-12) return;
  if (!list.empty() && !list.back().empty() && list.back().back() == a) {
    list.back().push_back(b);
    return;
  }
  list.push_back({a, b});
}

void DimGraphics::cut_gap(Vec2 centre, double radius, int mode) {
  if (!(std::isfinite(radius) && radius > 0.0) || !centre.is_finite()) return;
  std::vector<Polyline> new_lines;
  std::vector<std::uint8_t> new_kinds;
  std::vector<std::size_t> new_text, new_second;
  auto listed = [](const std::vector<std::size_t>& v, std::size_t i) { return std::ranges::find(v, i) != v.end(); };
  const double r2 = radius * radius;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::uint8_t kind = line_kinds[i];
    const bool in_text = listed(text_lines, i), in_second = listed(second_extension_lines, i);
    auto keep = [&](Polyline pl) {
      if (in_text) new_text.push_back(new_lines.size());
      if (in_second) new_second.push_back(new_lines.size());
      new_lines.push_back(std::move(pl));
      new_kinds.push_back(kind);
    };
    if (mode != 2 && mode != kind) {
      keep(std::move(lines[i]));
      continue;
    }
    const Polyline& src = lines[i];
    if (src.size() < 2) continue;
    std::vector<Polyline> pieces;
    for (std::size_t k = 0; k + 1 < src.size(); ++k) {
      const Vec2 p0 = src[k], p1 = src[k + 1], d = p1 - p0;
      const double a = d.length_sq();
      if (a < 1e-24) {
        append_segment(pieces, p0, p1);
        continue;
      }
      const Vec2 f = p0 - centre;
      const double b = 2.0 * d.dot(f);
      const double disc = b * b - 4.0 * a * (f.length_sq() - r2);
      if (!(disc > 0.0)) {
        append_segment(pieces, p0, p1);
        continue;
      }
      const double sq = std::sqrt(disc);
      const double t2 = (-b + sq) / (2.0 * a), t1 = (-b - sq) / (2.0 * a);
      if (t2 <= 0.0 || t1 >= 1.0) {
        append_segment(pieces, p0, p1);
        continue;
      }
      if (t1 > 0.0) append_segment(pieces, p0, p0 + d * t1);
      if (t2 < 1.0) append_segment(pieces, p0 + d * t2, p1);
    }
    for (auto& pl : pieces) keep(std::move(pl));
  }
  lines = std::move(new_lines);
  line_kinds = std::move(new_kinds);
  text_lines = std::move(new_text);
  second_extension_lines = std::move(new_second);
}

std::optional<Polyline> extension_line(Vec2 origin, Vec2 p, const doc::DimStyle& style, double scale) {
  const double len = (p - origin).length();
  if (!(len >= 1e-12)) return std::nullopt;
  const Vec2 d = (p - origin) / len;
  const double offset = style.ext_offset * scale, fixed = style.fixed_ext_length * scale;
  const bool use_fixed = style.fixed_ext && len - offset > fixed && (fixed == 0.0 || (std::isfinite(fixed) && fixed > 0.0));
  const Vec2 start = use_fixed ? p - d * fixed : origin + d * offset;
  return Polyline{start, p + d * (style.ext_extend * scale)};
}

std::string text_for_mtext(std::string_view text) {
  static constexpr std::string_view kDiameter = "\u2300";
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i).starts_with(kDiameter)) {
      out += "%%c";
      i += kDiameter.size();
      continue;
    }
    if (text[i] == '%') {
      const std::string_view rest = text.substr(i + 1);
      out += rest.starts_with('%') || rest.starts_with(kDiameter) ? "%%%" : "%";
      ++i;
      continue;
    }
    out += text[i++];
  }
  return out;
}

namespace {

// The text set middle-centre on `centre` at `angle`, unwrapped, in the context's font.
fonts::TextOutlines outlines(const DimContext& c, std::string_view text, Vec2 centre, double angle) {
  fonts::TextOutlineRequest r;
  r.face = c.font ? c.font->face : fonts::FontFace{fonts::StrokeFace{}};
  r.insertion = centre;
  r.height = c.text_height;
  r.rotation = angle;
  r.width_factor = c.width_factor;
  r.oblique = c.font ? c.font->oblique : 0.0;
  r.attachment = 5;
  return fonts::text_outlines(text, r);
}

}  // namespace

std::pair<double, double> DimContext::measure_text(std::string_view text) const {
  if (text.empty()) return {0.0, 0.0};
  const fonts::TextOutlines o = outlines(*this, text, {0.0, 0.0}, 0.0);
  if (o.min.x > o.max.x || o.min.y > o.max.y) return {0.0, 0.0};
  auto span = [](double lo, double hi) {
    const double d = hi - lo;
    return std::isfinite(d) ? d : std::numeric_limits<double>::max();
  };
  return {span(o.min.x, o.max.x), span(o.min.y, o.max.y)};
}

fonts::TextLayout DimContext::layout_text(std::string_view text, Vec2 centre, double angle) const {
  fonts::TextLayout out;
  if (text.empty()) return out;
  for (const fonts::OutlinePiece& p : outlines(*this, text, centre, angle).pieces) out.append(p.layout);
  return out;
}

double DimContext::draw_arrow(DimGraphics& g, ArrowKind kind, Vec2 tip, Vec2 direction) const {
  if (use_ticks) {
    Vec2 d = direction;
    if (d.x < -1e-12 || (std::fabs(d.x) <= 1e-12 && d.y < 0)) d = -d;
    const Vec2 q{d.x - d.y, d.x + d.y};
    const double ql = q.length();
    const Vec2 m = ql <= 1e-9 ? Vec2{} : q * (tick_size / ql);
    g.push_line({tip - m, tip + m});
    return 0.0;
  }
  ArrowGeometry geo = arrow_geometry(kind, tip, direction, arrow_size);
  for (auto& o : geo.outlines) g.push_line(std::move(o));
  for (std::size_t i = 0; i + 3 <= geo.fill.size(); i += 3) g.fills.push_back({geo.fill[i], geo.fill[i + 1], geo.fill[i + 2]});
  switch (kind) {
    case ArrowKind::ClosedBlank:
    case ArrowKind::DatumBlank: return arrow_size;
    case ArrowKind::DotBlank:
    case ArrowKind::BoxBlank: return arrow_size * 0.25;
    case ArrowKind::Origin:
    case ArrowKind::Origin2: return arrow_size * 0.5;
    default: return 0.0;
  }
}

}  // namespace render::dim
