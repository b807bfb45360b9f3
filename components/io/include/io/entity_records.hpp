#pragma once
// The seam between the section readers and the entity conversion: a run of entity records (the
// ENTITIES section or one block definition's body) into entities with their owners.
#include <cstdint>
#include <span>
#include <vector>

#include "doc/drawing.hpp"
#include "io/reader_context.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_read {

// Converts the records in file order; adds 1 to `skipped` for every record not converted and
// takes table cells from `table_cells`. Handles that the records lack are taken from the drawing.
std::vector<ReadEntity> convert_entities(std::span<const quill_dxf::DxfRecord> records, doc::Drawing& drawing,
                                         ReaderContext& ctx, std::uint64_t& skipped, std::uint64_t& table_cells);
// convert_entities with each entity already in its own heap object.
std::vector<ReadEntityPtr> convert_entity_ptrs(std::span<const quill_dxf::DxfRecord> records, doc::Drawing& drawing,
                                               ReaderContext& ctx, std::uint64_t& skipped,
                                               std::uint64_t& table_cells);

}  // namespace io::dxf_read
