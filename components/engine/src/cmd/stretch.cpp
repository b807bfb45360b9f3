#include "engine/cmd/stretch.hpp"

#include <algorithm>

#include "doc/grips.hpp"
#include "doc/transform.hpp"

namespace engine {

bool StretchRegion::contains(geom::Vec2 p) const {
  if (points.size() == 2) {
    const geom::Vec2 a = points[0], b = points[1];
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
  }
  if (points.size() < 3) return false;
  bool inside = false;
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const geom::Vec2 a = points[i], b = points[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

void stretch_points(doc::EntityKind& kind, const std::vector<StretchRegion>& regions, double dx, double dy) {
  if (regions.empty()) return;
  auto inside = [&](geom::Vec2 p) {
    return std::any_of(regions.begin(), regions.end(), [&](const StretchRegion& r) { return r.contains(p); });
  };
  auto move3 = [&](geom::Vec3& p) {
    if (inside(p.xy())) {
      p.x += dx;
      p.y += dy;
    }
  };
  std::visit(doc::overloaded{
                 [&](doc::Line& l) {
                   move3(l.a);
                   move3(l.b);
                 },
                 // An arc shifts whole with its centre, keeping radius and angles.
                 [&](doc::Arc& a) { move3(a.center); },
                 [&](doc::LwPolyline& p) {
                   for (auto& v : p.vertices)
                     if (inside(v.p)) v.p += geom::Vec2{dx, dy};
                 },
                 [&](doc::Dimension& d) {
                   move3(d.p13);
                   move3(d.p14);
                   move3(d.defpt);
                   move3(d.text_mid);
                   // The display block is rebuilt from the new points.
                   d.block.reset();
                 },
                 [&](doc::MLine& m) {
                   for (auto& v : m.vertices) move3(v.p);
                 },
                 [&](doc::Solid& s) {
                   for (auto& c : s.corners) move3(c);
                 },
                 [&](doc::Trace& s) {
                   for (auto& c : s.corners) move3(c);
                 },
                 // Every other kind moves whole when its first grip point is inside.
                 [&](auto&) {
                   const auto grips = doc::grip_points(kind);
                   if (grips.empty() || !inside(grips.front())) return;
                   doc::transform(kind, geom::Affine2{1, 0, 0, 1, dx, dy});
                 },
             },
             kind);
}

std::expected<void, doc::DocError> stretch_entity_in_place(doc::Drawing& drawing, doc::Handle handle,
                                                           const std::vector<StretchRegion>& regions, double dx,
                                                           double dy) {
  if (!drawing.space_of(handle)) return std::unexpected(doc::DocError::no_such_entity(handle));
  return drawing.modify_entity(handle, [&](doc::Entity& e) { stretch_points(e.kind, regions, dx, dy); });
}

}  // namespace engine
