#pragma once
// The per-kind arms of the entity record conversion.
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

}  // namespace io::dxf_read
