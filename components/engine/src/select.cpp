#include "engine/select.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/entity/curves.hpp"
#include "doc/extents.hpp"
#include "doc/text_util.hpp"
#include "engine/spatial.hpp"

namespace engine::select {

using geom::Extents;
using geom::Vec2;

namespace {

bool valid(const Extents& b) { return b.min.x <= b.max.x && b.min.y <= b.max.y; }
bool inside(const Extents& b, Vec2 p) { return b.min.x <= p.x && p.x <= b.max.x && b.min.y <= p.y && p.y <= b.max.y; }
bool contains(const Extents& outer, const Extents& inner) {
  return outer.min.x <= inner.min.x && inner.max.x <= outer.max.x && outer.min.y <= inner.min.y &&
         inner.max.y <= outer.max.y;
}
bool overlaps(const Extents& a, const Extents& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}
bool unbounded(const doc::Entity& e) {
  return std::holds_alternative<doc::Ray>(e.kind) || std::holds_alternative<doc::XLine>(e.kind);
}

Extents finite_bounds(std::span<const Vec2> pts) {
  Extents b;
  for (const Vec2 p : pts) b.include_point(p);
  return b;
}

// Walks the shown, not skipped candidates of a space in store order with their boxes.
template <class Visit>
void walk(const doc::Drawing& drawing, SpaceName space, SkipLayers skip, const Extents& search, bool with_unbounded,
          Visit&& visit) {
  const SpatialIndexPtr index = SpatialIndex::for_space(drawing, space);
  spatial::candidates(drawing, space, index.get(), search, with_unbounded, false,
                      [&](const doc::EntityPtr& ep, const Extents* stored) {
                        const doc::Entity& e = *ep;
                        if (!drawing.entity_shown(e) || pick::layer_listed(skip, e)) return true;
                        visit(e, stored ? *stored : doc::extents::entity_extents(drawing, e));
                        return true;
                      });
}

bool any_segment_crosses(const std::vector<PointList>& lists, std::span<const Vec2> edges_from, bool closed) {
  const std::size_t n = edges_from.size();
  const std::size_t edges = closed ? n : n - 1;
  for (const auto& l : lists)
    for (std::size_t i = 1; i < l.size(); ++i)
      for (std::size_t k = 0; k < edges; ++k)
        if (segments_cross(l[i - 1], l[i], edges_from[k], edges_from[(k + 1) % n])) return true;
  return false;
}

bool solid_holds_window(const doc::Entity& e, const Extents& w) {
  const Vec2 corners[4] = {{w.min.x, w.min.y}, {w.max.x, w.min.y}, {w.max.x, w.max.y}, {w.min.x, w.max.y}};
  for (const auto& c : doc::curves::entity_curves(e.kind)) {
    const auto* poly = std::get_if<geom::Polygon>(&c);
    if (poly == nullptr || poly->points.size() < 3) continue;
    if (std::all_of(std::begin(corners), std::end(corners),
                    [&](Vec2 p) { return pick::point_in_polygon(poly->points, p); }))
      return true;
  }
  return false;
}

}  // namespace

double shape_tolerance(const Extents& box) {
  double wh = 0.0;
  if (valid(box)) {
    constexpr double kMax = std::numeric_limits<double>::max();
    double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
    if (std::isinf(w)) w = kMax;
    if (std::isinf(h)) h = kMax;
    wh = w + h;
    if (std::isinf(wh)) wh = kMax;
  }
  return std::fmax(wh, 1e-9) / 2000.0;
}

bool segments_cross(Vec2 p0, Vec2 p1, Vec2 q0, Vec2 q1) {
  const Vec2 r = p1 - p0, s = q1 - q0;
  const double denom = r.cross(s);
  if (!(std::fabs(denom) >= std::fmax(r.length() * s.length(), 1e-300) * 1e-14)) return false;
  const Vec2 d = q0 - p0;
  const double t = d.cross(s) / denom, u = d.cross(r) / denom;
  constexpr double lo = -1e-9, hi = 1.000000001;
  return t >= lo && t <= hi && u >= lo && u <= hi;
}

bool entity_in_window(const doc::Drawing& drawing, const doc::Entity& e, const Extents& box, const Extents& w,
                      bool crossing, double tol) {
  if (unbounded(e)) {
    if (!crossing) return false;
  } else {
    if (!valid(box)) return false;
    if (contains(w, box)) return true;
    if (!crossing || !overlaps(box, w)) return false;
  }
  const Vec2 corners[4] = {{w.min.x, w.min.y}, {w.max.x, w.min.y}, {w.max.x, w.max.y}, {w.min.x, w.max.y}};
  for (const auto& l : entity_polylines(drawing, e, tol)) {
    if (l.size() == 1) {
      if (inside(w, l[0])) return true;
      continue;
    }
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (inside(w, l[i])) return true;
      if (i == 0) continue;
      for (int k = 0; k < 4; ++k)
        if (segments_cross(l[i - 1], l[i], corners[k], corners[(k + 1) % 4])) return true;
    }
  }
  if (!unbounded(e) && contains(box, w)) {
    if (std::holds_alternative<doc::Text>(e.kind) || std::holds_alternative<doc::MText>(e.kind) ||
        std::holds_alternative<doc::Insert>(e.kind))
      return true;
    if (std::holds_alternative<doc::Solid>(e.kind) || std::holds_alternative<doc::Trace>(e.kind))
      return solid_holds_window(e, w);
  }
  return false;
}

