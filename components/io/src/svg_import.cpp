#include "io/svg_import.hpp"

#include "io/io.hpp"

namespace io {

std::expected<doc::Drawing, LoadError> read_svg(std::string_view) {
  // The SVG reader itself is not written yet; say so instead of guessing at the content.
  return std::unexpected(LoadError::message(std::string(kSvgImportMissing)));
}

}  // namespace io
