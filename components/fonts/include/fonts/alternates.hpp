#pragma once
// The process-wide font stand-ins: the alternate font used when a drawing's font is missing
// (FONTALT) and the fallback list searched for characters a font lacks (FONTFALLBACK).
#include <string>
#include <string_view>

namespace fonts {

std::string font_alt();
// Trimmed, at most 255 characters kept; "." alone stores no alternate.
void set_font_alt(std::string_view name);
// The fallback names joined by ", ".
std::string font_fallback();
// Replaces the list from comma- or semicolon-separated names (blank names skipped).
void set_font_fallback(std::string_view names);

}  // namespace fonts
