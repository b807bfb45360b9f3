#pragma once
// The layout of a table broken into fragments, and what derives from it: grip points, the cell
// under a point and the table's box.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/entity_kinds.hpp"

namespace doc {

struct TableFragment {
  std::vector<std::uint32_t> rows;  // row indices in the order shown
  Vec2 offset;                      // top-left corner in drawing coordinates
  friend bool operator==(const TableFragment&, const TableFragment&) = default;
};

// Never empty: an unbroken table is one fragment at its insertion point.
std::vector<TableFragment> table_fragments(const Table& table);
// The insertion point, then the offsets of the second and later fragments of a broken table.
std::vector<Vec2> table_grip_points(const Table& table);
// (row, column) of the cell under the point, or none.
std::optional<std::pair<std::uint32_t, std::uint32_t>> table_cell_at(const Table& table, Vec2 p);
// The union of the fragment rectangles; empty when no corner is finite.
geom::Extents table_extents(const Table& table);
// Whether the table is laid out in fragments at all.
bool table_is_broken(const Table& table);

}  // namespace doc
