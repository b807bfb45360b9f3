#pragma once
// The entity reader: entity records of ENTITIES and of block bodies become drawing entities.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doc/entity.hpp"
#include "io/dxf_read_state.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_read {

using quill_dxf::DxfRecord;
using quill_dxf::TagSpan;

// Properties and geometry of one converted record, before its handle is decided.
struct ConvertedEntity {
  doc::Common props;
  doc::EntityKind kind;
};

// Turns the entity records of one stretch (ENTITIES, or one block body) into entities in record
// order. Never fails: a record yields entities, is absorbed by a preceding record, or is dropped
// (and counted in `skipped` when the format says so).
std::vector<ReadEntity> read_entities(std::span<const DxfRecord> records, HandleSource& handles,
                                      DxfReadState& state, std::uint64_t& skipped, std::uint64_t& cell_budget);
// read_entities with each entity already in its own heap object.
std::vector<ReadEntityPtr> read_entity_ptrs(std::span<const DxfRecord> records, HandleSource& handles,
                                            DxfReadState& state, std::uint64_t& skipped, std::uint64_t& cell_budget);

// Whether the record is a viewport that the writer generated for a layout (the "PAPERVIEW" marker).
bool is_paper_view(TagSpan tags);

// One record's properties and geometry; none for the records that give no entity.
std::optional<ConvertedEntity> convert_entity(std::string_view type, TagSpan tags, std::uint64_t& cell_budget,
                                              DxfReadState& state);

// The common properties of an entity record.
doc::Common read_entity_props(TagSpan tags);

// Converters shared with attributes and block definitions.
doc::Text convert_text(TagSpan tags);
doc::MText convert_mtext(TagSpan tags, const doc::Common& props);
doc::Attrib convert_attdef(TagSpan tags, const doc::Common& props);
doc::AttribModes read_attrib_modes(TagSpan tags);
doc::AttribProps read_attrib_props(TagSpan tags, std::string_view insert_layer);

// The record's plot-style name from its AcDbEntity part (390 looked up, 380 = 1 ByBlock), or none.
std::optional<std::string> plot_style_name(TagSpan tags, const std::unordered_map<std::string, std::string>& names);

// The hatch of a HATCH record, or none when its boundary data is cut short. Curved edges spend the
// read's point budget; a hatch read coarsely for want of points is counted.
std::optional<doc::Hatch> convert_hatch(TagSpan tags, std::uint64_t& points_left, std::uint64_t& coarse_hatches);

// Each tag as a kept (code, value text) pair.
std::vector<doc::RawTag> raw_tags(TagSpan tags);

}  // namespace io::dxf_read
