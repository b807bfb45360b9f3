#pragma once
// Windows font files that stand in for freely available, metric-compatible font families.
#include <optional>
#include <string>
#include <string_view>

namespace fonts {

// The substitute file for a font file name (Liberation, Open Sans and DejaVu families, keeping
// bold and italic), or none.
std::optional<std::string> substitute_file(std::string_view font_file);
// The free family a font file belongs to (one that Windows installations have no copy of), or none.
std::optional<std::string> substitution_family(std::string_view font_file);

}  // namespace fonts
