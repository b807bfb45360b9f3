// Regions as closed light polylines, one per loop. The first carries the VELLMORE "REGION" list: the
// flag of every loop and, for each further loop, the handle of its own polyline (marked
// "REGIONPART"), with the vertices inline too while they are few enough for extended data.
#include <cmath>

#include "io/dxf_write_entities.hpp"

namespace io::dxf_write {

namespace {

constexpr std::size_t kInlineVertices = 300;

void loop_body(TagWriter& w, const doc::HatchLoop& loop) {
  w.push_int(90, static_cast<std::int64_t>(loop.vertices.size()));
  w.push_int(70, 1);
  for (const geom::PolyVertex& v : loop.vertices) {
    w.push_point2(10, v.p.x, v.p.y);
    if (std::isfinite(v.bulge) && v.bulge != 0.0) w.push_real(42, v.bulge);
  }
}

}  // namespace

void write_region(TagWriter& w, const doc::Entity& e, const doc::Region& r, std::string_view owner, bool paper,
                  const WriteContext& ctx) {
  if (r.loops.empty()) return;
  std::size_t later = 0;
  for (std::size_t i = 1; i < r.loops.size(); ++i) later += r.loops[i].vertices.size();
  bool inline_loops = later <= kInlineVertices;
  std::vector<std::string> parts;
  for (std::size_t i = 1; i < r.loops.size(); ++i) parts.push_back(w.alloc_handle());

  w.push_text(0, "LWPOLYLINE");
  write_entity_head(w, e, owner, paper, "AcDbPolyline", ctx);
  loop_body(w, r.loops[0]);
  w.push_text(1001, "VELLMORE");
  w.push_text(1000, "REGION");
  w.push_text(1002, "{");
  w.push_int(1070, r.loops[0].outer ? 1 : 0);
  for (std::size_t i = 1; i < r.loops.size(); ++i) {
    const doc::HatchLoop& loop = r.loops[i];
    w.push_text(1000, "LOOP");
    w.push_int(1070, loop.outer ? 1 : 0);
    w.push_text(1005, parts[i - 1]);
    if (!inline_loops) continue;
    w.push_int(1071, static_cast<std::int64_t>(loop.vertices.size()));
    for (const geom::PolyVertex& v : loop.vertices) {
      bool ok = std::isfinite(v.p.x) && std::isfinite(v.p.y);
      w.push_real(1010, ok ? v.p.x : 0.0);
      w.push_real(1020, ok ? v.p.y : 0.0);
      w.push_real(1030, 0.0);
      w.push_real(1040, std::isfinite(v.bulge) ? v.bulge : 0.0);
    }
  }
  w.push_text(1002, "}");
  for (std::size_t i = 1; i < r.loops.size(); ++i) {
    doc::Entity part{*doc::Handle::parse_hex(parts[i - 1]), e.common, doc::Unknown{}};
    w.push_text(0, "LWPOLYLINE");
    write_entity_head(w, part, owner, paper, "AcDbPolyline", ctx);
    loop_body(w, r.loops[i]);
    w.push_text(1001, "VELLMORE");
    w.push_text(1000, "REGIONPART");
  }
}

}  // namespace io::dxf_write
