#pragma once
// VIEWPORT records: a layout's viewports with the model view they show, their frozen layers and the
// program's own lists for per-viewport layer colours and names without a layer record.
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "quill_dxf/tag.hpp"

namespace io::dxf_write {

class TagWriter;
struct WriteContext;

// 1000 "VPFROZEN", 1002 "{", one 1000 per name as stored, 1002 "}".
quill_dxf::DxfTags vpfrozen_list(const std::vector<std::string>& names);

// The layout's overall viewport (id 1, marked "PAPERVIEW") when `e` is the first viewport, in store
// order, of a paper layout that has no viewport numbered 1; nothing otherwise. The drawing is not
// changed: the record exists in the file only.
void write_overall_viewport(TagWriter& w, const doc::Drawing& d, const doc::Entity& e, std::string_view owner);

// The viewport's own record (after the overall viewport when one is due).
void write_viewport(TagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Viewport& vp,
                    std::string_view owner, bool paper, const WriteContext& ctx);

}  // namespace io::dxf_write
