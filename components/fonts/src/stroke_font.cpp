#include "fonts/stroke_font.hpp"

#include <algorithm>

#include "fonts/glyph.hpp"
#include "fonts/outline_text.hpp"
#include "stroke_glyphs.hpp"

namespace fonts {

namespace stroke_font {

namespace {

constexpr double kLetterSpacing = 1.6;  // grid units after every glyph
constexpr double kGlyphsPerHeight = 6.0;
constexpr double kMissingBoxAdvance = (4 + kLetterSpacing) / kGlyphsPerHeight;
constexpr double kWhiteSpaceAdvance = (2.4 + kLetterSpacing) / kGlyphsPerHeight;

}  // namespace

std::optional<StrokeGlyph> glyph(char32_t c) {
  const auto it = std::lower_bound(kGlyphRows.begin(), kGlyphRows.end(), c,
                                   [](const GlyphRow& r, char32_t v) { return r.code_point < v; });
  if (it == kGlyphRows.end() || it->code_point != c) return std::nullopt;
  return StrokeGlyph{it->advance, it->strokes};
}

std::vector<std::vector<geom::Vec2>> parse_strokes(std::string_view strokes) {
  std::vector<std::vector<geom::Vec2>> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = strokes.find(' ', start);
    const std::string_view s = strokes.substr(start, end == std::string_view::npos ? end : end - start);
    std::vector<geom::Vec2> line;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
      if (s[i] > '/' && s[i + 1] > '`') line.push_back({double(s[i] - '0'), double(s[i + 1] - 'a' - 2)});
    }
    out.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

void place_glyph_strokes(TextLayout& layout, const StrokeGlyph& g, double pen_x, double unit, double width_factor,
                         double slant) {
  if (g.strokes.empty()) return;
  for (auto& line : parse_strokes(g.strokes)) {
    for (auto& p : line) p = {p.x * unit * width_factor + slant * (p.y * unit) + pen_x, p.y * unit};
    if (line.size() == 1) line.push_back(line.front() + geom::Vec2{0.2 * unit, 0.0});
    layout.strokes.push_back(std::move(line));
  }
}

void push_missing_box(TextLayout& layout, double pen_x, double height, double unit_w) {
  const double right = pen_x + 4 * unit_w;
  layout.strokes.push_back({{pen_x, 0}, {right, 0}, {right, height}, {pen_x, height}, {pen_x, 0}});
}

double advance(char32_t c, double height, double width_factor) {
  if (is_zero_width(c)) return 0.0;
  if (auto g = glyph(c)) return (g->advance + kLetterSpacing) / kGlyphsPerHeight * height * width_factor;
  if (is_white_space(c)) return kWhiteSpaceAdvance * height * width_factor;
  if (auto outline = fallback_glyph(c))
    return width_factor * (height / wide_glyph_scale(c, **outline)) * (*outline)->advance;
  return kMissingBoxAdvance * height * width_factor;
}

bool is_zero_width(char32_t c) {
  return (c >= 0x2060 && c <= 0x2069) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         c == 0x061C || c == 0xFEFF;
}

}  // namespace stroke_font

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_wide_cjk(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace fonts
