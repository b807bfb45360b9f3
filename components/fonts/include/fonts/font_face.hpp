#pragma once
// The font a text style draws with, resolved from its font and big-font names: an installed
// outline face, an SHX face, or the built-in stroke font as the last resort. Callers copy it
// freely; the fonts it refers to are shared.
#include <string_view>
#include <variant>

#include "fonts/catalog.hpp"
#include "fonts/shx_face.hpp"

namespace fonts {

struct StrokeFace {
  friend bool operator==(const StrokeFace&, const StrokeFace&) = default;
};
struct OutlineFace {
  FaceRef face;
  friend bool operator==(const OutlineFace&, const OutlineFace&) = default;
};
struct ShxFaceRef {
  shx::ShxFacePtr face;
};
using FontFace = std::variant<StrokeFace, OutlineFace, ShxFaceRef>;

// The name of the built-in stroke font.
inline constexpr std::string_view kStrokeFontName = "Vellmore Stroke";

// Outline face by name first; then SHX files for the font and the big font, FONTALT standing in
// for either when missing; then FONTALT as an outline face; then the stroke font. Never fails.
FontFace load_face(std::string_view font_name, std::string_view big_font_name, bool vertical);

}  // namespace fonts
