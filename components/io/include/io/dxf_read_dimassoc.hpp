#pragma once
// DIMASSOC objects: the geometry a dimension's points follow, for dimensions read without the
// program's own association list.
#include "doc/drawing.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_read {

// Gives the dimension the object names (in model space or a paper layout) its associations, when it
// has none yet; points whose reference cannot be resolved are left out.
void apply_dim_assoc_object(doc::Drawing& d, quill_dxf::TagSpan tags);

}  // namespace io::dxf_read
