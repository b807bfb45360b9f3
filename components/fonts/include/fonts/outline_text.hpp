#pragma once
// Single-line text measured and laid out in an outline face, in drawing units: every glyph scaled
// by the text height over the cap height of the face it comes from.
#include <optional>
#include <string_view>
#include <vector>

#include "fonts/glyph.hpp"
#include "fonts/text_layout.hpp"

namespace fonts {

// The glyph's contours at origin (ox, oy): (ox + s·w·x + t·y', y') with y' = oy + s·y.
std::vector<std::vector<geom::Vec2>> place_glyph_contours(const GlyphOutline& g, double ox, double oy, double s,
                                                          double w, double t);

// The width of a line in the face (the height as given); none when the face does not open.
std::optional<double> text_width(const FaceRef& face, std::string_view text, double height, double width_factor);
// The line as filled glyphs with their placements, underline and overline; none when the face
// does not open. A negative width factor gives a negative width.
std::optional<TextLayout> layout_outline_text(const FaceRef& face, std::string_view text, double height,
                                              double width_factor, double oblique, Direction direction);

// Design units per em used to scale a fallback glyph: 1000 for wide East-Asian characters (so they
// keep the size of the text's own face), the glyph's cap height otherwise.
double wide_glyph_scale(char32_t c, const GlyphOutline& g);

}  // namespace fonts
