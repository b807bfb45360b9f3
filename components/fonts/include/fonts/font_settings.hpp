#pragma once
// The process-wide font settings: the alternate font for missing fonts (FONTALT) and the fonts
// tried, in order, for characters a font lacks (FONTFALLBACK).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fonts {

// Trimmed; empty text or "." clears it; at most 255 characters are kept.
void set_fontalt(std::string_view text);
std::optional<std::string> fontalt();

// Split at "," and ";", names trimmed, empty ones dropped, at most 16 kept.
void set_fontfallback(std::string_view text);
std::vector<std::string> fontfallback();

}  // namespace fonts
