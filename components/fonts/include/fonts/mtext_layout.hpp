#pragma once
// Multiline text with its inline formatting codes read into styled runs, laid out in lines (word
// wrap, hard breaks, line spacing, attachment) and drawn as outlines grouped by colour. Dimension
// text, table cells and MTEXT entities all go through `text_outlines`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fonts/font_face.hpp"
#include "fonts/text_layout.hpp"
#include "geom/types.hpp"

namespace fonts::mtext {

struct SpanColor {
  enum class Kind : std::uint8_t { None, Aci, TrueColor };
  Kind kind = Kind::None;
  std::uint32_t value = 0;  // the index (Aci) or 0xRRGGBB (TrueColor)
  friend bool operator==(const SpanColor& a, const SpanColor& b) {
    return a.kind == b.kind && (a.kind == Kind::None || a.value == b.value);
  }
};

struct SpanStyle {
  FontFace face = StrokeFace{};
  SpanColor color;
  double height = 1.0;
  double width_factor = 1.0;
  double oblique = 0.0;  // radians
  bool underline = false;
  bool overline = false;
  std::uint8_t stack_align = 1;  // 0 bottom, 1 centre, 2 top
};

struct TextSpan {
  struct Plain {
    std::string text;
  };
  struct Stack {
    std::string numerator, denominator;
    char32_t separator = '/';
  };
  std::variant<Plain, Stack> content;
  std::size_t style = 0;
};

struct MTextRun {
  enum class Kind : std::uint8_t { Word, Space, Break };
  Kind kind = Kind::Word;
  std::vector<TextSpan> spans;  // Word only, never empty
  std::size_t style = 0;        // Space and Break
};

struct FormattedText {
  std::vector<MTextRun> runs;
  std::vector<SpanStyle> styles;  // entry 0 is the base style
};

// Contents (Unicode escapes already decoded) read into runs; malformed codes change nothing.
FormattedText parse_formatting(std::string_view contents, const SpanStyle& base);

double span_width(const TextSpan& span, const SpanStyle& style);
double space_width(const SpanStyle& style);
// The span's glyphs and decorations with the baseline at y = 0, starting at x.
TextLayout draw_span(const TextSpan& span, const SpanStyle& style, double x);

}  // namespace fonts::mtext

namespace fonts {

struct TextOutlineRequest {
  FontFace face = StrokeFace{};
  geom::Vec2 insertion;
  double height = 1.0;
  double width = 0.0;  // wrap width; 0 no wrapping
  double rotation = 0.0;
  double line_spacing = 1.0;
  double width_factor = 1.0;
  double oblique = 0.0;
  bool exact_spacing = false;
  std::uint8_t attachment = 1;  // 1..9, top-left to bottom-right
};

struct OutlinePiece {
  TextLayout layout;  // drawing coordinates
  mtext::SpanColor color;
};

struct TextOutlines {
  std::vector<OutlinePiece> pieces;
  std::vector<std::string> line_texts;
  geom::Vec2 min{INFINITY, INFINITY}, max{-INFINITY, -INFINITY};  // the rotated text frame's box
  bool truncated = false;
};

// The text laid out and drawn in drawing coordinates. Never fails: bad request values are replaced.
TextOutlines text_outlines(std::string_view text, const TextOutlineRequest& request);

}  // namespace fonts
