#include "io/dxf_read_ocs.hpp"

#include <cmath>
#include <numbers>

#include "geom/arc.hpp"
#include "io/dxf_tags_read.hpp"

namespace io {

namespace {
// Points of tessellated arcs that one polyline may produce.
constexpr std::size_t kArcPointCap = 4'000'000;

// A fraction of the diagonal of the arc's box; 1e-6 when that is not a positive finite length.
double arc_tolerance(const geom::ArcSegment& arc, double factor) {
  geom::Extents b = geom::Arc::bounds(arc);
  double d = std::hypot(b.max.x - b.min.x, b.max.y - b.min.y);
  return (std::isfinite(d) && d > 0.0) ? factor * d : 1e-6;
}
}  // namespace

double norm_angle(double a) {
  constexpr double two_pi = 2.0 * std::numbers::pi;
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, two_pi);
  if (r < 0) r += two_pi;
  return (r < two_pi) ? r : 0.0;
}

namespace ocs {

namespace {

bool is_up(geom::Vec3 n) {
  return std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && std::fabs(n.z - 1.0) < 1e-12;
}

dxf_read::Matrix4 flat(const Matrix4& m) {
  dxf_read::Matrix4 f{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) f[static_cast<std::size_t>(r * 4 + c)] = m[r][c];
  return f;
}

constexpr std::size_t kVertexCap = 1'000'000;

}  // namespace

geom::Vec3 point_to_wcs(const Matrix4& m, geom::Vec3 p) {
  double w = m[3][0] * p.x + m[3][1] * p.y + m[3][2] * p.z + m[3][3];
  if (std::fabs(w) < 1e-300) w = 1.0;
  geom::Vec3 r = geom::ocs::apply(m, p);
  return {r.x / w, r.y / w, r.z / w};
}

geom::Vec3 to_wcs(geom::Vec3 n, geom::Vec3 p) {
  if (is_up(n)) return p;
  return point_to_wcs(geom::ocs::matrix(n), p);
}

std::array<geom::Vec3, 4> corners_to_wcs(const std::array<geom::Vec3, 4>& corners, const doc::Common& props) {
  std::array<geom::Vec3, 4> out;
  for (std::size_t i = 0; i < 4; ++i) out[i] = to_wcs(props.extrusion, corners[i]);
  return out;
}

double angle_to_wcs(const Matrix4& m, double a) {
  geom::Vec3 d{std::cos(a), std::sin(a), 0.0};
  geom::Vec3 w{m[0][0] * d.x + m[0][1] * d.y, m[1][0] * d.x + m[1][1] * d.y, m[2][0] * d.x + m[2][1] * d.y};
  if (!(w.length() > 1e-9)) return a;
  double r = std::atan2(w.y, w.x);
  if (!std::isfinite(r)) return 0.0;
  return norm_angle(r);
}

bool points_need_transform(geom::Vec3 n, const std::vector<geom::Vec3>& points) {
  if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z) || !(n.length() > 1e-12)) return false;
  Matrix4 m = geom::ocs::matrix(n);
  double worst = 0.0, scale = 1.0;
  for (geom::Vec3 p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
    scale = std::max({scale, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    geom::Vec3 q = point_to_wcs(m, p);
    double x = n.z < 0 ? -p.x : p.x;
    worst = std::max(worst, std::hypot(q.x - x, q.y - p.y));
  }
  return worst > 1e-9 * scale;
}

bool polyline_needs_transform(geom::Vec3 n, const std::vector<geom::PolyVertex>& vertices, double elevation,
                              bool closed) {
  // Such a normal gives the identity matrix, which moves no finite point.
  if (n.x == 0.0 && n.y == 0.0 && n.z > 0.0 && std::isfinite(n.z)) return false;
  return points_need_transform(n, polyline::points_3d(vertices, elevation, closed));
}

bool loops_need_transform(geom::Vec3 n, const std::vector<doc::HatchLoop>& loops, double elevation) {
  std::vector<geom::Vec3> pts;
  for (const doc::HatchLoop& l : loops) {
    auto p = polyline::points_3d(l.vertices, elevation, true);
    pts.insert(pts.end(), p.begin(), p.end());
  }
  return points_need_transform(n, pts);
}

WorldPolyline polyline_to_wcs(geom::Vec3 n, double elevation, const std::vector<geom::PolyVertex>& vertices,
                              bool closed) {
  WorldPolyline out;
  std::size_t count = vertices.size();
  for (std::size_t i = 0; i < count; ++i) {
    const geom::PolyVertex& v = vertices[i];
    bool has_next = i + 1 < count || (closed && count > 1);
    std::optional<geom::ArcSegment> arc;
    if (has_next && v.bulge != 0.0 && out.vertices.size() < kVertexCap)
      arc = geom::bulge::arc(v.p, vertices[(i + 1) % count].p, v.bulge);
    if (!arc) {
      out.vertices.push_back({v.p, 0.0, v.start_width, v.end_width});
      continue;
    }
    std::vector<geom::Vec2> pts;
    geom::PathSegment::tessellate(geom::PathSegment(*arc), arc_tolerance(*arc, 0.001), pts);
    if (pts.size() > kArcPointCap) pts.resize(kArcPointCap);
    std::size_t k = pts.size() > 1 ? pts.size() - 1 : pts.size();
    for (std::size_t j = 0; j < k; ++j) {
      double f = k ? static_cast<double>(j) / static_cast<double>(k) : 0.0;
      double w0 = v.start_width + (v.end_width - v.start_width) * f;
      double w1 = v.start_width + (v.end_width - v.start_width) * (static_cast<double>(j + 1) / static_cast<double>(k));
      out.vertices.push_back({pts[j], 0.0, w0, w1});
    }
  }
  Matrix4 m = geom::ocs::matrix(n);
  double zsum = 0.0;
  for (const geom::PolyVertex& v : out.vertices) zsum += point_to_wcs(m, {v.p.x, v.p.y, elevation}).z;
  dxf_read::project_vertices(out.vertices, elevation, flat(m));
  out.point_count = out.vertices.size();
  out.elevation = out.vertices.empty() ? elevation : zsum / static_cast<double>(out.vertices.size());
  return out;
}

}  // namespace ocs

namespace polyline {

std::vector<geom::Vec3> points_3d(const std::vector<geom::PolyVertex>& vertices, double elevation, bool closed) {
  std::vector<geom::Vec3> out;
  std::size_t arc_points = 0;
  std::size_t n = vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    const geom::PolyVertex& v = vertices[i];
    out.push_back({v.p.x, v.p.y, elevation});
    bool has_next = i + 1 < n || (closed && n > 1);
    if (!has_next || v.bulge == 0.0) continue;
    auto arc = geom::bulge::arc(v.p, vertices[(i + 1) % n].p, v.bulge);
    if (!arc) continue;
    if (arc_points >= kArcPointCap) continue;
    std::vector<geom::Vec2> pts;
    geom::PathSegment::tessellate(geom::PathSegment(*arc), arc_tolerance(*arc, 0.05), pts);
    // One budget for all arcs: a polyline of very many bulges must not multiply into a huge list.
    if (pts.size() > kArcPointCap - arc_points) pts.resize(kArcPointCap - arc_points);
    arc_points += pts.size();
    for (geom::Vec2 p : pts) out.push_back({p.x, p.y, elevation});
  }
  return out;
}

}  // namespace polyline
}  // namespace io
