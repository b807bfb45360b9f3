#pragma once
// Importing SVG and SVGZ files as drawings.
#include <expected>
#include <string_view>

#include "doc/drawing.hpp"
#include "io/load_error.hpp"

namespace io {


inline constexpr std::string_view kSvgImportMissing = "SVG import is not available in this build";

// A new drawing from SVG or SVGZ bytes, or a message error.
std::expected<doc::Drawing, LoadError> read_svg(std::string_view bytes);

}  // namespace io
