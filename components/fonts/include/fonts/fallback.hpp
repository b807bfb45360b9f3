#pragma once
// Finding an installed face for a character the text's own face lacks: FONTFALLBACK and FONTALT
// first, then faces known to suit the character's script, then a bounded scan of the installed
// fonts, broad-coverage ones first. Every answer is remembered per character.
#include <optional>

#include "fonts/catalog.hpp"

namespace fonts {

// Whether the face opens and its character map maps the character to a glyph.
bool has_glyph(const FaceRef& face, char32_t c);

// A face that has the character, or none (white space, control, private-use and non-characters
// never have one).
std::optional<FaceRef> fallback_face(char32_t c);
// The script stage and the scan in a given catalogue (whose lock the caller holds); the settings
// are not consulted.
std::optional<FaceRef> fallback_face_in(FontCatalog& catalog, char32_t c);

}  // namespace fonts
