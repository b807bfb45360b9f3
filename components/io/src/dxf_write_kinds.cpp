// Entity records by kind: curves, faces, polylines, texts and block references.
#include <cmath>
#include <numbers>

#include "geom/transform.hpp"
#include "io/dxf_write.hpp"
#include "io/dxf_write_entities.hpp"
#include "io/dxf_write_mleader.hpp"
#include "io/dxf_write_table.hpp"
#include "io/dxf_write_text.hpp"
#include "io/dxf_write_viewport.hpp"

namespace io::dxf_write {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool is_up(geom::Vec3 n) {
  return std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && std::fabs(n.z - 1.0) < 1e-12;
}

double norm(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  return r < kTwoPi ? r : 0.0;
}

struct Out {
  TagWriter& w;
  const doc::Drawing& d;
  const doc::Entity& e;
  std::string_view owner;
  bool paper;
  const WriteContext& ctx;

  void head(std::string_view type, std::string_view subclass) {
    w.push_text(0, type);
    write_entity_head(w, e, owner, paper, subclass, ctx);
  }
  void thickness() {
    if (e.common.thickness != 0.0) w.push_real(39, e.common.thickness);
  }
  void extrusion() {
    if (!is_up(e.common.extrusion)) w.push_point3(210, e.common.extrusion);
  }
  geom::Vec3 ocs(geom::Vec3 p) const { return to_ocs(e.common.extrusion, p); }

