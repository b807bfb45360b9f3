// Clip polygons: the outlines that clip viewports, from the entities that define them.
#include <algorithm>
#include <cmath>

#include "doc/drawing.hpp"
#include "geom/polyline.hpp"
#include "render/scene.hpp"
#include "scene_style.hpp"

namespace render::scene {
namespace {

constexpr std::size_t kMaxClipPoints = 4096;
constexpr double kTiny = 1e-12;

double close(geom::Vec2 a, geom::Vec2 b) { return std::abs(a.x - b.x) <= kTiny && std::abs(a.y - b.y) <= kTiny; }

}  // namespace

std::optional<ClipPolygon> ClipPolygon::make(std::vector<geom::Vec2> in) {
  std::erase_if(in, [](geom::Vec2 p) { return !p.is_finite(); });
  if (in.size() > kMaxClipPoints) {
    std::vector<geom::Vec2> sampled;
    sampled.reserve(kMaxClipPoints);
    for (std::size_t i = 0; i < kMaxClipPoints; ++i) sampled.push_back(in[i * in.size() / kMaxClipPoints]);
    in.swap(sampled);
  }
  ClipPolygon c;
  for (const geom::Vec2& p : in)
    if (c.points.empty() || !close(p, c.points.back())) c.points.push_back(p);
  while (c.points.size() > 1 && close(c.points.back(), c.points.front())) c.points.pop_back();
  if (c.points.size() < 3) return std::nullopt;
  double area = 0.0;
  for (std::size_t i = 0; i < c.points.size(); ++i) {
    const geom::Vec2 p = c.points[i], q = c.points[(i + 1) % c.points.size()];
    area += p.x * q.y - q.x * p.y;
    c.bounds.include_point(p);
  }
  if (!(c.bounds.max.x - c.bounds.min.x > kTiny) || !(c.bounds.max.y - c.bounds.min.y > kTiny) ||
      !(std::abs(area / 2) > 1e-18))
    return std::nullopt;
  const std::vector<geom::Vec2> rings[1] = {c.points};
  std::vector<geom::Vec2> tris;
  triangulate(rings, tris);
  // Counter-clockwise, as the convex clipping expects; flat triangles would let through a whole line.
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    geom::Vec2 t[3] = {tris[i], tris[i + 1], tris[i + 2]};
    const double twice_area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
    if (std::abs(twice_area) <= 1e-18) continue;
    if (twice_area < 0.0) std::swap(t[1], t[2]);
    c.triangles.insert(c.triangles.end(), t, t + 3);
  }
  return c;
}

bool ClipPolygon::contains(geom::Vec2 p) const {
  if (!(p.x >= bounds.min.x && p.x <= bounds.max.x && p.y >= bounds.min.y && p.y <= bounds.max.y)) return false;
  bool in = false;
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const geom::Vec2 a = points[i], b = points[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

std::optional<std::vector<geom::Vec2>> boundary_points(const doc::Entity& e, double tol) {
  std::vector<geom::Vec2> out;
  if (const auto* c = doc::kind_as<doc::Circle>(e)) {
    const std::size_t n = 256;
    for (std::size_t i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n;
      out.push_back({c->center.x + c->radius * std::cos(a), c->center.y + c->radius * std::sin(a)});
    }
  } else if (const auto* el = doc::kind_as<doc::Ellipse>(e)) {
    const geom::Vec2 a{el->major.x, el->major.y}, b{-el->major.y * el->ratio, el->major.x * el->ratio};
    for (std::size_t i = 0; i < 256; ++i) {
      const double t = 2 * M_PI * i / 256;
      out.push_back({el->center.x + a.x * std::cos(t) + b.x * std::sin(t), el->center.y + a.y * std::cos(t) + b.y * std::sin(t)});
    }
  } else if (const auto* pl = doc::kind_as<doc::LwPolyline>(e); pl && pl->closed) {
    bulge_points(pl->vertices, true, tol, out);
  } else if (const auto* p3 = doc::kind_as<doc::Polyline3d>(e); p3 && p3->closed) {
    for (const geom::Vec3& p : p3->points) out.push_back({p.x, p.y});
  } else if (const auto* sp = doc::kind_as<doc::Spline>(e); sp && sp->closed && geom::Spline::is_well_formed(*sp)) {
    out = geom::Spline::tessellate(*sp, tol);
  } else {
    return std::nullopt;
  }
  return out;
}

std::optional<ClipPolygon> ClipPolygon::from_entity(const doc::Drawing& drawing, std::uint64_t viewport_handle,
                                                    std::optional<std::uint64_t> clip_handle) {
  if (!clip_handle || *clip_handle == viewport_handle) return std::nullopt;
  const doc::EntityPtr e = drawing.entity(doc::Handle{*clip_handle});
  if (!e) return std::nullopt;
  // Flattened to a ten-thousandth of the outline's size.
  geom::Extents size;
  if (const auto* pl = doc::kind_as<doc::LwPolyline>(*e)) size = geom::polyline::bounds(pl->vertices, true);
  if (const auto* sp = doc::kind_as<doc::Spline>(*e)) size = geom::Spline::control_bounds(*sp);
  const double tol = size.is_empty() ? 0.01 : std::max(size.max.x - size.min.x, size.max.y - size.min.y) * 1e-4;
  auto pts = boundary_points(*e, tol > 0.0 ? tol : 0.01);
  if (!pts) return std::nullopt;
  return make(std::move(*pts));
}

}  // namespace render::scene
