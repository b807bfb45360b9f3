#pragma once
// Feature control frames: the GDT symbol table, the coded frame text parsed into rows and compartments,
// and the frame laid out as lines, symbol shapes and texts.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geom/types.hpp"

namespace doc {

using geom::Vec2;

// A GDT symbol code, 0 (position) to 18 (projected tolerance zone).
using GdtSymbol = std::uint8_t;

namespace gdt {
inline constexpr GdtSymbol kPosition = 0, kDiameter = 14, kMmc = 15, kLmc = 16, kRfs = 17, kProjected = 18;
inline constexpr std::uint8_t kNone = 255;
// The character of the GDT symbol font for a code (codes above 18 give 'p').
char glyph(GdtSymbol code);
// "position", "concentricity", ...; empty for codes above 18.
std::string_view name(GdtSymbol code);
// The code of a lower-case glyph letter, or none.
std::optional<GdtSymbol> from_glyph(char c);
// "{\Fgdt;" + glyph + "}".
std::string glyph_text(GdtSymbol code);
// A user's word for a symbol ("True Position", "mmc", "%%c", ...), or none.
std::optional<GdtSymbol> parse(std::string_view word);
}  // namespace gdt

struct ToleranceCell {
  std::string value;
  std::optional<std::string> modifier;  // a word for a material condition
  bool diameter = false;
};

struct DatumRef {
  std::string value;
  std::optional<std::string> modifier;
};

struct ToleranceRow {
  std::optional<GdtSymbol> symbol;
  std::optional<ToleranceCell> tol1;
  std::optional<ToleranceCell> tol2;
  std::vector<DatumRef> datums;  // the first 3 are used
};

// One feature control frame as the commands collect it.
struct ToleranceSpec {
  std::vector<ToleranceRow> rows;  // the first 8 are used
  std::string height;              // of the projected tolerance zone
  bool projected = false;
  std::string datum_id;
};

// User text made safe inside a frame: at most 256 characters, braces and backslashes escaped.
std::string escape_gdt_text(std::string_view text);
std::string tolerance_cell_text(const std::optional<ToleranceCell>& cell);
// The coded frame text: compartments joined with "%%v", rows with "^J".
std::string tolerance_frame_text(const ToleranceSpec& frame);

struct FrameItem {
  bool symbol = false;
  std::string text;       // a text run
  GdtSymbol code = 0;     // a symbol
  friend bool operator==(const FrameItem&, const FrameItem&) = default;
};
using FrameCompartment = std::vector<FrameItem>;
using FrameRow = std::vector<FrameCompartment>;

struct SymbolShape {
  enum class Kind : std::uint8_t { Polyline, Circle, Arc, Triangle };
  Kind kind = Kind::Polyline;
  std::vector<Vec2> points;  // polyline and triangle
  Vec2 center;               // circle and arc
  double radius = 0.0;
  double start = 0.0;  // arc, radians, counter-clockwise to end
  double end = 0.0;
  friend bool operator==(const SymbolShape&, const SymbolShape&) = default;
};

struct FrameText {
  std::string text;
  Vec2 position;  // start of the baseline
  double height = 0.0;
  double rotation = 0.0;
  friend bool operator==(const FrameText&, const FrameText&) = default;
};

struct FrameLayout {
  std::vector<std::pair<Vec2, Vec2>> lines;
  std::vector<SymbolShape> shapes;
  std::vector<FrameText> texts;
  geom::Extents bounds;
};

// Width of a text at a height.
using TextMeasure = std::function<double(std::string_view text, double height)>;

// Rows (at most 8) of compartments (at most 12) of text runs and symbols; never fails.
std::vector<FrameRow> parse_tolerance_text(std::string_view text);
// The shapes of a symbol in the unit square, y upward.
std::vector<SymbolShape> gdt_symbol_shapes(GdtSymbol code);
// The frame of a coded tolerance text placed at `insert`, turned by `rotation`.
FrameLayout layout_tolerance_frame(std::string_view text, Vec2 insert, double rotation, double height, double gap,
                                   const TextMeasure& measure);

}  // namespace doc
