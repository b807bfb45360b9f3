#pragma once
// Opening a drawing from the bytes of a file: DWG through the DWG bridge, SVG through the SVG
// import, DXF and everything else through the DXF reader.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "doc/drawing.hpp"
#include "io/load_error.hpp"

namespace io {

struct LoadedDrawing {
  doc::Drawing drawing;
  // The DXF text read for a DWG input, after its repairs; none for other inputs.
  std::optional<std::string> converted_dxf;
};

// Input limit and DXF output limit handed to the DWG bridge.
inline constexpr std::uint64_t kDwgInputLimit = 536'870'912;
inline constexpr std::uint64_t kDwgOutputLimit = 1'073'741'824;

// Opens the whole content of a file; the name only serves its extension.
std::expected<LoadedDrawing, LoadError> load(std::string_view bytes, std::string_view name);

// True when the bytes start like a DWG file: "AC10" and two ASCII digits, at least 7 bytes.
bool looks_like_dwg(std::string_view bytes);

// Rewrites the DWG bridge's wording of a report into the program's own.
std::string rebrand_dwg_report(std::string_view text);

}  // namespace io
