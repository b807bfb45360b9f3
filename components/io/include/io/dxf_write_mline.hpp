#pragma once
// MLINE records and the multiline style objects: the ACAD_MLINESTYLE dictionary and one MLINESTYLE per
// style of the drawing.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity.hpp"
#include "doc/mline_style.hpp"
#include "quill_dxf/tag.hpp"

namespace io::dxf_write {

struct MLineStyleObjects {
  std::string dictionary;
  std::vector<std::string> handles;  // one per style of the drawing, in its order
};

// The dictionary and the style objects, owned by `owner` (the named object dictionary).
quill_dxf::DxfTags write_mline_style_objects(std::span<const doc::MLineStyle> styles, const MLineStyleObjects& objects,
                                             std::string_view owner);

// The MLINE record's groups after the common header; `style_handle` names its MLINESTYLE.
quill_dxf::DxfTags mline_body(const doc::MLine& m, std::string_view style_handle);

// The handle of the style named `name` (any case, blanks around ignored), else of "STANDARD", else "0".
std::string mline_style_handle(std::span<const doc::MLineStyle> styles, const MLineStyleObjects& objects,
                               std::string_view name);

}  // namespace io::dxf_write
