#include "corvenna/io/dxf/entity_reader.hpp"

#include <cmath>
#include <memory>

#include "corvenna/io/dxf/record_split.hpp"

namespace corvenna::entity_reader {

using namespace dxf_records;

namespace {

RawRecordPtr keep_raw(const DxfTags& rest, bool subclassed) {
  auto r = std::make_shared<RawRecord>();
  r->tags = rest;
  r->subclassed = subclassed;
  return r;
}

// Vertices are built from the coordinate pairs themselves (an x waiting for its y); the declared
// vertex count (group 90) is not trusted.
LwPolylineEntity read_lwpolyline(const DxfTags& t) {
  LwPolylineEntity p;
  bool x_waiting = false;
  double pending_x = 0;
  bool has_ex = false, has_ey = false;
  double ex = 0, ey = 0, ez = 0;
  auto last = [&]() -> LwVertex* { return p.vertices.empty() ? nullptr : &p.vertices.back(); };
  for (const auto& g : t) {
    bool real = std::holds_alternative<quill_dxf::DxfValue::Real>(g.value.v);
    switch (g.code) {
      case 10:
        if (real) {
          pending_x = g.value.as_f64();
          x_waiting = true;
        }
        break;
      case 20:
        if (x_waiting && real) p.vertices.push_back({pending_x, g.value.as_f64(), 0, 0, 0, 0});
        x_waiting = false;
        break;
      case 40: if (last() && real) last()->start_width = g.value.as_f64(); break;
      case 41: if (last() && real) last()->end_width = g.value.as_f64(); break;
      case 42: if (last() && real) last()->bulge = g.value.as_f64(); break;
      case 91: if (last()) last()->identifier = static_cast<std::int32_t>(g.value.as_int()); break;
      case 70: p.flags = static_cast<std::int16_t>(g.value.as_int()); break;
      case 43: p.constant_width = g.value.as_f64(); break;
      case 38: p.elevation = g.value.as_f64(); break;
      case 39: p.thickness = g.value.as_f64(); break;
      case 210:
        ex = g.value.as_f64();
        has_ex = true;
        break;
      case 220:
        ey = g.value.as_f64();
        has_ey = true;
        break;
      case 230: ez = g.value.as_f64(); break;
      default: break;
    }
  }
  if (has_ex && has_ey) p.extrusion = {ex, ey, ez};
  return p;
}

// Ordinate measurement from the definition point to the feature location, in the object
// coordinates of the normal (arbitrary-axis rule).
double ordinate_measurement(const DimensionEntity& d) {
  Vec3 n = d.normal;
  double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (nl > 0) n = {n[0] / nl, n[1] / nl, n[2] / nl};
  auto cross = [](const Vec3& a, const Vec3& b) {
    return Vec3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  Vec3 ax = std::fabs(n[0]) < 1.0 / 64 && std::fabs(n[1]) < 1.0 / 64 ? cross({0, 1, 0}, n) : cross({0, 0, 1}, n);
  double al = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
  if (al > 0) ax = {ax[0] / al, ax[1] / al, ax[2] / al};
  Vec3 ay = cross(n, ax);
  Vec3 off{d.point13[0] - d.definition_point[0], d.point13[1] - d.definition_point[1],
           d.point13[2] - d.definition_point[2]};
  double f = off[0] * ax[0] + off[1] * ax[1] + off[2] * ax[2];
  double h = off[0] * ay[0] + off[1] * ay[1] + off[2] * ay[2];
  double a = d.horizontal_direction;
  return d.ordinate_x_type ? std::fabs(std::cos(a) * f - std::sin(a) * h) : std::fabs(std::sin(a) * f + std::cos(a) * h);
}

DimensionEntity read_dimension(std::string_view type, DxfTags rest) {
  const DxfTags& t = rest;
  DimensionEntity d;
  constexpr double kDeg = 0.017453292519943295;
  // Group 70's low four bits to the kind order (aligned, linear, radius, diameter, angular 2-line,
  // angular 3-point, ordinate); 7 to 15 count as linear.
  static constexpr std::uint8_t kByType[7] = {1, 0, 4, 3, 2, 5, 6};
  auto flags = int_of(t, 70);
  auto low = static_cast<std::size_t>(flags & 15);
  d.dim_kind = type == "ARC_DIMENSION" ? 7 : type == "LARGE_RADIAL_DIMENSION" ? 8 : low < 7 ? kByType[low] : 1;
  d.text_at_user_position = (flags & 128) != 0;
  d.ordinate_x_type = (flags & 64) != 0;
  d.block_name = text_of(t, 2);
  d.text_override = text_of(t, 1);
  if (find_code(t, 3)) d.style_name = text_of(t, 3);
  auto present = [&](int code) { return find_code(t, code) && find_code(t, code + 10); };
  if (present(10)) d.definition_point = point_of(t, 10);
  if (present(11)) d.text_middle = point_of(t, 11);
  if (present(12)) d.insertion = point_of(t, 12);
  if (present(13)) d.point13 = point_of(t, 13);
  if (present(14)) d.point14 = point_of(t, 14);
  if (present(15)) d.point15 = point_of(t, 15);
  if (present(16) && d.dim_kind == 4) d.point16 = point_of(t, 16);
  if (present(210)) d.normal = point_of(t, 210);
  d.text_rotation = real_of(t, 53) * kDeg;
  d.horizontal_direction = real_of(t, 51) * kDeg;
  if (d.dim_kind == 1) d.rotation = real_of(t, 50) * kDeg;
  if (d.dim_kind <= 1) d.oblique = real_of(t, 52) * kDeg;
  if (d.dim_kind == 2 || d.dim_kind == 3) d.leader_length = real_of(t, 40);
  d.line_spacing_factor = real_of(t, 41, 1.0);
  auto style = int_of(t, 72, 1);
  d.line_spacing_style = style >= 0 && style <= 0xFFFF ? static_cast<std::uint16_t>(style) : 1;
  auto attach = int_of(t, 71, 5);
  d.attachment_point = attach >= 1 && attach <= 9 ? static_cast<std::uint8_t>(attach) : 5;
  auto dist = [](const Vec3& a, const Vec3& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  };
  if (find_code(t, 42)) d.measurement = real_of(t, 42);
  else if (d.dim_kind <= 1) d.measurement = dist(d.point13, d.point14);
  else if (d.dim_kind == 2 || d.dim_kind == 3) d.measurement = dist(d.definition_point, d.point15);
  else if (d.dim_kind == 6) d.measurement = ordinate_measurement(d);
  d.tags = std::move(rest);
  return d;
}

ModelerEntity read_modeler(ModelerKind kind, DxfTags rest) {
  ModelerEntity m;
  m.kind = kind;
  DxfTags keep;
  std::string line;
  bool continuing = false;
  for (auto& g : rest) {
    if (g.code == 70 && m.acis.sat_lines.empty() && !continuing) {
      m.acis.format_version = static_cast<std::int16_t>(g.value.as_int());
    } else if (g.code == 1) {
      if (continuing) m.acis.sat_lines.push_back(std::move(line));
      line = g.value.to_text();
      continuing = true;
    } else if (g.code == 3 && continuing) {
      line += g.value.to_text();  // a long line goes on in group 3
    } else {
      keep.push_back(std::move(g));
    }
  }
  if (continuing) m.acis.sat_lines.push_back(std::move(line));
  m.tags = std::move(keep);
  return m;
}

}  // namespace

DwgEntity build_entity(std::string_view type, DwgEntityCommon common, DxfTags rest, bool subclassed) {
  DwgEntity e;
  e.common = std::move(common);
  const DxfTags& t = rest;
  auto extrusion = [&] { return point_of(t, 210, {0, 0, 1}); };
  if (type == "POINT") {
    e.kind = PointEntity{point_of(t, 10), real_of(t, 39), extrusion(), real_of(t, 50)};
  } else if (type == "LINE") {
    e.kind = LineEntity{point_of(t, 10), point_of(t, 11), real_of(t, 39), extrusion()};
  } else if (type == "CIRCLE") {
    e.kind = CircleEntity{point_of(t, 10), real_of(t, 40), real_of(t, 39), extrusion()};
  } else if (type == "ARC") {
    e.kind = ArcEntity{point_of(t, 10), real_of(t, 40), real_of(t, 50), real_of(t, 51), real_of(t, 39), extrusion()};
  } else if (type == "SOLID") {
    e.kind = SolidEntity{{point_of(t, 10), point_of(t, 11), point_of(t, 12), point_of(t, 13)}, real_of(t, 39), extrusion()};
  } else if (type == "3DFACE") {
    e.kind = Face3dEntity{{point_of(t, 10), point_of(t, 11), point_of(t, 12), point_of(t, 13)},
                          static_cast<std::int16_t>(int_of(t, 70))};
  } else if (type == "RAY") {
    e.kind = RayEntity{point_of(t, 10), point_of(t, 11, {1, 0, 0})};
  } else if (type == "XLINE") {
    e.kind = XLineEntity{point_of(t, 10), point_of(t, 11, {1, 0, 0})};
  } else if (type == "LWPOLYLINE") {
    e.kind = read_lwpolyline(t);
  } else if (type == "TEXT") {
    e.kind = TextEntity{point_of(t, 10), real_of(t, 40), text_of(t, 1), std::move(rest)};
    return e;
  } else if (type == "INSERT") {
    InsertEntity ins;
    ins.block_name = text_of(t, 2);
    ins.insertion = point_of(t, 10);
    ins.scale = {real_of(t, 41, 1), real_of(t, 42, 1), real_of(t, 43, 1)};
    ins.rotation = real_of(t, 50);
    ins.column_count = static_cast<std::uint16_t>(int_of(t, 70, 1));
    ins.row_count = static_cast<std::uint16_t>(int_of(t, 71, 1));
    ins.tags = std::move(rest);
    e.kind = std::move(ins);
    return e;
  } else if (type == "POLYLINE") {
    PolylineEntity p;
    p.flags = static_cast<std::int16_t>(int_of(t, 70));
    p.elevation = real_of(t, 30);
    p.thickness = real_of(t, 39);
    p.default_start_width = real_of(t, 40);
    p.default_end_width = real_of(t, 41);
    p.mesh_m = static_cast<std::int16_t>(int_of(t, 71));
    p.mesh_n = static_cast<std::int16_t>(int_of(t, 72));
    p.density_m = static_cast<std::int16_t>(int_of(t, 73));
    p.density_n = static_cast<std::int16_t>(int_of(t, 74));
    auto smooth = int_of(t, 75);
    p.smooth_type = smooth == 5 || smooth == 6 || smooth == 8 ? static_cast<std::uint8_t>(smooth) : 0;
    if (find_code(t, 210) && find_code(t, 220)) p.normal = {real_of(t, 210), real_of(t, 220), real_of(t, 230)};
    p.kind = (p.flags & 64) ? PolylineKind::PolyfaceMesh
             : (p.flags & 16) ? PolylineKind::PolygonMesh
             : (p.flags & 8)  ? PolylineKind::Polyline3d
                              : PolylineKind::Polyline2d;
    p.tags = std::move(rest);
    e.kind = std::move(p);
    return e;
  } else if (type == "BLOCK") {
    BlockEntity b{text_of(t, 2), static_cast<std::int16_t>(int_of(t, 70)), point_of(t, 10), text_of(t, 1),
                  text_of(t, 4)};
    if (b.name.empty()) b.name = text_of(t, 3);
    e.kind = std::move(b);
  } else if (type == "ENDBLK") {
    e.kind = EndBlockEntity{};
  } else if (type == "DIMENSION" || type == "ARC_DIMENSION" || type == "LARGE_RADIAL_DIMENSION") {
    e.kind = read_dimension(type, std::move(rest));
    return e;
  } else if (type == "3DSOLID" || type == "REGION" || type == "BODY") {
    auto k = type == "3DSOLID" ? ModelerKind::Solid3d : type == "REGION" ? ModelerKind::Region : ModelerKind::Body;
    e.kind = read_modeler(k, std::move(rest));
    return e;
  } else {
    e.kind = UnknownEntity{std::string(type), std::move(rest)};
    return e;
  }
  e.common.raw_record = keep_raw(rest, subclassed);
  return e;
}

namespace {

VertexData read_vertex(const DxfTags& t) {
  VertexData v;
  v.location = point_of(t, 10);
  v.start_width = real_of(t, 40);
  v.end_width = real_of(t, 41);
  v.start_width_given = find_code(t, 40) != nullptr;
  v.end_width_given = find_code(t, 41) != nullptr;
  v.bulge = real_of(t, 42);
  v.tangent = real_of(t, 50) * 3.14159265358979323846 / 180.0;
  v.flags = static_cast<std::int16_t>(int_of(t, 70) & 0xFF);
  for (int k = 0; k < 4; ++k) v.face[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(int_of(t, 71 + k));
  return v;
}

SubRecord read_sub(std::string type, DxfPairStream& stream) {
  SplitRecord rec = split_head(read_body(stream));
  SubRecord s;
  s.type_name = std::move(type);
  take_entity_common(rec, s.common);
  if (s.type_name == "VERTEX") s.vertex = read_vertex(rec.rest);
  s.tags = std::move(rec.rest);
  return s;
}

// Reads the VERTEX or ATTRIB records and the SEQEND that follow a POLYLINE or INSERT.
void read_sequence(DxfPairStream& stream, std::string_view member, std::vector<SubRecord>& out,
                   std::optional<SubRecord>& seqend) {
  while (const DxfTag* t = stream.next()) {
    if (t->code != 0) continue;
    std::string type(t->value.str());
    if (type == member) {
      out.push_back(read_sub(std::move(type), stream));
    } else if (type == "SEQEND") {
      seqend = read_sub(std::move(type), stream);
      return;
    } else {
      stream.push_back();
      return;
    }
  }
}

}  // namespace

std::expected<std::optional<DwgEntity>, CadError> read_entity(std::string_view type, DxfPairStream& stream) {
  SplitRecord rec = split_head(read_body(stream));
  if (type == "VERTEX" || type == "ATTRIB" || type == "SEQEND") return std::nullopt;
  DwgEntityCommon common;
  take_entity_common(rec, common);
  bool has_attribs = type == "INSERT" && int_of(rec.rest, 66) != 0;
  DwgEntity e = build_entity(type, std::move(common), std::move(rec.rest), rec.subclassed);
  if (auto* p = std::get_if<PolylineEntity>(&e.kind)) {
    read_sequence(stream, "VERTEX", p->vertices, p->seqend);
    // Header widths stand for every vertex only when no vertex gives its own.
    for (const auto& v : p->vertices)
      if (v.vertex && (v.vertex->start_width_given || v.vertex->end_width_given)) {
        p->default_start_width = p->default_end_width = 0;
        break;
      }
  }
  if (auto* i = std::get_if<InsertEntity>(&e.kind); i && has_attribs) read_sequence(stream, "ATTRIB", i->attribs, i->seqend);
  return std::optional<DwgEntity>(std::move(e));
}

}  // namespace corvenna::entity_reader
