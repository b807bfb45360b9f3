#pragma once
// Small pieces of the extended-data lists: the viewport colour list both ways, the integer reading of
// a tag's text and the joining of name texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/color.hpp"
#include "quill_dxf/sections.hpp"
#include "quill_dxf/tag.hpp"

namespace io::dxf_write {

// The VPCOLORS list of a viewport's per-layer colours: the name, the braces and one (layer name,
// colour text) pair of 1000 tags per override, in order.
quill_dxf::DxfTags vp_colour_list(const std::vector<std::pair<std::string, doc::Color>>& overrides);

}  // namespace io::dxf_write

namespace io::xdata {

// One pair of the VPCOLORS list; none when the colour text names no colour.
std::optional<std::pair<std::string, doc::Color>> colour_pair(std::string_view layer, std::string_view colour);

// The pairs of a VPCOLORS list's items: the texts of its first 8,192 tags' 1000 codes taken two by
// two (an odd last text is dropped), unreadable colours left out.
std::vector<std::pair<std::string, doc::Color>> vp_colours(quill_dxf::TagSpan items);

// The tag's text, trimmed, as a decimal integer with an optional sign and nothing else; none for
// anything else or a number outside 64 bits.
std::optional<std::int64_t> int_text(const quill_dxf::DxfTag& tag);

// Appends the texts of the code 2 and 3 tags, in order, to `text`.
void append_name_texts(quill_dxf::TagSpan tags, std::string& text);

}  // namespace io::xdata
