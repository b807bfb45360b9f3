#pragma once
// Taking a DXF record apart: its body pairs up to the next group 0, the groups every record may
// begin with (handle, application groups, owner) and end with (extended data), and the common
// groups of entities. What is not taken out stays in order in the remaining tags.
#include <string_view>

#include "corvenna/entities/dwg_entity.hpp"
#include "corvenna/io/dxf/pair_stream.hpp"

namespace corvenna::dxf_records {

// The pairs after a record's group 0 up to (not including) the next group 0.
DxfTags read_body(DxfPairStream& stream);

struct SplitRecord {
  RecordCommon common;
  DxfTags rest;
  bool subclassed = false;  // the record has group 100 markers
};

// Takes out the handle (group `handle_code`), the "{ACAD_REACTORS", "{ACAD_XDICTIONARY" and other
// application groups and the owner (group 330) ahead of the first subclass marker, and the
// extended data from the first group 1001 on.
SplitRecord split_head(DxfTags body, int handle_code = 5);

// Moves the common entity groups (layer, linetype, colour, lineweight...) from the part of the
// record before its first subclass marker other than AcDbEntity (the whole record without markers)
// into the entity's common data; the AcDbEntity marker goes too.
void take_entity_common(SplitRecord& rec, DwgEntityCommon& common);

// Finders over kept tags.
const DxfTag* find_code(const DxfTags& tags, int code);
double real_of(const DxfTags& tags, int code, double fallback = 0.0);
std::int64_t int_of(const DxfTags& tags, int code, std::int64_t fallback = 0);
std::string text_of(const DxfTags& tags, int code);
Vec3 point_of(const DxfTags& tags, int x_code, Vec3 fallback = {});

}  // namespace corvenna::dxf_records
