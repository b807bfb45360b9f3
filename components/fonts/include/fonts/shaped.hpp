#pragma once
// Lines that need shaping (right-to-left scripts, Thai): ordered visually, split by the source of
// their glyphs (stroke font, an outline face, the missing box), outline segments shaped by
// HarfBuzz. Gives the same layout as the simple layouts.
#include <optional>
#include <string_view>

#include "fonts/catalog.hpp"
#include "fonts/text_layout.hpp"

namespace fonts {

// The line, or none (refused: no character, or more than 10,000) so that the caller lays it out
// simply. Without a primary face, characters the stroke font has are drawn with it.
std::optional<TextLayout> layout_shaped(const std::optional<FaceRef>& primary, std::string_view text, double height,
                                        double width_factor, double oblique, Direction direction);
// Whether a line holds a character that calls for the shaped layout (right-to-left or Thai).
bool needs_shaping(std::string_view text);

}  // namespace fonts
