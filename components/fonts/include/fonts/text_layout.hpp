#pragma once
// One laid-out line of text in text space: x along the baseline from the start of the text, y up,
// baseline at y = 0, in drawing units. Every single-line layout (stroke, outline, SHX) gives one.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fonts/catalog.hpp"
#include "geom/types.hpp"

namespace fonts {

struct GlyphOutline;

// Where one outline glyph of `fills` came from and how its em square lies in text space.
struct GlyphPlacement {
  FontData font;
  std::int32_t face_index = 0;
  std::size_t fill = 0;  // index into TextLayout::fills
  geom::Vec2 origin;     // the pen position
  geom::Vec2 x_axis;     // (width factor × size, 0)
  geom::Vec2 y_axis;     // (slant × size, size); size is the glyph scale × 1000
  std::uint32_t code_point = 0;
  std::uint16_t glyph_id = 0;

  // The placement of a found glyph of a face drawn at the origin with scale s (drawing units per
  // design unit), width factor w and shear t; none for a glyph id past 16 bits or a scale that is
  // not a positive number.
  static std::optional<GlyphPlacement> new_(const GlyphOutline& g, char32_t c, geom::Vec2 origin, double s, double w,
                                            double t);
};

struct TextLayout {
  std::vector<std::vector<geom::Vec2>> strokes;             // open polylines, decorations included
  std::vector<std::vector<std::vector<geom::Vec2>>> fills;  // filled glyphs: closed contours each
  std::vector<GlyphPlacement> glyphs;
  double width = 0.0;  // advance width of the line

  // Appends the placement (pointing at the new fill) when there is one, then the outline; an empty
  // outline without a placement adds nothing.
  void push_glyph(std::vector<std::vector<geom::Vec2>> outline, std::optional<GlyphPlacement> placement);
  // Appends another layout's placements, fills and strokes (the width is left as it is).
  void append(const TextLayout& other);
  // Moves every stroke and fill point and every glyph origin (glyph axes unchanged).
  void translate(geom::Vec2 offset);
  // Maps every point and glyph origin p to R(angle)·(p + offset) + centre; glyph axes rotate.
  void rotate_about(geom::Vec2 centre, double angle, geom::Vec2 offset);
};

// One laid-out character: where it starts and ends along the baseline and its decorations.
struct CharExtent {
  double start = 0.0;
  double end = 0.0;
  bool underline = false;
  bool overline = false;
};
// Underline segments (runs of underlined characters, at −0.2 × height), then overline ones (1.2 ×).
std::vector<std::vector<geom::Vec2>> text_decorations(const std::vector<CharExtent>& extents, double height);

// One decoded character with the underline and overline state it is drawn in.
struct TextChar {
  char32_t code_point = 0;
  bool underline = false;
  bool overline = false;
  friend bool operator==(const TextChar&, const TextChar&) = default;
};

// The characters of a single-line text with its inline codes applied: "%%c", "%%d", "%%p" (diameter,
// degree, plus-minus), "%%%" (a percent sign), "%%nnn" (a code of up to three digits), "%%u" and
// "%%o" (underline and overline on or off), and "\U+XXXX". Anything else is kept as typed.
std::vector<TextChar> decode_text(std::string_view text);

enum class Direction : std::uint8_t { LeftToRight, RightToLeft, Automatic };

}  // namespace fonts
