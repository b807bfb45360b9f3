#pragma once
// Single-line text entities (TEXT, attributes and their definitions) laid out in their style's
// face and moved into drawing space by alignment, fit, rotation and mirroring.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "fonts/font_face.hpp"
#include "fonts/text_layout.hpp"
#include "geom/types.hpp"

namespace fonts::text_placement {

enum class VAlign : std::uint8_t { Baseline = 0, Bottom = 1, Middle = 2, Top = 3 };
enum class HAlign : std::uint8_t { Left = 0, Center = 1, Right = 2, Aligned = 3, Middle = 4, Fit = 5 };

struct TextPlacement {
  std::optional<geom::Vec2> alignment_point;
  geom::Vec2 insertion_point;
  double height = 1.0;
  double rotation = 0.0;  // radians
  double width_factor = 1.0;
  double oblique = 0.0;  // radians
  bool backwards = false;
  bool upside_down = false;
  VAlign valign = VAlign::Baseline;
  HAlign halign = HAlign::Left;
};

struct PlacedText {
  TextLayout layout;  // in drawing space
  geom::Vec2 min, max;  // bounds; empty: +inf .. -inf
};

// The line in a face: SHX, outline (the stroke font when the face does not open), or stroke.
TextLayout layout_in_face(const FontFace& face, std::string_view text, double height, double width_factor,
                          double oblique);
// The offset from the alignment anchor to the text origin, in text space.
geom::Vec2 alignment_offset(const FontFace& face, const TextLayout& layout, double height, HAlign h, VAlign v);
PlacedText layout_text_entity(const FontFace& face, std::string_view text, const TextPlacement& p);
// The start of the baseline for an alignment (what a DXF file stores as the first point).
geom::Vec2 start_point(const FontFace& face, std::string_view text, const TextPlacement& p);

}  // namespace fonts::text_placement
