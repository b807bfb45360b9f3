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

// What the splice reads of the drawing being saved.
struct SpliceDrawing {
  const doc::RawDxf* raw = nullptr;
  // Every entity store in walk order (model space, layouts, block definitions).
  StoreWalk stores;
};

// Handle of an entity -> handle texts the writer generated for it that belong among its reactors.
using GeneratedHandles = std::unordered_map<std::uint64_t, std::vector<std::string>>;

// Written tag index -> records to write before the record starting there (section name, tags from code 0).
using InsertionMap = std::map<std::size_t, std::vector<std::pair<std::string, quill_dxf::DxfTags>>>;

// Replaces `tags` (ending with ENDSEC and EOF) with the list merged with the kept records. Never fails.
void splice(quill_dxf::DxfTags& tags, const SpliceDrawing& drawing, const GeneratedHandles& generated,
            bool is_modern_target);

// Class name -> number: the written classes in order, then the kept ones the output lacks.
ClassNumberMap class_number_map(const std::vector<OutputRecord>& index, const quill_dxf::DxfTags& tags,
                                const std::vector<std::vector<doc::RawTag>>& kept_classes);
// Raises $HANDSEED above every handle of the list; never lowers it.
void raise_handseed(quill_dxf::DxfTags& tags);

}  // namespace io::dxf_raw
