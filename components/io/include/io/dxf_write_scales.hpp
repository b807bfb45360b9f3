#pragma once
// The annotation scales of the drawing as the ACAD_SCALELIST dictionary and one SCALE object each.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "quill_dxf/tag.hpp"

namespace io::dxf_write {

struct ScaleObjects {
  std::string dictionary;            // empty: the file version has no scale list
  std::vector<std::string> handles;  // one per scale of the drawing, in its order
  std::vector<std::string> entries;  // the dictionary entry name of each
};

// The entry name of each scale: the one its SCALE object had in the input (so that the kept records
// naming that object find it again), else the next free "A<n>".
std::vector<std::string> scale_entry_names(const doc::Drawing& d);

// The dictionary and the scale objects, owned by `owner` (the named object dictionary).
quill_dxf::DxfTags write_scale_objects(std::span<const doc::AnnoScale> scales, const ScaleObjects& objects,
                                       std::string_view owner);

}  // namespace io::dxf_write
