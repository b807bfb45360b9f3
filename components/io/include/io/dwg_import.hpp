#pragma once
// Repairs applied to the DXF text that the DWG bridge produces before it is read.
#include <optional>
#include <string>
#include <string_view>

namespace io::dwg_import {

// Turns the start and end angles (codes 50 and 51) of elliptic-arc edges of hatch boundaries from
// radians into degrees. None when nothing changed, so the caller keeps its text without a copy.
std::optional<std::string> fix_hatch_angles(std::string_view dxf_text);

}  // namespace io::dwg_import
