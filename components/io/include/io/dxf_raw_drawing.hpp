#pragma once
// The kept-record services over a whole drawing: its entity walk, filling its kept records after a
// read, and the splice on save.
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_raw.hpp"
#include "io/dxf_raw_lookup.hpp"
#include "io/dxf_raw_splice.hpp"

namespace io::dxf_raw {

// Model space, each paper layout in list order, each block definition in name order.
StoreWalk all_entity_stores(const doc::Drawing& drawing);
// Model space and the paper layouts only.
StoreWalk drawn_entity_stores(const doc::Drawing& drawing);

// The last stage of a DXF read: builds the kept records from the file's sections, puts the kept
// extended data on the drawing's entities and replaces the drawing's kept records when anything
// was kept. `kept_objects`: indexes into the OBJECTS records that the OBJECTS reader did not convert.
void fill_kept_records(doc::Drawing& drawing, const std::vector<quill_dxf::DxfSection>& sections,
                       const std::vector<std::size_t>& kept_objects);

void splice(quill_dxf::DxfTags& tags, const doc::Drawing& drawing, const GeneratedHandles& generated,
            bool is_modern_target);

}  // namespace io::dxf_raw