  void operator()(const doc::Line& l) {
    head("LINE", "AcDbLine");
    thickness();
    w.push_point3(10, l.a);
    w.push_point3(11, l.b);
    extrusion();
  }
  void operator()(const doc::Point& p) {
    head("POINT", "AcDbPoint");
    w.push_point3(10, p.p);
    thickness();
    extrusion();
    if (p.angle != 0.0) w.push_real(50, degrees(p.angle));
  }
  void operator()(const doc::Circle& c) {
    head("CIRCLE", "AcDbCircle");
    thickness();
    w.push_point3(10, ocs(c.center));
    w.push_real(40, c.radius);
    extrusion();
  }
  void operator()(const doc::Arc& a) {
    head("ARC", "AcDbCircle");
    thickness();
    w.push_point3(10, ocs(a.center));
    w.push_real(40, a.radius);
    extrusion();
    w.push_text(100, "AcDbArc");
    // A downward extrusion mirrors the angles; the reader turns them back the same way.
    bool down = e.common.extrusion.z < 0;
    w.push_real(50, degrees(down ? norm(std::numbers::pi - a.end) : a.start));
    w.push_real(51, degrees(down ? norm(std::numbers::pi - a.start) : a.end));
  }
  void operator()(const doc::Ellipse& el) {
    head("ELLIPSE", "AcDbEllipse");
    w.push_point3(10, el.center);
    w.push_point3(11, el.major);
    extrusion();
    w.push_real(40, el.ratio);
    double start = el.start, end = el.end;
    if (e.common.extrusion.z < 0) {
      double s = norm(end - start);
      bool full = !std::isfinite(end - start) || s <= 1e-9 || std::fabs(s - kTwoPi) <= 1e-9;
      if (!full) {
        start = norm(-el.end);
        end = norm(-el.start);
      }
    }
    w.push_real(41, start);
    w.push_real(42, end);
  }
  void operator()(const doc::Ray& r) {
    head("RAY", "AcDbRay");
    w.push_point3(10, r.base);
    w.push_point3(11, r.dir);
  }
  void operator()(const doc::XLine& r) {
    head("XLINE", "AcDbXline");
    w.push_point3(10, r.base);
    w.push_point3(11, r.dir);
  }
  void corners(const std::array<geom::Vec3, 4>& c, bool ocs_points) {
    for (int i = 0; i < 4; ++i) w.push_point3(10 + i, ocs_points ? ocs(c[static_cast<std::size_t>(i)]) : c[static_cast<std::size_t>(i)]);
  }
  void operator()(const doc::Solid& s) {
    head("SOLID", "AcDbTrace");
    corners(s.corners, true);
    thickness();
    extrusion();
  }
  void operator()(const doc::Trace& s) {
    head("TRACE", "AcDbTrace");
    corners(s.corners, true);
    thickness();
    extrusion();
  }
  void operator()(const doc::Face3d& f) {
    head("3DFACE", "AcDbFace");
    corners(f.corners, false);
    if (f.hidden_edges != 0) w.push_int(70, f.hidden_edges);
  }
  void operator()(const doc::Tolerance& t) {
    head("TOLERANCE", "AcDbFcf");
    w.push_text(3, t.style.empty() ? std::string_view("Standard") : std::string_view(t.style));
    w.push_point3(10, t.insert);
    w.push_text(1, t.text);
    extrusion();
    w.push_point3(11, t.dir);
  }
  void operator()(const doc::LwPolyline& pl) {
    head("LWPOLYLINE", "AcDbPolyline");
    w.push_int(90, static_cast<std::int64_t>(pl.vertices.size()));
    w.push_int(70, (pl.closed ? 1 : 0) | (pl.plinegen ? 128 : 0));
    if (pl.const_width != 0.0) w.push_real(43, pl.const_width);
    if (pl.elevation != 0.0) w.push_real(38, pl.elevation);
    thickness();
    // The reader mirrors x and the bulges of a downward extrusion in the plane; undo that here.
    bool down = e.common.extrusion.z < 0;
    for (const geom::PolyVertex& v : pl.vertices) {
      w.push_point2(10, down ? -v.p.x : v.p.x, v.p.y);
      if (v.start_width != 0.0) w.push_real(40, v.start_width);
      if (v.end_width != 0.0) w.push_real(41, v.end_width);
      if (v.bulge != 0.0) w.push_real(42, down ? -v.bulge : v.bulge);
    }
    extrusion();
  }
  void sequence_end() { write_sub_record_head(w, "SEQEND", e.handle, paper, e.common.layer); }
  void vertex(geom::Vec3 p, std::int64_t flags, std::string_view subclass) {
    write_sub_record_head(w, "VERTEX", e.handle, paper, e.common.layer);
    w.push_text(100, "AcDbVertex");
    w.push_text(100, subclass);
    w.push_point3(10, p);
    w.push_int(70, flags);
  }
  void operator()(const doc::Polyline3d& pl) {
    head("POLYLINE", "AcDb3dPolyline");
    w.push_int(66, 1);
    w.push_point3(10, {});
    w.push_int(70, 8 | (pl.closed ? 1 : 0));
    for (const geom::Vec3& p : pl.points) vertex(p, 32, "AcDb3dPolylineVertex");
    sequence_end();
  }
  void operator()(const doc::PolyfaceMesh& m) {
    head("POLYLINE", "AcDbPolyFaceMesh");
    w.push_int(66, 1);
    w.push_point3(10, {});
    w.push_int(70, 64);
    w.push_int(71, static_cast<std::int64_t>(m.vertices.size()));
    w.push_int(72, static_cast<std::int64_t>(m.faces.size()));
    for (const geom::Vec3& p : m.vertices) vertex(p, 192, "AcDbPolyFaceMeshVertex");
    for (const auto& f : m.faces) {
      write_sub_record_head(w, "VERTEX", e.handle, paper, e.common.layer);
      w.push_text(100, "AcDbFaceRecord");
      w.push_point3(10, {});
      w.push_int(70, 128);
      for (int i = 0; i < 4; ++i)
        if (f[static_cast<std::size_t>(i)] != 0) w.push_int(71 + i, f[static_cast<std::size_t>(i)]);
    }
    sequence_end();
  }
  void operator()(const doc::Text& t) {
    head("TEXT", "AcDbText");
    thickness();
    write_text_body(w, t, e.common.extrusion, TextRecord::Text, nullptr, ctx);
    extrusion();
    w.push_text(100, "AcDbText");
    if (t.valign != doc::VAlign::Baseline) w.push_int(73, static_cast<std::int64_t>(t.valign));
  }
  void operator()(const doc::MText& m) {
    head("MTEXT", "");
    write_mtext_body(w, m, e.common.extrusion);
  }
  void operator()(const doc::Attrib& a) {
    head("ATTDEF", "AcDbText");
    thickness();
    write_text_body(w, a.text, e.common.extrusion, TextRecord::Text, nullptr, ctx);
    extrusion();
    write_attribute_part(w, a, true, ctx);
    if (a.multiline && ctx.content_version >= DwgVersion::AC1021) write_embedded_mtext(w, *a.multiline);
  }
  void operator()(const doc::Insert& ins) { write_insert(w, d, e, ins, owner, paper, ctx); }
  void operator()(const doc::Dimension& dim) { write_dimension(w, e, dim, owner, paper, ctx); }
  void operator()(const doc::Leader& l) {
    head("LEADER", "AcDbLeader");
    write_leader_body(w, l);
    extrusion();
  }
  void operator()(const geom::Spline& s) {
    head("SPLINE", "AcDbSpline");
    write_spline_body(w, s);
  }
  void operator()(const doc::Helix& h) {
    head("HELIX", "AcDbSpline");
    write_helix_body(w, h);
  }
  void operator()(const doc::Hatch& h) {
    head("HATCH", "AcDbHatch");
    write_hatch_body(w, d, e, h);
  }
  void operator()(const doc::Region& r) { write_region(w, e, r, owner, paper, ctx); }
  void operator()(const doc::Wipeout& wo) {
    head("WIPEOUT", "AcDbWipeout");
    write_wipeout_body(w, wo, ctx);
  }
  void operator()(const doc::Image& img) {
    // An image the definitions were not prepared for has nothing to point at and is left out.
    auto it = ctx.images.table.find(e.handle.value);
    if (it == ctx.images.table.end()) return;
    head("IMAGE", "AcDbRasterImage");
    DxfTags body = image_body(img, it->second.first, it->second.second);
    w.tags.insert(w.tags.end(), std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
  }
  void operator()(const doc::MLine& m) {
    head("MLINE", "AcDbMline");
    DxfTags body = mline_body(m, mline_style_handle(d.mline_styles, ctx.mline_styles, m.style));
    w.tags.insert(w.tags.end(), std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
  }
  void operator()(const doc::Viewport& vp) { write_viewport(w, d, e, vp, owner, paper, ctx); }
  void operator()(const doc::MLeader& m) { write_mleader(w, d, e, m, owner, paper, ctx); }
  void operator()(const doc::Table& t) { write_table(w, d, e, t, owner, paper, ctx); }
  // Kinds whose writers are not built yet write nothing; save notices name them. Unknown entities
  // are put back by the kept-record splice.
  template <class T>
  void operator()(const T&) {}
};

}  // namespace

geom::Vec3 to_ocs(geom::Vec3 n, geom::Vec3 p) {
  if (is_up(n)) return p;
  geom::ocs::Matrix4 m = geom::ocs::matrix(n);
  // The object-to-world matrix is a rotation: its transpose maps back.
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z, m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z,
          m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z};
}

double angle_to_ocs(geom::Vec3 n, double a) {
  if (is_up(n)) return a;
  // The reader takes the world angle of the plane direction (cos r, sin r) as the angle of its X and Y
  // in the world. Find the plane direction whose world X and Y point along `a`: on a tilted plane
  // that is not the projection of (cos a, sin a, 0).
  geom::ocs::Matrix4 m = geom::ocs::matrix(n);
  double ca = std::cos(a), sa = std::sin(a);
  double p = m[0][0] * sa - m[1][0] * ca, q = m[0][1] * sa - m[1][1] * ca;
  if (!(std::hypot(p, q) > 1e-12)) {
    geom::Vec3 d = to_ocs(n, {ca, sa, 0.0});
    if (!(std::hypot(d.x, d.y) > 1e-9)) return a;
    return norm(std::atan2(d.y, d.x));
  }
  double c = -q, s = p;
  if (c * (m[0][0] * ca + m[1][0] * sa) + s * (m[0][1] * ca + m[1][1] * sa) < 0) c = -c, s = -s;
  return norm(std::atan2(s, c));
}

void write_entity(TagWriter& w, const doc::Drawing& drawing, const doc::Entity& e, std::string_view owner,
                  bool paper, const WriteContext& ctx) {
  const auto& sequences = drawing.raw->sequence_handles;
  auto kept = sequences.empty() ? sequences.end() : sequences.find(e.handle);
  w.sequence = kept == sequences.end() ? nullptr : &kept->second;
  w.sequence_at = 0;
  std::visit(Out{w, drawing, e, owner, paper, ctx}, e.kind);
  w.sequence = nullptr;
}

bool writes_kind(const doc::EntityKind& kind) {
  return std::visit(doc::overloaded{[](const doc::Line&) { return true; }, [](const doc::Point&) { return true; },
                                    [](const doc::Circle&) { return true; }, [](const doc::Arc&) { return true; },
                                    [](const doc::Ellipse&) { return true; }, [](const doc::Ray&) { return true; },
                                    [](const doc::XLine&) { return true; }, [](const doc::Solid&) { return true; },
                                    [](const doc::Trace&) { return true; }, [](const doc::Face3d&) { return true; },
                                    [](const doc::Tolerance&) { return true; },
                                    [](const doc::LwPolyline&) { return true; },
                                    [](const doc::Polyline3d&) { return true; },
                                    [](const doc::PolyfaceMesh&) { return true; },
                                    [](const doc::Text&) { return true; }, [](const doc::MText&) { return true; },
                                    [](const doc::Attrib&) { return true; }, [](const doc::Insert&) { return true; },
                                    [](const doc::Dimension&) { return true; },
                                    [](const doc::Leader&) { return true; }, [](const doc::Wipeout&) { return true; },
                                    [](const geom::Spline&) { return true; }, [](const doc::Helix&) { return true; },
                                    [](const doc::Hatch&) { return true; }, [](const doc::Region&) { return true; },
                                    [](const doc::Image&) { return true; }, [](const doc::MLine&) { return true; },
                                    [](const doc::Viewport&) { return true; }, [](const doc::MLeader&) { return true; },
                                    [](const doc::Table&) { return true; },
                                    [](const doc::Unknown&) { return true; }, [](const auto&) { return false; }},
                    kind);
}

}  // namespace io::dxf_write
