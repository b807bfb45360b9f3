#pragma once
// Finding an installed outline face by the font name a text style, an MTEXT code or a setting
// gives: a file name or stem first, then a search by the names stored inside the font files.
// Every answer is remembered, found or not.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "fonts/catalog.hpp"

namespace fonts {

// Trimmed, lower-cased in ASCII, trailing ".ttf" runs removed, then ".otf", ".ttc" and ".otc".
std::string prepare_font_name(std::string_view name);
// The text without " ", "-" and "_", in lower case (full mapping: a letter may become several).
std::string name_key(std::string_view text);
// How many style words ("bold", "italic", "mono"...) the candidate's name key holds that the
// query key does not ("semibold" holds "bold" too).
std::size_t style_token_penalty(std::string_view candidate, std::string_view query_key);

// The face for a font name, or none; SHX and built-in stroke-font names always answer none.
// Runs under the catalogue lock.
std::optional<FaceRef> find_outline_face(std::string_view name);
// The same in a given catalogue (whose lock the caller holds).
std::optional<FaceRef> find_outline_face_in(FontCatalog& catalog, std::string_view name);

}  // namespace fonts
