#pragma once
// Reading entity records of the ENTITIES and BLOCKS sections into library entities: typed kinds
// get their fields, POLYLINE and INSERT take their VERTEX/ATTRIB records and SEQEND along, and every
// other kind is kept as an unknown entity with its groups in order.
#include <optional>
#include <string>

#include "corvenna/cad_error.hpp"
#include "corvenna/cad_version.hpp"
#include "corvenna/entities/dwg_entity.hpp"
#include "corvenna/io/dxf/pair_stream.hpp"

namespace corvenna::entity_reader {

// The entity of the record whose group 0 (type name `type`) was just read; the stream stands after
// that pair and is left at the next record's group 0. A stray VERTEX, ATTRIB or SEQEND gives none.
std::expected<std::optional<DwgEntity>, CadError> read_entity(std::string_view type, DxfPairStream& stream);

// The typed entity of a record already taken apart (common data filled, its own groups in `rest`).
DwgEntity build_entity(std::string_view type, DwgEntityCommon common, DxfTags rest, bool subclassed);

}  // namespace corvenna::entity_reader
