#pragma once
// The drawn form of a dimension: its lines, arrowheads and text in the dimension's own drawing
// coordinates. The scene, the DXF writer (a dimension's anonymous block), the dimension commands and
// EXPLODE all read this one record, so a dimension looks the same wherever it appears.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/dim_style.hpp"
#include "doc/drawing.hpp"
#include "doc/entity_kinds.hpp"
#include "fonts/font_face.hpp"
#include "fonts/text_layout.hpp"
#include "geom/types.hpp"
#include "render/arrowheads.hpp"

namespace render::dim {

using Polyline = std::vector<geom::Vec2>;

struct DimGraphics {
  std::vector<Polyline> lines;
  std::vector<std::uint8_t> line_kinds;  // 0 dimension-line family, 1 extension line; one per line
  std::vector<std::array<geom::Vec2, 3>> fills;
  std::vector<geom::Vec2> text_background;  // 4 corners or empty
  std::vector<std::size_t> text_lines;      // lines belonging to the text (boxes, frames, symbols)
  std::vector<Polyline> text_strokes;
  std::vector<std::vector<Polyline>> text_fills;
  std::vector<fonts::GlyphPlacement> text_glyphs;
  std::string text;      // display text, codes decoded
  std::string raw_text;  // as the kind builder produced it
  std::vector<std::size_t> second_extension_lines;
  geom::Vec2 text_position;
  double measurement = 0.0;
  double text_rotation = 0.0;
  double text_height = 0.0;

  // Lines of fewer than two points are discarded by every push.
  void push_line(Polyline line);
  void push_extension(Polyline line);
  void push_extension_line(std::optional<Polyline> line, bool second);
  void push_text_line(Polyline line);
  // Removes the parts of lines inside the circle; mode 0 dimension lines, 1 extension lines, 2 both.
  void cut_gap(geom::Vec2 centre, double radius, int mode);
};

struct DimTextFont {
  fonts::FontFace face = fonts::StrokeFace{};
  double fixed_height = 0.0;  // 0: the style's text height
  double width_factor = 1.0;
  double oblique = 0.0;  // radians
};

struct DimContext {
  double scale = 1.0;
  double arrow_size = 0.0;
  double text_height = 0.0;
  double text_gap = 0.0;
  double tick_size = 0.0;
  double width_factor = 1.0;
  const doc::Dimension* dimension = nullptr;
  const doc::DimStyle* style = nullptr;  // with the entity's overrides applied
  const DimTextFont* font = nullptr;
  ArrowKind arrow1 = ArrowKind::ClosedFilled;
  ArrowKind arrow2 = ArrowKind::ClosedFilled;
  bool use_ticks = false;

  // Width and height of the text laid out in the context's font (middle-centre frame).
  std::pair<double, double> measure_text(std::string_view text) const;
  // Draws an arrowhead (or tick) into g; returns how far the dimension line stays back from the tip.
  double draw_arrow(DimGraphics& g, ArrowKind kind, geom::Vec2 tip, geom::Vec2 direction) const;
  // The text laid out centred on `centre`, rotated by `angle`.
  fonts::TextLayout layout_text(std::string_view text, geom::Vec2 centre, double angle) const;
};

// The extension line from near `origin` to just beyond the dimension-line point, or none when they coincide.
std::optional<Polyline> extension_line(geom::Vec2 origin, geom::Vec2 dim_point, const doc::DimStyle& style,
                                       double scale);
// Appends segment a-b to the last polyline when it ends exactly at a, else as a new polyline.
void append_segment(std::vector<Polyline>& list, geom::Vec2 a, geom::Vec2 b);
// The display text made safe for an MTEXT entity ("⌀" as "%%c", percent signs before codes escaped).
std::string text_for_mtext(std::string_view text);

// A measured length as dimension text under the resolved style.
std::string format_length_text(double value, const doc::DimStyle& style);
// An angle in radians as dimension text: unit 0 degrees, 1 degrees/minutes/seconds, 2 gradians, 3 radians.
std::string format_angle_text(double radians, std::uint8_t unit, int decimals, std::uint8_t zero_suppression);

// The kind builders: each pushes its kind's lines and arrowheads, sets raw_text and measurement,
// and may change the text angle and position.
void linear_graphics(const DimContext& c, DimGraphics& g, double& angle, geom::Vec2& pos);
void angular_graphics(const DimContext& c, DimGraphics& g, double& angle, geom::Vec2& pos);
void jogged_radius_graphics(const DimContext& c, DimGraphics& g, double& angle, geom::Vec2& pos);
void radial_graphics(const DimContext& c, DimGraphics& g, double& angle, geom::Vec2& pos);
void ordinate_graphics(const DimContext& c, DimGraphics& g, double& angle, geom::Vec2& pos, bool x_type);
void arc_length_graphics(const DimContext& c, DimGraphics& g, double& angle, geom::Vec2& pos);

// The complete graphics of a dimension under its named style (overrides applied here). Never fails.
DimGraphics build_graphics(const doc::Dimension& d, const doc::DimStyle& style, double fallback_scale,
                           const DimTextFont& font);
DimGraphics build_graphics_default_font(const doc::Dimension& d, const doc::DimStyle& style, double fallback_scale);

// DIMSCALE from the header (1 when missing or unreadable) under the style: the style's own scale
// when positive, else the header's when positive, else 1. No style reads as the standard one.
double effective_scale(const doc::Drawing& drawing, const doc::DimStyle* style);
// The dimension text's font from the style's text style (the stroke font when it is missing).
DimTextFont text_font(const doc::Drawing& drawing, const doc::DimStyle& style);
// The graphics a dimension shows: its style found by name (else the standard style), its overrides,
// DIMSCALE and its text style's font.
DimGraphics dimension_display_geometry(const doc::Drawing& drawing, const doc::Dimension& d);

}  // namespace render::dim
