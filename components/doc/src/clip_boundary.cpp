// Point-list boundaries: the clip of a block reference and the masking polygon of a wipeout.
#include <algorithm>
#include <cmath>

#include "doc/entity_kinds.hpp"

namespace doc {

namespace {
constexpr std::size_t kMaxClipPoints = 4096;

// NaN coordinates never compare equal, so a boundary holding one is never taken as closed.
bool same_point(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
}  // namespace

std::vector<Vec2> ClipBoundary::polygon(const ClipBoundary& clip) {
  const auto& pts = clip.points;
  if (pts.size() > kMaxClipPoints || pts.size() < 2) return {};
  if (!std::all_of(pts.begin(), pts.end(), [](Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); })) return {};
  if (pts.size() > 2) return pts;
  const double x0 = std::min(pts[0].x, pts[1].x), x1 = std::max(pts[0].x, pts[1].x);
  const double y0 = std::min(pts[0].y, pts[1].y), y1 = std::max(pts[0].y, pts[1].y);
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

bool ClipBoundary::is_active(const ClipBoundary& clip) { return clip.enabled && polygon(clip).size() > 2; }

std::size_t Wipeout::distinct_vertex_count(const std::vector<Vec2>& points) {
  const std::size_t n = points.size();
  return n >= 2 && same_point(points.front(), points.back()) ? n - 1 : n;
}

std::vector<Vec2> Wipeout::closed_boundary(const std::vector<Vec2>& points) {
  if (points.size() < 2 || same_point(points.front(), points.back())) return points;
  std::vector<Vec2> out;
  out.reserve(points.size() + 1);
  out = points;
  out.push_back(points.front());
  return out;
}

bool Wipeout::set_boundary_point(std::vector<Vec2>& points, std::size_t index, double x, double y) {
  const std::size_t n = points.size();
  const std::size_t c = distinct_vertex_count(points);
  if (index >= c || !std::isfinite(x) || !std::isfinite(y)) return false;
  points[index] = {x, y};
  if (c < n) {
    if (index == 0) points.back() = {x, y};
  } else if (n >= 2 && same_point(points.front(), points.back())) {
    points.push_back(points.front());
  }
  return true;
}

}  // namespace doc
