#pragma once
// One laid-out line of text in text space: x along the baseline from the start of the text, y up,
// baseline at y = 0, in drawing units. Every single-line layout (stroke, outline, SHX) gives one.
#include <cstdint>
#include <string_view>
#include <vector>

#include "fonts/catalog.hpp"
#include "geom/types.hpp"

namespace fonts {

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
};

struct TextLayout {
  std::vector<std::vector<geom::Vec2>> strokes;             // open polylines, decorations included
  std::vector<std::vector<std::vector<geom::Vec2>>> fills;  // filled glyphs: closed contours each
  std::vector<GlyphPlacement> glyphs;
  double width = 0.0;  // advance width of the line
};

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
