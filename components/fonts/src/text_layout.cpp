#include "fonts/text_layout.hpp"

#include <cmath>

namespace fonts {

void TextLayout::push_glyph(std::vector<std::vector<geom::Vec2>> outline, std::optional<GlyphPlacement> placement) {
  if (outline.empty() && !placement) return;
  if (placement) {
    placement->fill = fills.size();
    glyphs.push_back(std::move(*placement));
  }
  fills.push_back(std::move(outline));
}

void TextLayout::append(const TextLayout& other) {
  const std::size_t base = fills.size();
  for (GlyphPlacement g : other.glyphs) {
    g.fill += base;
    glyphs.push_back(std::move(g));
  }
  fills.insert(fills.end(), other.fills.begin(), other.fills.end());
  strokes.insert(strokes.end(), other.strokes.begin(), other.strokes.end());
}

namespace {

// Applies f to every stroke point, fill point and glyph origin.
template <class F>
void for_each_point(TextLayout& l, F f) {
  for (auto& line : l.strokes)
    for (auto& p : line) p = f(p);
  for (auto& fill : l.fills)
    for (auto& contour : fill)
      for (auto& p : contour) p = f(p);
  for (auto& g : l.glyphs) g.origin = f(g.origin);
}

}  // namespace

void TextLayout::translate(geom::Vec2 offset) {
  for_each_point(*this, [&](geom::Vec2 p) { return p + offset; });
}

void TextLayout::rotate_about(geom::Vec2 centre, double angle, geom::Vec2 offset) {
  const double c = std::cos(angle), s = std::sin(angle);
  auto rot = [&](geom::Vec2 v) { return geom::Vec2{c * v.x - s * v.y, s * v.x + c * v.y}; };
  for_each_point(*this, [&](geom::Vec2 p) { return rot(p + offset) + centre; });
  for (auto& g : glyphs) {
    g.x_axis = rot(g.x_axis);
    g.y_axis = rot(g.y_axis);
  }
}

}  // namespace fonts
