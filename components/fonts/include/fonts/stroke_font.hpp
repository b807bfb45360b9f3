#pragma once
// "Vellmore Stroke", the vector font the system carries so that every text can be drawn and
// measured without any installed font: single-line strokes on a small integer grid, never filled.
// Grid: x is a digit 0..4; y is a letter, 'c' the baseline (0), 'i' the cap height (6), 'a' and
// 'b' descenders, 'j' to 'l' accents. One grid unit is the text height / 6.
#include <optional>
#include <string_view>
#include <vector>

#include "fonts/text_layout.hpp"
#include "geom/types.hpp"

namespace fonts {

namespace stroke_font {

struct StrokeGlyph {
  double advance = 0.0;     // grid units, before the letter spacing
  std::string_view strokes;  // points of two characters, strokes separated by one blank
};

// The glyph of a code point, or none when the font lacks it.
std::optional<StrokeGlyph> glyph(char32_t c);
// One polyline of grid points per stroke (an empty stroke gives an empty polyline); pairs that are
// not points are skipped.
std::vector<std::vector<geom::Vec2>> parse_strokes(std::string_view strokes);
// Appends the glyph's polylines at pen x, scaled by `unit` (height / 6) and the width factor,
// sheared by the slant; a one-point stroke becomes a dash 0.2 units long.
void place_glyph_strokes(TextLayout& layout, const StrokeGlyph& g, double pen_x, double unit, double width_factor,
                         double slant);
// The box drawn for a character no font has: 4 units wide (`unit_w` = unit × width factor), the
// text height tall.
void push_missing_box(TextLayout& layout, double pen_x, double height, double unit_w);
// Advance of one character at a height and width factor, the letter spacing included. A character
// the font lacks advances as white space, as an outline glyph of a fallback face, or as the
// missing box.
double advance(char32_t c, double height, double width_factor);

// A line laid out in the stroke font: height (not positive or not finite: 1), width factor (not
// finite or near 0: 1), oblique angle in radians. Underline and overline run at −0.2 and 1.2 times
// the height; the width leaves out the letter spacing after the last character.
TextLayout layout_text(std::string_view text, double height, double width_factor, double oblique,
                       Direction direction);
// The width layout_text would give, without building the line.
double text_width(std::string_view text, double height, double width_factor);

// Bidirectional and zero-width format characters: no advance, nothing drawn.
bool is_zero_width(char32_t c);

}  // namespace stroke_font

// The Unicode White_Space characters.
bool is_white_space(char32_t c);
// East-Asian wide characters (Hangul, CJK, kana, full-width forms), measured on a 1000-unit em.
bool is_wide_cjk(char32_t c);

}  // namespace fonts
