// Font-free boxes of single-line and multiline text: every glyph is a fixed fraction of the text
// height wide, so these are cheap enough to run for every text of a large drawing.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "doc/extents.hpp"

namespace doc::extents {

namespace {
using geom::Extents;

constexpr double kGlyphWidth = 0.9;
constexpr double kMinWidthFactor = 0.01;
constexpr double kMTextGlyphWidth = 0.8;
constexpr double kMTextLinePitch = 1.66;

std::size_t char_count(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes one UTF-8 sequence at i; a malformed byte reads as itself (never white space above 0x7F).
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
  char32_t c = extra == 3 ? (b0 & 0x07) : extra == 2 ? (b0 & 0x0F) : extra == 1 ? (b0 & 0x1F) : b0;
  if (b0 >= 0x80 && b0 < 0xC0) return 0xFFFD;
  for (; extra > 0; --extra) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return c;
}

// The rectangle (x0, y0)..(x0 + w, y0 + h) in the text's frame, rotated about the origin and moved to the anchor.
Extents placed_rect(Vec2 anchor, double rotation, double x0, double y0, double w, double h) {
  const double c = std::cos(rotation), s = std::sin(rotation);
  Extents box;
  for (Vec2 p : {Vec2{x0, y0}, Vec2{x0 + w, y0}, Vec2{x0 + w, y0 + h}, Vec2{x0, y0 + h}}) {
    box.include_point(Vec2{anchor.x + p.x * c - p.y * s, anchor.y + p.x * s + p.y * c});
  }
  return box;
}
}  // namespace

bool is_blank_text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '~') {
      i += 2;  // the non-breaking space code counts as a space
      continue;
    }
    if (!is_white_space(next_code_point(text, i))) return false;
  }
  return true;
}

Vec2 text_anchor(const Text& t) {
  const bool at_insert = (t.halign == HAlign::Left && t.valign == VAlign::Baseline) || t.halign == HAlign::Aligned ||
                         t.halign == HAlign::Fit;
  if (at_insert || !t.align_pt) return t.insert.xy();
  return t.align_pt->xy();
}

Extents text_box(const Text& t, std::size_t chars) {
  const double wf = std::fabs(t.width_factor);
  const double factor = wf >= kMinWidthFactor ? wf : kMinWidthFactor;  // NaN falls to the minimum
  const double h = t.height;
  const double w = factor * kGlyphWidth * h * static_cast<double>(std::max<std::size_t>(chars, 1));
  double x0 = 0.0;
  switch (t.halign) {
    case HAlign::Center:
    case HAlign::Middle: x0 = -w / 2; break;
    case HAlign::Right: x0 = -w; break;
    default: break;
  }
  double y0 = 0.0;
  if (t.halign == HAlign::Middle) {
    y0 = -h / 2;
  } else {
    switch (t.valign) {
      case VAlign::Baseline: y0 = 0.0; break;
      case VAlign::Bottom: y0 = h / 3; break;
      case VAlign::Middle: y0 = -h / 2; break;
      case VAlign::Top: y0 = -h; break;
    }
  }
  return placed_rect(text_anchor(t), t.rotation, x0, y0, w, h);
}

Extents mtext_box(const MText& m) {
  const double h = m.height;
  std::size_t lines = 0, widest = 0;
  std::string_view rest = m.contents;
  for (;;) {
    ++lines;
    const std::size_t cut = rest.find("\\P");
    widest = std::max(widest, char_count(rest.substr(0, cut)));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 2);
  }
  double e = static_cast<double>(lines) * kMTextLinePitch * h;
  const double estimate = kMTextGlyphWidth * h * static_cast<double>(widest);
  double f = estimate;
  if (m.width > 0.0) f = std::isnan(estimate) ? m.width : std::min(m.width, estimate);
  if (m.width > 0.0 && m.columns) {
    const auto& col = *m.columns;
    const double c = std::max<double>(col.count, 1);
    f = (c - 1) * std::max(col.gutter, 0.0) + m.width * c;
    if (!col.heights.empty()) {
      double g = col.height;
      for (double v : col.heights) g = std::fmax(g, v);
      if (g > 0.0) e = g;
    } else if (col.height > 0.0) {
      e = col.height;
    }
  }
  double x0 = 0.0;
  if (m.attach == 2 || m.attach == 5 || m.attach == 8) x0 = -f / 2;
  if (m.attach == 3 || m.attach == 6 || m.attach == 9) x0 = -f;
  double top = 0.0;
  if (m.attach >= 4 && m.attach <= 6) top = e / 2;
  if (m.attach >= 7 && m.attach <= 9) top = e;
  return placed_rect(m.insert.xy(), m.rotation, x0, top - e, f, e);
}

std::pair<double, std::size_t> text_width(std::string_view text, double height) {
  const std::size_t n = char_count(text);
  return {static_cast<double>(n) * kGlyphWidth * height, n};
}

Extents text_kind_box(const Entity& e, const Text& t) {
  if (is_blank_text(t.value)) return {};
  if (!e.common.anno_paper_orientation()) return text_box(t, char_count(t.value));
  Text flat = t;
  flat.rotation = 0.0;
  return text_box(flat, char_count(t.value));
}

Extents mtext_kind_box(const Entity& e, const MText& m) {
  if (is_blank_text(m.contents)) return {};
  if (!e.common.anno_paper_orientation()) return mtext_box(m);
  MText flat = m;
  flat.rotation = 0.0;
  return mtext_box(flat);
}

Extents attdef_box(const Attrib& a) { return text_box(a.text, char_count(a.tag)); }

}  // namespace doc::extents