std::vector<doc::Handle> by_window(const doc::Drawing& drawing, SpaceName space, SkipLayers skip,
                                   const Extents& window, bool crossing) {
  std::vector<doc::Handle> out;
  const double tol = shape_tolerance(window);
  walk(drawing, space, skip, window, crossing, [&](const doc::Entity& e, const Extents& box) {
    if (entity_in_window(drawing, e, box, window, crossing, tol)) out.push_back(e.handle);
  });
  return out;
}

std::vector<doc::Handle> by_polygon(const doc::Drawing& drawing, SpaceName space, SkipLayers skip,
                                    std::span<const Vec2> points, bool crossing) {
  std::vector<doc::Handle> out;
  if (points.size() < 3) return out;
  const Extents search = finite_bounds(points);
  const double tol = shape_tolerance(search);
  walk(drawing, space, skip, search, crossing, [&](const doc::Entity& e, const Extents& box) {
    if (!crossing) {
      if (unbounded(e) || !valid(box) || !contains(search, box)) return;
    } else if (!unbounded(e)) {
      if (!valid(box) || !valid(search) || !overlaps(box, search)) return;
    }
    const auto lists = entity_polylines(drawing, e, tol);
    if (lists.empty()) return;
    if (any_segment_crosses(lists, points, true)) {
      if (crossing) out.push_back(e.handle);
      return;
    }
    bool any = false, all = true;
    for (const auto& l : lists)
      for (const Vec2 p : l) {
        const bool in = pick::point_in_polygon(points, p);
        any = any || in;
        all = all && in;
      }
    if (crossing ? any : all) out.push_back(e.handle);
  });
  return out;
}

std::vector<doc::Handle> by_fence(const doc::Drawing& drawing, SpaceName space, SkipLayers skip,
                                  std::span<const Vec2> points) {
  std::vector<doc::Handle> out;
  if (points.size() < 2) return out;
  Extents search = finite_bounds(points);
  const double tol = shape_tolerance(search);
  if (valid(search)) search = {{search.min.x - tol, search.min.y - tol}, {search.max.x + tol, search.max.y + tol}};
  walk(drawing, space, skip, search, true, [&](const doc::Entity& e, const Extents& box) {
    if (!unbounded(e) && (!valid(box) || !overlaps(box, search))) return;
    if (any_segment_crosses(entity_polylines(drawing, e, tol), points, false)) out.push_back(e.handle);
  });
  return out;
}

std::optional<std::vector<doc::Handle>> group_members(const doc::Drawing& drawing, SpaceName space,
                                                      SkipLayers skip, std::string_view group) {
  const std::string_view name = doc::trim(group);
  const doc::ObjectGroup* found = nullptr;
  for (const auto& g : drawing.groups)
    if (doc::iequals(g.name, name)) {
      found = &g;
      break;
    }
  if (found == nullptr) return std::nullopt;
  const doc::EntityStore* store = spatial::space_store(drawing, space);
  if (store == nullptr) return std::nullopt;
  std::vector<doc::Handle> out;
  for (const doc::Handle h : found->members) {
    const doc::EntityPtr e = store->get(h);
    if (e && drawing.entity_shown(*e) && !pick::layer_listed(skip, *e)) out.push_back(h);
  }
  return out;
}

std::optional<doc::Handle> last_entity(const doc::EntityStore& store, SkipLayers skip) {
  if (store.empty()) return std::nullopt;
  if (skip.empty()) return store.chunks().back()->entities.back()->handle;
  std::optional<doc::Handle> last;
  for (const auto& e : store)
    if (!pick::layer_listed(skip, *e)) last = e->handle;
  return last;
}

}  // namespace engine::select
