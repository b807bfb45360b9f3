#pragma once
// Small group-code helpers of the DXF writers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quill_dxf/tag.hpp"

namespace io::dxf_write {

// Appends (c, x), (c + 10, y), (c + 20, z).
void push_point(std::vector<quill_dxf::DxfTag>& tags, std::int32_t code, double x, double y, double z);

struct StyleRecord {
  std::string name;
  std::string handle;
};

// The handle of the style named so (trimmed, ASCII case ignored), else of "STANDARD", else "0".
std::string style_handle_or_standard(const std::vector<StyleRecord>& styles, std::string_view name);

}  // namespace io::dxf_write
