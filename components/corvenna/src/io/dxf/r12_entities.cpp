// The BLOCKS and ENTITIES sections of an R12 file: entities without handles, names through the
// name maps, kinds without an R12 record refused.
#include <cmath>

#include "r12_context.hpp"
#include "typed_groups.hpp"

namespace corvenna::dxf_r12 {

namespace {

void write_common(Context& c, std::string_view type, const DwgEntityCommon& e, bool paper) {
  auto& o = c.out;
  o.text(0, type);
  o.text(8, c.layer_name(e.layer));
  if (!e.linetype.empty() && e.linetype != "ByLayer") {
    if (quill_dxf::iequals_ascii(e.linetype, "BYBLOCK"))
      o.text(6, "BYBLOCK");
    else if (auto lt = c.linetypes.lookup(e.linetype))
      o.text(6, *lt);
  }
  if (e.color.index != 256 && e.color.index != 257) o.integer(62, e.color.index);
  if (paper) o.integer(67, 1);
}

void write_extrusion(Context& c, const Vec3& v) {
  if (std::fabs(v[0]) > 1e-12 || std::fabs(v[1]) > 1e-12 || std::fabs(v[2] - 1) > 1e-12) c.out.point(210, v);
}

void write_thickness_extrusion(Context& c, double thickness, const Vec3& extrusion) {
  if (thickness != 0) c.out.real(39, thickness);
  write_extrusion(c, extrusion);
}

// The groups of a kept record that R12 knows: texts and names, coordinates, reals, 16-bit
// integers and the extrusion; names of blocks, styles and dimension styles through the name maps.
void write_r12_groups(Context& c, std::string_view type, const DxfTags& tags) {
  bool dimension = type == "DIMENSION";
  for (const auto& g : tags) {
    int code = g.code;
    bool keep = (code >= 1 && code <= 4) || code == 7 || (code >= 10 && code <= 59 && code != 48) ||
                (code >= 66 && code <= 79) || code == 210 || code == 220 || code == 230;
    if (!keep) continue;
    if (code == 7)
      c.out.text(7, c.style_name(g.value.str()));
    else if (code == 2 && (type == "INSERT" || dimension))
      c.out.text(2, c.block_name(g.value.str()));
    else if (code == 3 && dimension)
      c.out.text(3, c.dimstyle_name(g.value.str()));
    else
      c.out.tag(g);
  }
}

void write_seqend(Context& c, std::string_view layer, bool paper) {
  c.out.text(0, "SEQEND");
  c.out.text(8, c.layer_name(layer));
  if (paper) c.out.integer(67, 1);
}

void write_subs(Context& c, const std::vector<SubRecord>& subs, std::string_view layer, bool paper) {
  for (const auto& s : subs) {
    write_common(c, s.type_name, s.common, paper);
    write_r12_groups(c, s.type_name, s.tags);
  }
  write_seqend(c, layer, paper);
}

bool has_r12_record(std::string_view type) {
  static constexpr std::string_view kKinds[] = {"ATTDEF", "SHAPE", "TRACE"};
  return std::ranges::find(kKinds, type) != std::end(kKinds);
}

void refuse(Context& c, std::string_view type, Handle h) {
  c.error = CadError::not_implemented("R12 (AC1009) DXF output of " + std::string(type) + " " + handle_text(h) +
                                      ": exploding it into R12 entities");
}

Vec3 unit(const Vec3& v) {
  double n = std::hypot(v[0], v[1], v[2]);
  return n > 0 ? Vec3{v[0] / n, v[1] / n, v[2] / n} : Vec3{1, 0, 0};
}

template <class... Ts>
struct overloaded : Ts... {
  using Ts::operator()...;
};

void write_entity(Context& c, const DwgEntity& e, bool paper) {
  if (c.error) return;
  auto& o = c.out;
  const auto& k = e.common;
  thread_local DxfTags scratch;
  std::visit(
      overloaded{
          [&](const PointEntity& p) {
            write_common(c, "POINT", k, paper);
            o.point(10, p.location);
            write_thickness_extrusion(c, p.thickness, p.extrusion);
            if (p.x_axis_angle != 0) o.real(50, p.x_axis_angle);
          },
          [&](const LineEntity& l) {
            write_common(c, "LINE", k, paper);
            o.point(10, l.start);
            o.point(11, l.end);
            write_thickness_extrusion(c, l.thickness, l.extrusion);
          },
          [&](const CircleEntity& ci) {
            write_common(c, "CIRCLE", k, paper);
            o.point(10, ci.center);
            o.real(40, ci.radius);
            write_thickness_extrusion(c, ci.thickness, ci.extrusion);
          },
          [&](const ArcEntity& a) {
            write_common(c, "ARC", k, paper);
            o.point(10, a.center);
            o.real(40, a.radius);
            o.real(50, a.start_angle);
            o.real(51, a.end_angle);
            write_thickness_extrusion(c, a.thickness, a.extrusion);
          },
          [&](const SolidEntity& s) {
            write_common(c, "SOLID", k, paper);
            for (std::size_t i = 0; i < 4; ++i) o.point(10 + static_cast<int>(i), s.corners[i]);
            write_thickness_extrusion(c, s.thickness, s.extrusion);
          },
          [&](const Face3dEntity& f) {
            write_common(c, "3DFACE", k, paper);
            for (std::size_t i = 0; i < 4; ++i) o.point(10 + static_cast<int>(i), f.corners[i]);
            if (f.invisible_edges != 0) o.integer(70, f.invisible_edges);
          },
          [&](const RayEntity& r) {
            Vec3 u = unit(r.direction);
            write_common(c, "LINE", k, paper);
            o.point(10, r.start);
            o.point(11, {r.start[0] + u[0] * c.ray_length, r.start[1] + u[1] * c.ray_length,
                         r.start[2] + u[2] * c.ray_length});
          },
          [&](const XLineEntity& x) {
            Vec3 u = unit(x.direction);
            double d = c.ray_length;
            write_common(c, "LINE", k, paper);
            o.point(10, {x.start[0] - u[0] * d, x.start[1] - u[1] * d, x.start[2] - u[2] * d});
            o.point(11, {x.start[0] + u[0] * d, x.start[1] + u[1] * d, x.start[2] + u[2] * d});
          },
          [&](const LwPolylineEntity& p) {
            // The same shape as a 2D polyline, so widths and bulges are kept.
            write_common(c, "POLYLINE", k, paper);
            o.integer(66, 1);
            o.point(10, {0, 0, p.elevation});
            if (p.thickness != 0) o.real(39, p.thickness);
            o.integer(70, p.flags & (1 | 128));
            if (p.constant_width != 0) {
              o.real(40, p.constant_width);
              o.real(41, p.constant_width);
            }
            write_extrusion(c, p.extrusion);
            for (const auto& v : p.vertices) {
              o.text(0, "VERTEX");
              o.text(8, c.layer_name(k.layer));
              if (paper) o.integer(67, 1);
              o.point(10, {v.x, v.y, p.elevation});
              if (v.start_width != 0) o.real(40, v.start_width);
              if (v.end_width != 0) o.real(41, v.end_width);
              if (v.bulge != 0) o.real(42, v.bulge);
              o.integer(70, 0);
            }
            write_seqend(c, k.layer, paper);
          },
          [&](const TextEntity& t) {
            write_common(c, "TEXT", k, paper);
            write_r12_groups(c, "TEXT", section_writer::typed_groups(t, scratch));
          },
          [&](const InsertEntity& i) {
            write_common(c, "INSERT", k, paper);
            write_r12_groups(c, "INSERT", section_writer::typed_groups(i, scratch));
            if (!i.attribs.empty()) write_subs(c, i.attribs, k.layer, paper);
          },
          [&](const PolylineEntity& p) {
            write_common(c, "POLYLINE", k, paper);
            write_r12_groups(c, "POLYLINE", section_writer::typed_groups(p, scratch));
            write_subs(c, p.vertices, k.layer, paper);
          },
          [&](const DimensionEntity& d) {
            if (d.dim_kind > 6) return refuse(c, e.entity_type(), k.handle);
            write_common(c, "DIMENSION", k, paper);
            write_r12_groups(c, "DIMENSION", section_writer::typed_groups(d, scratch));
          },
          [&](const BlockEntity&) {},
          [&](const EndBlockEntity&) {},
          [&](const ModelerEntity&) { refuse(c, e.entity_type(), k.handle); },
          [&](const UnknownEntity& u) {
            if (!has_r12_record(u.type_name)) return refuse(c, u.type_name, k.handle);
            write_common(c, u.type_name, k, paper);
            write_r12_groups(c, u.type_name, u.tags);
          },
      },
      e.kind);
}

void write_block_header(Context& c, std::string_view name, std::int64_t flags, const Vec3& base) {
  c.out.text(0, "BLOCK");
  c.out.text(8, "0");
  c.out.text(2, name);
  c.out.integer(70, flags);
  c.out.point(10, base);
  c.out.text(3, name);
}

void write_block_end(Context& c) {
  c.out.text(0, "ENDBLK");
  c.out.text(8, "0");
}

bool is_xref(const DwgDocument& doc, const BlockRecord& b) {
  std::int64_t flags = b.flags;
  if (const DwgEntity* e = doc.entity(b.block_entity_handle))
    if (const auto* be = std::get_if<BlockEntity>(&e->kind)) flags |= be->flags;
  return (flags & (4 | 8)) != 0;
}

}  // namespace

void write_blocks(Context& c) {
  c.out.text(0, "SECTION");
  c.out.text(2, "BLOCKS");
  for (const char* space : {"$MODEL_SPACE", "$PAPER_SPACE"}) {
    write_block_header(c, space, 0, {});
    write_block_end(c);
  }
  c.doc.block_records.for_each([&](const BlockRecord& b) {
    if (is_model_space(b.name) || is_paper_space(b.name) || is_xref(c.doc, b)) return;
    Vec3 base = b.base_point;
    if (const DwgEntity* e = c.doc.entity(b.block_entity_handle))
      if (const auto* be = std::get_if<BlockEntity>(&e->kind)) base = be->base_point;
    std::int64_t flags = b.name.starts_with("*") ? 1 : 0;
    for (Handle h : b.entity_handles)
      if (const DwgEntity* e = c.doc.entity(h))
        if (const auto* u = std::get_if<UnknownEntity>(&e->kind); u && u->type_name == "ATTDEF") flags |= 2;
    write_block_header(c, c.block_name(b.name), flags, base);
    for (Handle h : b.entity_handles)
      if (const DwgEntity* e = c.doc.entity(h)) write_entity(c, *e, false);
    write_block_end(c);
  });
  c.out.text(0, "ENDSEC");
}

void write_entities(Context& c) {
  c.out.text(0, "SECTION");
  c.out.text(2, "ENTITIES");
  for (bool paper : {false, true}) {
    const BlockRecord* b = c.doc.block_records.get(paper ? "*Paper_Space" : "*Model_Space");
    if (!b) continue;
    for (Handle h : b->entity_handles) {
      const DwgEntity* e = c.doc.entity(h);
      if (!e || e->is_block_marker()) continue;
      // Paper-space viewports have no R12 record.
      if (const auto* u = std::get_if<UnknownEntity>(&e->kind); paper && u && u->type_name == "VIEWPORT") continue;
      write_entity(c, *e, paper);
    }
  }
  c.out.text(0, "ENDSEC");
}

}  // namespace corvenna::dxf_r12
