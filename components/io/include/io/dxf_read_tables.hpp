#pragma once
// The TABLES section: layers, linetypes, text and dimension styles, named UCSs and views and the
// viewport configurations, and the handle-to-name maps that later sections resolve references with.
#include <unordered_map>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_values.hpp"
#include "io/reader_context.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_read {

void read_tables(Tags section, doc::Drawing& drawing, ReaderContext& ctx);

// Upper-cased STYLE handle -> the text by which a complex linetype names its style: the style's
// name when not empty, else its font file.
std::unordered_map<std::string, std::string> style_ref_map(const std::vector<quill_dxf::DxfRecord>& records);

// True when the extended data marks the record annotative ("AcadAnnotative", "AnnotativeData").
bool annotative_flag(Tags record);

}  // namespace io::dxf_read
