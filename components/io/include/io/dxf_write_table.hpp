#pragma once
// ACAD_TABLE records: a reference to the table's graphics block, the grid cell by cell and the
// program's TABLE list with the TABLEX payload.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"

namespace io::dxf_write {

class TagWriter;
struct WriteContext;

// Per position of the grid (row by row, rows x cols), whether it lies inside another cell's merge
// span (a span of 0 counts as 1); all false for grids over 1,000,000 cells.
std::vector<bool> table_merge_coverage(const doc::Table& t, std::size_t rows, std::size_t cols);

// Whether the table has a graphics block in the drawing to refer to; one without is left out.
bool table_has_block(const doc::Drawing& d, const doc::Table& t);

void write_table(TagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Table& t,
                 std::string_view owner, bool paper, const WriteContext& ctx);

}  // namespace io::dxf_write
