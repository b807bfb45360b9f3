#pragma once
// MLINE records, and the MLINESTYLE objects that give the drawing its multiline styles.
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_read {

// The multiline with its own style copy rebuilt from the first vertex's element parameters, and the
// cuts of every element at every vertex.
doc::MLine convert_mline(quill_dxf::TagSpan tags);

// One MLINESTYLE object into a style; none for other records and for a style without a name.
std::optional<doc::MLineStyle> read_mline_style(std::string_view type, quill_dxf::TagSpan tags);

// Merges the file's multiline styles into the drawing's list (same name, any case: replaced in place)
// and refreshes the style copy of every multiline whose style has as many elements.
void read_mline_styles(const std::vector<quill_dxf::DxfSection>& sections, doc::Drawing& d);

}  // namespace io::dxf_read
