#pragma once
// Names of the plot-style objects that layers and entities refer to by handle.
#include <string>
#include <unordered_map>
#include <vector>

#include "quill_dxf/sections.hpp"

namespace io::dxf_read {

// Upper-case handle text -> plot style name, from the dictionary that the root dictionary's
// ACAD_PLOTSTYLENAME entry names; empty when there is none.
std::unordered_map<std::string, std::string> read_plot_style_names(const std::vector<quill_dxf::DxfSection>& sections);

}  // namespace io::dxf_read
