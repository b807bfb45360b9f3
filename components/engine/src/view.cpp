#include "engine/view.hpp"

#include <algorithm>
#include <cmath>

namespace engine::view {

Framing fit_extents_twisted(const geom::Extents& box, double twist) {
  // The view shows world points turned by -twist; frame the turned corners there and turn the
  // centre back into the world.
  const double c = std::cos(twist);
  const double s = std::sin(twist);
  auto to_view = [&](geom::Vec2 p) { return geom::Vec2{p.x * c + p.y * s, -p.x * s + p.y * c}; };
  const geom::Vec2 corners[4] = {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}};
  geom::Extents v;
  for (auto p : corners) {
    const geom::Vec2 q = to_view(p);
    v.min.x = std::min(v.min.x, q.x);
    v.min.y = std::min(v.min.y, q.y);
    v.max.x = std::max(v.max.x, q.x);
    v.max.y = std::max(v.max.y, q.y);
  }
  const geom::Vec2 mid{(v.min.x + v.max.x) * 0.5, (v.min.y + v.max.y) * 0.5};
  return {{mid.x * c - mid.y * s, mid.x * s + mid.y * c}, v.max.x - v.min.x, v.max.y - v.min.y};
}

}  // namespace engine::view
