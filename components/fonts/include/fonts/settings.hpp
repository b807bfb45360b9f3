#pragma once
// FONTALT and FONTFALLBACK: the process-wide settings for a missing font and for characters a
// text's own font lacks. Not stored in drawings; any text is accepted and normalised.
#include <string>
#include <string_view>
#include <vector>

namespace fonts {

// Trimmed; exactly "." clears it; otherwise its first 255 characters. It may hold a font name, a
// comma and a big-font name.
void set_font_alt(std::string_view value);
std::string font_alt();

// Split at every "," and ";", each piece trimmed; empty pieces and "." dropped; each name cut to
// 255 characters and at most 16 names kept, in order.
void set_font_fallback(std::string_view value);
// The names joined with ", " (empty for none); writing it back gives the same list.
std::string font_fallback();
std::vector<std::string> font_fallback_names();

}  // namespace fonts
