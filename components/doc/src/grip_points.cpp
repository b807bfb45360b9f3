#include "doc/grip_points.hpp"

#include <cmath>

#include "doc/extents.hpp"

namespace doc {

namespace {

// The segments a polyline keeps: those whose ends differ or that bulge. Each entry is the index
// of the vertex that starts it.
std::vector<std::size_t> kept_segments(const LwPolyline& pl) {
  std::vector<std::size_t> out;
  const std::size_t n = pl.vertices.size();
  if (n < 2) return out;
  const std::size_t segs = pl.closed ? n : n - 1;
  for (std::size_t k = 0; k < segs; ++k) {
    const auto& a = pl.vertices[k];
    const auto& b = pl.vertices[(k + 1) % n];
    if ((b.p - a.p).length() <= 1e-9 && std::fabs(a.bulge) < 1e-12) continue;
    out.push_back(k);
  }
  return out;
}

}  // namespace

Vec2 text_grip_point(const Text& t) { return extents::text_anchor(t); }

std::optional<PolylineGripRole> polyline_grip_role(const LwPolyline& pl, std::size_t grip) {
  const auto kept = kept_segments(pl);
  std::size_t g = 0;
  for (std::size_t i = 0; i < pl.vertices.size(); ++i) {
    if (g++ == grip) return PolylineGripRole{false, i};
    if (i < kept.size() && g++ == grip) return PolylineGripRole{true, kept[i]};
  }
  return std::nullopt;
}

}  // namespace doc

namespace doc {

bool move_vertex(Wipeout& w, std::size_t index, double x, double y) {
  auto& b = w.boundary;
  const bool closed = b.size() >= 2 && b.back().x == b.front().x && b.back().y == b.front().y;
  const std::size_t distinct = closed ? b.size() - 1 : b.size();
  if (index >= distinct || !std::isfinite(x) || !std::isfinite(y)) return false;
  b[index] = {x, y};
  if (closed && index == 0) b.back() = b.front();
  if (!closed && b.size() >= 2 && b.back().x == b.front().x && b.back().y == b.front().y) b.push_back(b.front());
  return true;
}

}  // namespace doc
