#pragma once
// The blocks read from BLOCKS into the drawing: model and paper space contents, block definitions
// with their settings, external-reference data and associative arrays.
#include <vector>

#include "doc/array_params.hpp"
#include "doc/drawing.hpp"
#include "io/dxf_read_blocks.hpp"
#include "io/dxf_read_layouts.hpp"
#include "io/reader_context.hpp"

namespace io::dxf_read {

void build_blocks(doc::Drawing& drawing, std::vector<DxfBlock> blocks, ReaderContext& ctx,
                  const LayoutMapping& mapping);

// Whether array parameters fit a block's entities (one block reference per item, in item order);
// on success fills the source and the replaced items' blocks.
bool match_array_items(doc::ArrayParams& params, const doc::EntityStore& store);

}  // namespace io::dxf_read
