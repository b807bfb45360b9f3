#pragma once
// Text, multiline text, attribute and block-reference records of the entity writer.
#include <string_view>

#include "io/dxf_write.hpp"

namespace io::dxf_write {

enum class TextRecord : std::uint8_t { Text, Attribute };

// A world point in the object coordinate system of the extrusion.
geom::Vec3 to_ocs(geom::Vec3 extrusion, geom::Vec3 p);
// A world angle in the plane of the extrusion, as the object coordinate system measures it.
double angle_to_ocs(geom::Vec3 extrusion, double a);
// Whether the entity writer writes the kind (unknown entities count: the splice writes them).
bool writes_kind(const doc::EntityKind& kind);

// 10, 40, 1, 50, 41, 51, 7, 72, 11 of a single-line text.
void write_text_body(TagWriter& w, const doc::Text& t, geom::Vec3 extrusion, TextRecord record,
                     const doc::Attrib* attrib, const WriteContext& ctx);
// Everything of an MTEXT record after its entity head.
void write_mtext_body(TagWriter& w, const doc::MText& m, geom::Vec3 extrusion);
// The AcDbAttributeDefinition (definition) or AcDbAttribute part: prompt, tag, flags, alignment, lock.
void write_attribute_part(TagWriter& w, const doc::Attrib& a, bool definition, const WriteContext& ctx);
// 101 "Embedded Object" and the multiline text of a multiline attribute.
void write_embedded_mtext(TagWriter& w, const doc::MultilineAttrib& m);
// A text value with tabs and line feeds in their caret form; everything else as it is held.
std::string caret_controls(std::string_view text);

// A single-line text value in DXF form: a caret becomes "^ " first, then a tab "^I" and a line feed "^J".
std::string caret_escaped(std::string_view text);
// INSERT (or the array form), its ATTRIB records and SEQEND.
void write_insert(TagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Insert& ins,
                  std::string_view owner, bool paper, const WriteContext& ctx);

// DIMENSION: the common part with the block name, points, type flags, measurement, text and style,
// then the subclass of its kind.
void write_dimension(TagWriter& w, const doc::Entity& e, const doc::Dimension& dim, std::string_view owner,
                     bool paper, const WriteContext& ctx);

// The ARCLEN list of an arc-length dimension's arc point.
quill_dxf::DxfTags arc_length_list(geom::Vec3 point);
// The MARKS list (jog line, jogged radius, breaks, inspection); empty when the dimension has none.
quill_dxf::DxfTags dimension_marks_list(const doc::Dimension& dim);
// The ASSOC list of a dimension's associated points: one braced group per point with its name, the
// entity's handle, the snap kind and what that kind needs; empty for no point.
quill_dxf::DxfTags assoc_list(const std::vector<doc::DimAssoc>& assoc);
// The style overrides as the ACAD DSTYLE list, then the VELLMORE group with ARCLEN and MARKS.
void write_dimension_xdata(TagWriter& w, const doc::Dimension& dim, const WriteContext& ctx);

}  // namespace io::dxf_write
