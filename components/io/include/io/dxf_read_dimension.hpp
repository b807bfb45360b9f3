#pragma once
// DIMENSION records and their extended data, and the caret escapes of record texts.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity.hpp"
#include "io/dxf_carets.hpp"
#include "io/dxf_read_state.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_read {

using quill_dxf::TagSpan;

// The record's own groups: kind, points, text, style, measurement, flags and block.
doc::Dimension convert_dimension(TagSpan tags, const doc::Common& props);
// Completes a dimension from its extended data: style overrides, associations, arc length, marks and
// the oblique angle of code 52.
void finish_dimension(TagSpan tags, doc::Dimension& dim, const DxfReadState& state);

}  // namespace io::dxf_read

namespace io::xdata {
std::vector<doc::DimAssoc> read_assoc_list(quill_dxf::TagSpan tags);
std::optional<geom::Vec3> read_arclen_list(quill_dxf::TagSpan tags);
doc::DimMarks read_marks_list(quill_dxf::TagSpan tags);
}  // namespace io::xdata
