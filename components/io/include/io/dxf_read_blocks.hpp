#pragma once
// The BLOCKS section walk: one DxfBlock per BLOCK record, with its converted entities.
#include <cstdint>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "geom/types.hpp"
#include "io/entity_records.hpp"
#include "io/dxf_values.hpp"
#include "io/reader_context.hpp"

namespace io::dxf_read {

struct DxfBlock {
  std::string name;  // as written; empty without code 2
  std::string description;
  geom::Vec3 base;
  std::int64_t ref_flags = 0;  // code 70 & 12: external reference (4), overlay (8)
  std::vector<ReadEntity> entities;
};

std::vector<DxfBlock> read_blocks(Tags section, doc::Drawing& drawing, ReaderContext& ctx,
                                  std::uint64_t& table_cells, SkipCounts& skips);

}  // namespace io::dxf_read
