#pragma once
// ACAD_TABLE records: the grid, row heights, column widths and cells, the program's TABLE list and
// the TABLEX payload of row and cell styles, formulas, breaks and the data link.
#include <cstdint>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity_kinds.hpp"
#include "io/dxf_read_state.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_read {

// The table of a record, taking its cells from the read's cell budget; a table the budget no longer
// covers keeps only its insertion point. Records the style handle of a table without the program's
// TABLE list for finish_tables.
doc::Table convert_table(quill_dxf::TagSpan tags, doc::Handle handle, std::uint64_t& cell_budget, DxfReadState& state);

// Lays the TABLEX payload of the record's VELLMORE data over the table; an unusable payload changes
// nothing.
void apply_table_extras(quill_dxf::TagSpan tags, doc::Table& table);

// Once the whole file is read: tables that named only their style object take its name.
void finish_tables(const std::vector<quill_dxf::DxfSection>& sections, const DxfReadState& state, doc::Drawing& d);

}  // namespace io::dxf_read
