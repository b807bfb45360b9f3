#pragma once
// DIMENSION records and their extended data, and the caret escapes of record texts.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity.hpp"
#include "io/dxf_read_state.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_read {

using quill_dxf::TagSpan;

// "^ " gives "^", "^I" a tab, "^J" a line feed when `line_feeds` (else kept as written); a caret
// before anything else stays and that character starts the next step.
std::string decode_carets(std::string_view text, bool line_feeds);
// Applies `transform` to the code-1 texts (and code 3 of ATTDEF) of a TEXT, ATTRIB, ATTDEF or
// DIMENSION record, up to its first 101 tag; other records are left alone.
void map_text_values(std::string_view type, quill_dxf::DxfTags& tags,
                     const std::function<std::string(std::string_view)>& transform);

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
