// Object snap of a space, and of model space through the viewports of a paper layout.
#include <cmath>

#include "doc/text_util.hpp"
#include "engine/snap/cursor.hpp"
#include "engine/snap/snap.hpp"

namespace engine {

using geom::Vec2;

namespace {

constexpr std::size_t kMaxViewports = 256;

bool finite_box(const geom::Extents& b) { return b.min.is_finite() && b.max.is_finite(); }
bool overlaps(const geom::Extents& a, const geom::Extents& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}
bool valid(const geom::Extents& b) { return b.min.x <= b.max.x && b.min.y <= b.max.y; }
bool inside(const geom::Extents& b, Vec2 p) {
  return b.min.x <= p.x && p.x <= b.max.x && b.min.y <= p.y && p.y <= b.max.y;
}

double twist_of(const doc::Viewport& vp) { return std::isfinite(vp.twist) ? vp.twist : 0.0; }

Vec2 model_to_paper(const doc::Viewport& vp, double s, Vec2 p) {
  const double t = twist_of(vp), c = std::cos(t), sn = std::sin(t);
  const Vec2 d = p - vp.view_center;
  return {vp.center.x + s * (d.x * c - d.y * sn), vp.center.y + s * (d.x * sn + d.y * c)};
}

double score(const SnapHit& h, Vec2 cursor, double a) {
  double s = (h.point - cursor).length();
  if (h.kind == SnapKind::Endpoint || h.kind == SnapKind::Intersection) s -= 0.15 * a;
  return s;
}

// The deferred curve carried from model space onto the paper; false when it does not survive.
bool carry_deferred(DeferredCurve& c, const doc::Viewport& vp, double s) {
  const auto ok = [](Vec2 p) { return p.is_finite(); };
  if (auto* ci = std::get_if<DeferredCircle>(&c)) {
    ci->center = model_to_paper(vp, s, ci->center);
    ci->radius *= s;
    return ok(ci->center) && std::isfinite(ci->radius) && ci->radius > 0;
  }
  if (auto* a = std::get_if<DeferredArc>(&c)) {
    a->center = model_to_paper(vp, s, a->center);
    a->radius *= s;
    a->start += twist_of(vp);
    a->end += twist_of(vp);
    return ok(a->center) && std::isfinite(a->radius) && a->radius > 0 && std::isfinite(a->start) &&
           std::isfinite(a->end);
  }
  auto& l = std::get<DeferredLine>(c);
  l.start = model_to_paper(vp, s, l.start);
  l.end = model_to_paper(vp, s, l.end);
  return ok(l.start) && ok(l.end);
}

}  // namespace

Vec2 paper_to_model(const doc::Viewport& vp, Vec2 p) {
  const double s = vp.height / vp.view_height;
  Vec2 d = p - vp.center.xy();
  d = s == 0 ? Vec2{} : d / s;
  const double t = twist_of(vp), c = std::cos(t), sn = std::sin(t);
  return vp.view_center + Vec2{c * d.x + sn * d.y, -sn * d.x + c * d.y};
}

std::vector<ViewportWindow> layout_viewports_under(const doc::Drawing& drawing, const doc::EntityStore& store,
                                                   const geom::Extents& box) {
  std::vector<ViewportWindow> out;
  std::size_t seen = 0;
  for (const auto& ep : store) {
    const auto* vp = doc::kind_as<doc::Viewport>(*ep);
    if (vp == nullptr) continue;
    if (++seen > kMaxViewports) break;
    if (!ep->common.visible) continue;
    const doc::Layer* layer = drawing.layer(ep->common.layer);
    if (layer != nullptr && layer->frozen) continue;
    if (vp->id == 1) continue;
    const double s = vp->height / vp->view_height;
    if (!vp->center.xy().is_finite() || !vp->view_center.is_finite() || !std::isfinite(vp->width) ||
        !(vp->width > 0) || !std::isfinite(vp->height) || !(vp->height > 0) || !std::isfinite(vp->view_height) ||
        !(vp->view_height > 0) || !std::isfinite(s) || !(s > 0) || !std::isfinite(1 / s) || !(1 / s > 0))
      continue;
    ViewportWindow w{vp, ep->handle, s, {}, {}};
    const double cx = vp->center.x, cy = vp->center.y, hw = vp->width / 2, hh = vp->height / 2;
    w.paper_rect = {{std::fmin(cx - hw, cx + hw), std::fmin(cy - hh, cy + hh)},
                    {std::fmax(cx - hw, cx + hw), std::fmax(cy - hh, cy + hh)}};
    for (const Vec2 c : {w.paper_rect.min, Vec2{w.paper_rect.max.x, w.paper_rect.min.y}, w.paper_rect.max,
                         Vec2{w.paper_rect.min.x, w.paper_rect.max.y}})
      w.model_window.include_point(paper_to_model(*vp, c));
    if (!finite_box(w.paper_rect) || !finite_box(w.model_window)) continue;
    if (!valid(box) || !overlaps(w.paper_rect, box)) continue;
    out.push_back(w);
  }
  return out;
}

SnapHit find_object_snap(const doc::Drawing& drawing, SpaceName layout, const SpatialIndex* index, double x, double y,
                         double a, std::uint32_t modes, std::optional<Vec2> from, bool allow_deferred) {
  SnapHit best;
  if (modes == 0 || (modes & SnapKind::Suspended) != 0 || !std::isfinite(x) || !std::isfinite(y) ||
      !std::isfinite(a) || !(a > 0))
    return best;
  if (auto own = find_snap_candidates(drawing, layout, index, x, y, a, modes, from, allow_deferred, {}, std::nullopt))
    best = std::move(*own);
  if (!layout) return best;
  const doc::EntityStore* store = drawing.space(*layout);
  if (store == nullptr) return best;
  const auto windows = layout_viewports_under(drawing, *store, {{x - a, y - a}, {x + a, y + a}});
  if (windows.empty()) return best;
  const SpatialIndexPtr model_index =
      drawing.model.count() >= SpatialIndex::kMinEntities ? SpatialIndex::for_store(drawing, drawing.model) : nullptr;
  const Vec2 cursor{x, y};
  for (const auto& w : windows) {
    const doc::Viewport& vp = *w.viewport;
    const Vec2 mc = paper_to_model(vp, cursor);
    const double ma = a / w.scale;
    if (!std::isfinite(ma) || !(ma > 0) || !mc.is_finite()) continue;
    std::optional<Vec2> mfrom;
    if (from) {
      mfrom = paper_to_model(vp, *from);
      if (!mfrom->is_finite()) continue;
    }
    auto hit = find_snap_candidates(drawing, std::nullopt, model_index.get(), mc.x, mc.y, ma, modes, mfrom,
                                    allow_deferred, vp.frozen_layers, ClipBox{w.model_window});
    if (!hit || !hit->found()) continue;
    const Vec2 paper = model_to_paper(vp, w.scale, hit->point);
    if (!paper.is_finite() || !inside(w.paper_rect, paper)) continue;
    if (hit->deferred && !carry_deferred(hit->deferred->curve, vp, w.scale)) continue;
    SnapHit carried;
    carried.source = {SnapSourceKind::Viewport, hit->point, w.handle, w.scale};
    carried.deferred = hit->deferred;
    carried.name = hit->name;
    carried.kind = hit->kind;
    carried.point = paper;
    if (best.found() && !(score(carried, cursor, a) < score(best, cursor, a))) continue;
    carried.curves = std::move(best.curves);
    best = std::move(carried);
  }
  return best;
}

}  // namespace engine
