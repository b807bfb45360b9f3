#include "io/dxf_write_values.hpp"

#include "doc/text_util.hpp"

namespace io::dxf_write {

void push_point(std::vector<quill_dxf::DxfTag>& tags, std::int32_t code, double x, double y, double z) {
  tags.push_back(quill_dxf::DxfTag::real(code, x));
  tags.push_back(quill_dxf::DxfTag::real(code + 10, y));
  tags.push_back(quill_dxf::DxfTag::real(code + 20, z));
}

std::string style_handle_or_standard(const std::vector<StyleRecord>& styles, std::string_view name) {
  std::string_view wanted = doc::trim(name);
  for (const auto& s : styles) {
    if (doc::iequals(s.name, wanted)) return s.handle;
  }
  for (const auto& s : styles) {
    if (doc::iequals(s.name, "STANDARD")) return s.handle;
  }
  return "0";
}

}  // namespace io::dxf_write
