#pragma once
// The typed fields of kinds that keep their groups (TEXT, INSERT, POLYLINE, DIMENSION) put back
// into those groups before writing: a group whose value reads back as the field's value is left
// alone, so an unchanged record is written byte for byte; a changed field replaces its group; a
// field missing from the groups is added at the end of its subclass unless the reader's default
// already gives it. A record built in code (no groups) gets every group it needs.
#include "corvenna/entities/dwg_entity.hpp"

namespace corvenna::section_writer {

// The groups to write for the kind's payload: `kept` itself when nothing differs, else `scratch`
// filled with the merged groups. The groups come without subclass markers when the
// kept ones had none; the entity writer adds them where the output needs them.
const DxfTags& typed_groups(const TextEntity& t, DxfTags& scratch);
const DxfTags& typed_groups(const InsertEntity& i, DxfTags& scratch);
const DxfTags& typed_groups(const PolylineEntity& p, DxfTags& scratch);
const DxfTags& typed_groups(const DimensionEntity& d, DxfTags& scratch);

}  // namespace corvenna::section_writer
