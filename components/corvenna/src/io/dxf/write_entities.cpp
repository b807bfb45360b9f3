// Entity records: the common head, each kind's groups and the ENTITIES section.
#include <array>
#include <span>

#include "section_writer.hpp"
#include "typed_groups.hpp"

namespace corvenna::section_writer {

namespace {

template <class... Ts>
struct overloaded : Ts... {
  using Ts::operator()...;
};

struct Marker {
  const char* name;
  int at_code;  // -1: at the start; otherwise before the first group with this code (else at the end)
};

// Subclass markers of records read from files without them, so that the groups land in the
// subclasses a reader of newer files expects.
std::vector<Marker> markers_for(std::string_view type, const DxfTags& tags) {
  auto flags = [&] {
    for (const auto& t : tags)
      if (t.code == 70) return t.value.as_int();
    return std::int64_t{0};
  };
  if (type == "LINE") return {{"AcDbLine", -1}};
  if (type == "POINT") return {{"AcDbPoint", -1}};
  if (type == "CIRCLE") return {{"AcDbCircle", -1}};
  if (type == "ARC") return {{"AcDbCircle", -1}, {"AcDbArc", 50}};
  if (type == "TEXT") return {{"AcDbText", -1}, {"AcDbText", 73}};
  if (type == "ATTRIB") return {{"AcDbText", -1}, {"AcDbAttribute", 2}};
  if (type == "ATTDEF") return {{"AcDbText", -1}, {"AcDbAttributeDefinition", 3}};
  if (type == "INSERT") return {{"AcDbBlockReference", -1}};
  if (type == "SOLID" || type == "TRACE") return {{"AcDbTrace", -1}};
  if (type == "3DFACE") return {{"AcDbFace", -1}};
  if (type == "SHAPE") return {{"AcDbShape", -1}};
  if (type == "VIEWPORT") return {{"AcDbViewport", -1}};
  if (type == "3DSOLID" || type == "REGION" || type == "BODY") return {{"AcDbModelerGeometry", -1}};
  if (type == "POLYLINE") {
    auto f = flags();
    return {{(f & 64) ? "AcDbPolyFaceMesh" : (f & 16) ? "AcDbPolygonMesh" : (f & 8) ? "AcDb3dPolyline" : "AcDb2dPolyline", -1}};
  }
  if (type == "VERTEX") {
    auto f = flags();
    const char* sub = (f & 128) && (f & 64) ? "AcDbPolyFaceMeshVertex"
                      : (f & 128)           ? "AcDbFaceRecord"
                      : (f & 64)            ? "AcDbPolygonMeshVertex"
                      : (f & 32)            ? "AcDb3dPolylineVertex"
                                            : "AcDb2dVertex";
    return {{"AcDbVertex", -1}, {sub, -1}};
  }
  if (type == "DIMENSION") {
    auto kind = flags() & 15;
    switch (kind < 7 ? kind : 0) {
      case 0: return {{"AcDbDimension", -1}, {"AcDbAlignedDimension", 13}, {"AcDbRotatedDimension", 50}};
      case 1: return {{"AcDbDimension", -1}, {"AcDbAlignedDimension", 13}};
      case 2: return {{"AcDbDimension", -1}, {"AcDb2LineAngularDimension", 13}};
      case 3: return {{"AcDbDimension", -1}, {"AcDbDiametricDimension", 15}};
      case 4: return {{"AcDbDimension", -1}, {"AcDbRadialDimension", 15}};
      case 5: return {{"AcDbDimension", -1}, {"AcDb3PointAngularDimension", 13}};
      case 6: return {{"AcDbDimension", -1}, {"AcDbOrdinateDimension", 13}};
      default: return {{"AcDbDimension", -1}};
    }
  }
  return {};
}

// Writes kept groups; groups from a file without subclass markers get them when the output has them.
void write_body(SectionWriter& w, std::string_view type, const DxfTags& tags, bool source_subclassed) {
  if (source_subclassed || !w.subclassed()) {
    w.out.tags(tags);
    return;
  }
  std::vector<Marker> marks = markers_for(type, tags);
  std::size_t m = 0;
  while (m < marks.size() && marks[m].at_code < 0) w.out.text(100, marks[m++].name);
  for (const auto& t : tags) {
    if (m < marks.size() && t.code == marks[m].at_code) w.out.text(100, marks[m++].name);
    w.out.tag(t);
  }
  while (m < marks.size()) w.out.text(100, marks[m++].name);
}

bool has_marker(const DxfTags& tags) {
  for (const auto& t : tags)
    if (t.code == 100) return true;
  return false;
}

// A kind with kept groups, its typed fields put back into them.
template <class Kind>
void write_typed(SectionWriter& w, std::string_view type, const Kind& k) {
  thread_local DxfTags scratch;
  const DxfTags& tags = typed_groups(k, scratch);
  write_body(w, type, tags, has_marker(tags));
}

void write_extrusion(SectionWriter& w, const Vec3& v) {
  if (v[0] == 0 && v[1] == 0 && v[2] == 1) return;
  w.out.point(210, v);
}

void write_entity_head(SectionWriter& w, std::string_view type, const DwgEntityCommon& c, Handle owner) {
  write_entity_start(w, type, c, owner);
  if (!c.linetype.empty()) w.out.text(6, c.linetype);
  if (c.color.index != 256) w.out.integer(62, c.color.index);
  if (w.subclassed()) {
    if (c.color.true_color) w.out.integer(420, *c.color.true_color);
    if (c.color_name) w.out.text(430, *c.color_name);
    if (c.line_weight != -1) w.out.integer(370, c.line_weight);
  }
  if (c.linetype_scale != 1.0) w.out.real(48, c.linetype_scale);
  if (c.invisible) w.out.integer(60, 1);
  if (w.subclassed() && c.transparency) w.out.integer(440, *c.transparency);
}

void write_sub(SectionWriter& w, const SubRecord& s, Handle parent, bool source_subclassed) {
  Handle owner = s.common.owner_handle ? s.common.owner_handle : parent;
  if (s.common.handle == 0) {
    // A member built in code gets a spare handle rather than the invalid handle 0.
    DwgEntityCommon numbered = s.common;
    numbered.handle = w.take_handle();
    write_entity_head(w, s.type_name, numbered, owner);
  } else {
    write_entity_head(w, s.type_name, s.common, owner);
  }
  write_body(w, s.type_name, s.tags, source_subclassed);
  write_extended_data(w, s.common.extended_data);
}

void write_modeler(SectionWriter& w, const ModelerEntity& m, bool subclassed_source) {
  auto acis = [&] {
    if (!m.acis.sat_lines.empty() || !m.acis.binary) {
      w.out.integer(70, m.acis.format_version);
      for (const auto& line : m.acis.sat_lines) {
        // Lines longer than the DXF value limit go on in group 3.
        constexpr std::size_t kChunk = 255;
        w.out.text(1, std::string_view(line).substr(0, kChunk));
        for (std::size_t i = kChunk; i < line.size(); i += kChunk) w.out.text(3, std::string_view(line).substr(i, kChunk));
      }
    }
  };
  if (!subclassed_source && w.subclassed()) {
    w.out.text(100, "AcDbModelerGeometry");
    acis();
    w.out.tags(m.tags);
    return;
  }
  bool done = false;
  for (const auto& t : m.tags) {
    w.out.tag(t);
    if (!done && t.code == 100 && t.value.str() == "AcDbModelerGeometry") {
      acis();
      done = true;
    }
  }
  if (!done) acis();
}

}  // namespace

void write_entity_start(SectionWriter& w, std::string_view type, const DwgEntityCommon& c, Handle owner) {
  w.out.text(0, type);
  RecordCommon rc;
  rc.reactors = c.reactors;
  rc.xdictionary = c.xdictionary;
  rc.app_groups = c.app_groups;
  write_record_head(w, 5, c.handle, rc, owner);
  if (w.subclassed()) w.out.text(100, "AcDbEntity");
  if (c.entity_mode && *c.entity_mode == 1) w.out.integer(67, 1);
  w.out.text(8, c.layer.empty() ? std::string_view("0") : std::string_view(c.layer));
}

void write_record_head(SectionWriter& w, int handle_code, Handle handle, const RecordCommon& c, Handle owner,
                       bool owner_always) {
  w.out.handle(handle_code, handle);
  if (!w.subclassed()) return;
  for (const auto& g : c.app_groups) {
    w.out.text(102, "{" + g.name);
    w.out.tags(g.values);
    w.out.text(102, "}");
  }
  if (!c.reactors.empty()) {
    w.out.text(102, "{ACAD_REACTORS");
    for (Handle r : c.reactors) w.out.handle(330, r);
    w.out.text(102, "}");
  }
  if (c.xdictionary) {
    w.out.text(102, "{ACAD_XDICTIONARY");
    w.out.handle(360, *c.xdictionary);
    w.out.text(102, "}");
  }
  if (owner || owner_always) w.out.handle(330, owner);
}

void write_extended_data(SectionWriter& w, const ExtendedData& x) {
  for (const auto& app : x) {
    w.out.text(1001, app.app);
    w.out.tags(app.values);
  }
}

void write_entity(SectionWriter& w, const DwgDocument& doc, const DwgEntity& e) {
  (void)doc;
  const auto& c = e.common;
  const RawRecord* raw = c.raw_record.get();
  bool keep_raw = raw && (raw->subclassed || !w.subclassed());
  std::string name = e.dxf_name();
  write_entity_head(w, name, c, c.owner_handle);
  std::visit(
      overloaded{
          [&](const PointEntity& p) {
            if (keep_raw) return w.out.tags(raw->tags);
            if (w.subclassed()) w.out.text(100, "AcDbPoint");
            w.out.point(10, p.location);
            if (p.thickness != 0) w.out.real(39, p.thickness);
            write_extrusion(w, p.extrusion);
            if (p.x_axis_angle != 0) w.out.real(50, p.x_axis_angle);
          },
          [&](const LineEntity& l) {
            if (keep_raw) return w.out.tags(raw->tags);
            if (w.subclassed()) w.out.text(100, "AcDbLine");
            if (l.thickness != 0) w.out.real(39, l.thickness);
            w.out.point(10, l.start);
            w.out.point(11, l.end);
            write_extrusion(w, l.extrusion);
          },
          [&](const CircleEntity& ci) {
            if (keep_raw) return w.out.tags(raw->tags);
            if (w.subclassed()) w.out.text(100, "AcDbCircle");
            if (ci.thickness != 0) w.out.real(39, ci.thickness);
            w.out.point(10, ci.center);
            w.out.real(40, ci.radius);
            write_extrusion(w, ci.extrusion);
          },
          [&](const ArcEntity& a) {
            if (keep_raw) return w.out.tags(raw->tags);
            if (w.subclassed()) w.out.text(100, "AcDbCircle");
            if (a.thickness != 0) w.out.real(39, a.thickness);
            w.out.point(10, a.center);
            w.out.real(40, a.radius);
            write_extrusion(w, a.extrusion);
            if (w.subclassed()) w.out.text(100, "AcDbArc");
            w.out.real(50, a.start_angle);
            w.out.real(51, a.end_angle);
          },
          [&](const SolidEntity& so) {
            if (keep_raw) return w.out.tags(raw->tags);
            if (w.subclassed()) w.out.text(100, "AcDbTrace");
            for (int k = 0; k < 4; ++k) w.out.point(10 + k, so.corners[static_cast<std::size_t>(k)]);
            if (so.thickness != 0) w.out.real(39, so.thickness);
            write_extrusion(w, so.extrusion);
          },
          [&](const Face3dEntity& f) {
            if (keep_raw) return w.out.tags(raw->tags);
            if (w.subclassed()) w.out.text(100, "AcDbFace");
            for (int k = 0; k < 4; ++k) w.out.point(10 + k, f.corners[static_cast<std::size_t>(k)]);
            if (f.invisible_edges != 0) w.out.integer(70, f.invisible_edges);
          },
          [&](const RayEntity& r) {
            if (keep_raw) return w.out.tags(raw->tags);
            if (w.subclassed()) w.out.text(100, "AcDbRay");
            w.out.point(10, r.start);
            w.out.point(11, r.direction);
          },
          [&](const XLineEntity& x) {
            if (keep_raw) return w.out.tags(raw->tags);
            if (w.subclassed()) w.out.text(100, "AcDbXline");
            w.out.point(10, x.start);
            w.out.point(11, x.direction);
          },
          [&](const LwPolylineEntity& p) {
            if (keep_raw) return w.out.tags(raw->tags);
            if (w.subclassed()) w.out.text(100, "AcDbPolyline");
            w.out.integer(90, static_cast<std::int64_t>(p.vertices.size()));
            w.out.integer(70, p.flags);
            if (p.constant_width != 0) w.out.real(43, p.constant_width);
            if (p.elevation != 0) w.out.real(38, p.elevation);
            if (p.thickness != 0) w.out.real(39, p.thickness);
            for (const auto& v : p.vertices) {
              w.out.point2(10, v.x, v.y);
              if (v.start_width != 0) w.out.real(40, v.start_width);
              if (v.end_width != 0) w.out.real(41, v.end_width);
              if (v.bulge != 0) w.out.real(42, v.bulge);
              if (v.identifier != 0) w.out.integer(91, v.identifier);
            }
            write_extrusion(w, p.extrusion);
          },
          [&](const TextEntity& t) { write_typed(w, name, t); },
          [&](const InsertEntity& i) { write_typed(w, name, i); },
          [&](const PolylineEntity& p) { write_typed(w, name, p); },
          [&](const BlockEntity&) {},
          [&](const EndBlockEntity&) {},
          [&](const DimensionEntity& d) { write_typed(w, name, d); },
          [&](const ModelerEntity& m) { write_modeler(w, m, has_marker(m.tags)); },
          [&](const UnknownEntity& u) { write_body(w, name, u.tags, has_marker(u.tags)); },
      },
      e.kind);
  write_extended_data(w, c.extended_data);
  if (const auto* p = std::get_if<PolylineEntity>(&e.kind)) {
    bool sub = has_marker(p->tags);
    for (const auto& v : p->vertices) write_sub(w, v, c.handle, sub);
    SubRecord end{"SEQEND", {}, {}, std::nullopt};
    end.common.layer = c.layer;
    write_sub(w, p->seqend ? *p->seqend : end, c.handle, sub);
  } else if (const auto* i = std::get_if<InsertEntity>(&e.kind); i && !i->attribs.empty()) {
    bool sub = has_marker(i->tags);
    for (const auto& a : i->attribs) write_sub(w, a, c.handle, sub);
    SubRecord end{"SEQEND", {}, {}, std::nullopt};
    end.common.layer = c.layer;
    write_sub(w, i->seqend ? *i->seqend : end, c.handle, sub);
  }
}

Handle spare_handle_count(const DwgDocument& doc) {
  Handle count = 0;
  auto unnumbered = [&](const std::vector<SubRecord>& members, const std::optional<SubRecord>& seqend) {
    for (const auto& m : members) count += m.common.handle == 0 ? 1 : 0;
    count += !seqend || seqend->common.handle == 0 ? 1 : 0;
  };
  for (const auto& e : doc.entities()) {
    if (const auto* p = std::get_if<PolylineEntity>(&e->kind)) unnumbered(p->vertices, p->seqend);
    if (const auto* i = std::get_if<InsertEntity>(&e->kind); i && !i->attribs.empty()) unnumbered(i->attribs, i->seqend);
  }
  return count;
}

Result write_entities(SectionWriter& w, const DwgDocument& doc) {
  w.out.text(0, "SECTION");
  w.out.text(2, "ENTITIES");
  for (const char* space : {"*Model_Space", "*Paper_Space"}) {
    const BlockRecord* b = doc.block_records.get(space);
    if (!b) continue;
    for (Handle h : b->entity_handles)
      if (const DwgEntity* e = doc.entity(h); e && !e->is_block_marker()) write_entity(w, doc, *e);
  }
  w.out.text(0, "ENDSEC");
  return {};
}

}  // namespace corvenna::section_writer
