#pragma once
// The per-kind arms of the entity record conversion.
#include <optional>
#include <span>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "doc/entity.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_read {

using quill_dxf::TagSpan;

doc::EntityKind convert_line(TagSpan tags);
doc::EntityKind convert_point(TagSpan tags);
doc::EntityKind convert_circle(TagSpan tags, const doc::Common& props);
doc::EntityKind convert_arc(TagSpan tags, const doc::Common& props);
doc::EntityKind convert_ellipse(TagSpan tags, const doc::Common& props);
doc::EntityKind convert_ray(TagSpan tags, bool xline);
doc::EntityKind convert_solid(TagSpan tags, const doc::Common& props, bool trace);
doc::EntityKind convert_3dface(TagSpan tags);
// May reset the extrusion of `props` to (0, 0, 1) after turning tilted geometry into world coordinates.
doc::LwPolyline convert_lwpolyline(TagSpan tags, doc::Common& props);
// Vertices as the file gives them (object coordinates) into the model's form: tilted geometry into
// world coordinates (resetting the extrusion), a downward extrusion mirrored in the plane.
void finish_lwpolyline(doc::LwPolyline& pl, doc::Common& props);

// What the program's VELLMORE data makes of an LWPOLYLINE: a plain polyline, the first loop of a
// region, or a further loop of one.
enum class RegionMark : std::uint8_t { None, Region, Part };
RegionMark region_mark(TagSpan tags);
// The region whose first loop is the polyline; loops kept as part polylines hold the part's handle
// as their only source and no vertices until fill_region_parts.
doc::Region convert_region(TagSpan tags, const doc::LwPolyline& pl);
// Loops waiting for a part take its vertices (part handle -> vertices); short loops are dropped.
void fill_region_parts(doc::Region& r, const std::unordered_map<std::uint64_t, std::vector<geom::PolyVertex>>& parts);

// An extrusion that points down within 0.001 of its length: the mirrored block reference.
bool is_straight_down(geom::Vec3 n);
doc::Insert convert_insert(TagSpan tags, const doc::Common& props);
doc::Leader convert_leader(TagSpan tags);
doc::Tolerance convert_tolerance(TagSpan tags);
doc::Wipeout convert_wipeout(TagSpan tags);
// Whether every control and fit point of a SPLINE lies in the drawing plane (z = 0): the model's
// splines are planar, so others are kept as they were read.
bool spline_is_planar(TagSpan tags);
geom::Spline convert_spline(TagSpan tags);
doc::Helix convert_helix(TagSpan tags);
// Loops in object coordinates into the model's form: tilted ones into world coordinates (resetting
// the extrusion), those seen from below mirrored into the drawing plane.
void hatch_to_world(doc::Hatch& h, doc::Common& props);

// The entity of a POLYLINE sequence; `more` holds the further quadrilaterals of a polygon mesh.
struct PolylineSequence {
  doc::Common props;
  doc::EntityKind kind;
  std::vector<doc::EntityKind> more;
};
// Reads the VERTEX records from `pos` (moved past them and a closing SEQEND). None for a mesh
// without a valid face or quadrilateral.
std::optional<PolylineSequence> read_polyline_sequence(std::span<const quill_dxf::DxfRecord> records,
                                                       std::size_t& pos, TagSpan header);
// The ATTRIB records from `pos` (moved past them and a closing SEQEND), in record order.
std::vector<doc::Attrib> read_insert_attribs(std::span<const quill_dxf::DxfRecord> records, std::size_t& pos,
                                             std::string_view insert_layer);

}  // namespace io::dxf_read
