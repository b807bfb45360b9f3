// The dimension graphics record and the small operations every dimension kind shares.
#include <algorithm>
#include <cmath>
#include <limits>

#include "fonts/mtext.hpp"
#include "fonts/text_placement.hpp"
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

// MTEXT line advance for single-spaced lines, in text heights.
constexpr double kLineAdvance = 5.0 / 3.0;

struct LaidOut {
  fonts::TextLayout layout;
  double width = 0.0, height = 0.0;
};

// The text's lines centred on the origin, each centred horizontally; empty lines keep their space.
LaidOut lay_out_lines(const DimContext& c, std::string_view text) {
  LaidOut out;
  const std::string plain = fonts::mtext::plain_text(text);
  std::vector<std::string_view> rows;
  for (std::size_t start = 0;;) {
    const std::size_t nl = plain.find('\n', start);
    rows.push_back(std::string_view(plain).substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  const double h = c.text_height;
  const double oblique = c.font ? c.font->oblique : 0.0;
  const fonts::FontFace face = c.font ? c.font->face : fonts::FontFace{fonts::StrokeFace{}};
  const auto n = static_cast<double>(rows.size());
  out.height = h * (1.0 + (n - 1.0) * kLineAdvance);
  double top = out.height / 2;
  for (std::string_view row : rows) {
    fonts::TextLayout line = fonts::text_placement::layout_in_face(face, row, h, c.width_factor, oblique);
    out.width = std::max(out.width, line.width);
    line.translate({-line.width / 2, top - h});
    out.layout.append(line);
    top -= h * kLineAdvance;
  }
  out.layout.width = out.width;
  return out;
}

}  // namespace

std::pair<double, double> DimContext::measure_text(std::string_view text) const {
  if (text.empty()) return {0.0, 0.0};
  const LaidOut l = lay_out_lines(*this, text);
  auto finite = [](double v) { return std::isfinite(v) ? v : std::numeric_limits<double>::max(); };
  if (!(l.width >= 0.0) || !(l.height >= 0.0)) return {0.0, 0.0};
  return {finite(l.width), finite(l.height)};
}

fonts::TextLayout DimContext::layout_text(std::string_view text, Vec2 centre, double angle) const {
  if (text.empty()) return {};
  LaidOut l = lay_out_lines(*this, text);
  l.layout.rotate_about(centre, angle, {0.0, 0.0});
  return std::move(l.layout);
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
