#pragma once
// Where the ENTITIES records go (model space or a layout) and the draw order of every space.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "doc/drawing.hpp"
#include "io/entity_records.hpp"
#include "io/dxf_read_layouts.hpp"
#include "io/dxf_read_objects.hpp"
#include "io/reader_context.hpp"

namespace io::dxf_read {

// None: model space; otherwise the layout name. A set paper-space flag never gives model space.
std::optional<std::string> layout_of_owner(const std::optional<std::string>& owner, bool paper_space,
                                           const ReaderContext& ctx,
                                           const std::unordered_map<std::string, std::string>& block_layouts,
                                           const std::string& default_layout);

// Puts the records into model space or their layouts, creating the layers they name but the
// drawing lacks.
void place_entities(doc::Drawing& drawing, std::vector<ReadEntity> records, const ReaderContext& ctx,
                    const LayoutMapping& mapping);
void place_entities(doc::Drawing& drawing, std::vector<ReadEntityPtr> records, const ReaderContext& ctx,
                    const LayoutMapping& mapping);

// Reorders model space, paper spaces and block definitions by the last draw-order table of each.
void apply_draw_order(doc::Drawing& drawing, const std::vector<SortentsTable>& tables,
                      const NameByKey& block_record_names, const LayoutMapping& mapping);

}  // namespace io::dxf_read
