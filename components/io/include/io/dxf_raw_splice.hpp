#pragma once
// Merging what a DXF read kept back into the tag list the writer has just produced.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "doc/raw_dxf.hpp"
#include "io/dxf_raw_lookup.hpp"
#include "io/dxf_raw_merge.hpp"

namespace io::dxf_raw {

// One entity space as the writer wrote it: "*Model_Space", "*Paper_Space", "*Paper_Space0"... or a
// block name; the first two write their entities to ENTITIES, the others to BLOCKS.
struct SpliceSpace {
  std::string name;
  const doc::EntityStore* store = nullptr;
  bool paper = false;
  bool in_entities = false;
};

// What the splice reads of the drawing being saved.
struct SpliceDrawing {
  const doc::RawDxf* raw = nullptr;
  // Every entity store in walk order (model space, layouts, block definitions).
  StoreWalk stores;
  // The spaces in writing order: model space, the paper spaces, the block definitions by name.
  std::vector<SpliceSpace> spaces;
};

// Handle of an entity -> handle texts the writer generated for it that belong among its reactors.
using GeneratedHandles = std::unordered_map<std::uint64_t, std::vector<std::string>>;

// Written tag index -> records to write before the record starting there (section name, tags from code 0).
using InsertionMap = std::map<std::size_t, std::vector<std::pair<std::string, quill_dxf::DxfTags>>>;

// Where the unknown entities of each space go back among the written records, as records built from
// their kept tags with their current handle, owner and layer.
InsertionMap unknown_entity_insertions(const SpliceDrawing& drawing, const std::vector<OutputRecord>& index,
                                       const quill_dxf::DxfTags& tags);
// The record of one unknown entity in a space, or none when its type cannot be written back.
// `in_sequence`: the entity follows a kept POLYLINE or INSERT, so VERTEX, ATTRIB and SEQEND are written.
std::optional<quill_dxf::DxfTags> unknown_entity_record(const doc::Entity& e, const doc::Unknown& u,
                                                        std::string_view owner, bool paper, bool in_sequence);

// Replaces `tags` (ending with ENDSEC and EOF) with the list merged with the kept records. Never fails.
void splice(quill_dxf::DxfTags& tags, const SpliceDrawing& drawing, const GeneratedHandles& generated,
            bool is_modern_target);

// Class name -> number: the written classes in order, then the kept ones the output lacks.
ClassNumberMap class_number_map(const std::vector<OutputRecord>& index, const quill_dxf::DxfTags& tags,
                                const std::vector<std::vector<doc::RawTag>>& kept_classes);
// Saves to AC1027 and later carry the input's ACDSDATA section again, with the data records whose
// entity the output still holds (and the schema records, when any data record is written).
void write_acds_data(quill_dxf::DxfTags& tags, const doc::RawDxf& raw, bool is_modern_target);

// Raises $HANDSEED above every handle of the list; never lowers it.
void raise_handseed(quill_dxf::DxfTags& tags);

}  // namespace io::dxf_raw
