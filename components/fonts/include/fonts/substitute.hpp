#pragma once
// Windows font files that stand in for freely available, metric-compatible font families.
#include <optional>
#include <string>
#include <string_view>

namespace fonts {

// The substitute file for a font file name (Liberation, Open Sans and DejaVu families, keeping
// bold and italic), or none.
std::optional<std::string> substitute_file(std::string_view font_file);

}  // namespace fonts
