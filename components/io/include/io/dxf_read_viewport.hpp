#pragma once
// VIEWPORT records: placement on the sheet, the model view shown, status flags, clipping entity and
// the per-viewport layer settings.
#include "doc/entity_kinds.hpp"
#include "io/dxf_read_state.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_read {

// The viewport of a VIEWPORT record. Frozen layers come from the 331/341 layer handles (looked up in
// the state's layer names) and then from the VELLMORE "VPFROZEN" list, each name once.
doc::Viewport convert_viewport(quill_dxf::TagSpan tags, const DxfReadState& state);

}  // namespace io::dxf_read
