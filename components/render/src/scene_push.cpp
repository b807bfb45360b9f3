// The push operations: the only writers of a scene's primitives while entities are emitted.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "render/plot_style.hpp"
#include "render/scene.hpp"

namespace render::scene {
namespace {

constexpr std::size_t kMaxIndex = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kReserveBlock = 65'536;

ScenePrim make_prim(std::uint64_t owner, PrimKind kind, PrimColor c, float width, std::size_t first,
                    std::size_t count, std::uint8_t transparency) {
  ScenePrim p;
  p.owner = owner;
  p.kind = kind;
  p.width = width;
  p.first = static_cast<std::uint32_t>(first);
  p.count = static_cast<std::uint32_t>(count);
  p.rgb[0] = c.red;
  p.rgb[1] = c.green;
  p.rgb[2] = c.blue;
  p.transparency = transparency;
  p.foreground = c.foreground;
  return p;
}

}  // namespace

bool SceneBuilder::charge(std::uint64_t n) {
  if (!budget) return true;
  if (n <= reserved) {
    reserved -= n;
    return true;
  }
  // Parallel builders would fight over the shared counter point by point, so each takes a block of
  // points at a time; what the limit leaves of the block is all this builder may still push.
  const std::uint64_t block = std::max<std::uint64_t>(n, kReserveBlock);
  if (budget->load(std::memory_order_relaxed) >= budget_limit) {
    scene.truncated = true;
    return false;
  }
  const std::uint64_t before = budget->fetch_add(block, std::memory_order_relaxed);
  const std::uint64_t granted = before >= budget_limit ? 0 : std::min(block, budget_limit - before);
  if (granted < n) {
    reserved = 0;
    scene.truncated = true;
    return false;
  }
  reserved = granted - n;
  return true;
}

void SceneBuilder::push_stroke(const EmitContext& ctx, PrimColor c, float width, std::span<const geom::Vec2> pts) {
  if (scene.points.size() > kMaxIndex || pts.size() > kMaxIndex) return;
  const std::size_t first = scene.points.size();
  for (const geom::Vec2& p : pts) {
    const geom::Vec2 q = ctx.transform.apply(p);
    scene.bounds.include_point(q);
    scene.points.push_back(q);
  }
  scene.prims.push_back(make_prim(ctx.pick_id, PrimKind::Stroke, c, width, first, pts.size(), transparency));
}

PrimColor SceneBuilder::styled(PrimColor c, float& width) const {
  if (!plot_styles) return c;
  const auto r = plot_style::apply(*plot_styles, c, {named_style_found, named_style}, width,
                                   !settings || settings->show_lineweights);
  width = r.width;
  return r.color;
}

void SceneBuilder::push_polyline(const EmitContext& ctx, PrimColor c, float width, std::span<const geom::Vec2> pts) {
  if (pts.size() < 2) return;
  if (!charge(pts.size())) return;
  c = styled(c, width);
  push_stroke(ctx, c, settings && !settings->show_lineweights ? 0.0f : width, pts);
}

void SceneBuilder::push_dot(const EmitContext& ctx, PrimColor c, geom::Vec2 p) {
  if (scene.points.size() > kMaxIndex) return;
  if (!charge(1)) return;
  float no_width = 0.0f;
  c = styled(c, no_width);
  const geom::Vec2 q = ctx.transform.apply(p);
  scene.bounds.include_point(q);
  scene.prims.push_back(make_prim(ctx.pick_id, PrimKind::Dot, c, 0.0f, scene.points.size(), 1, transparency));
  scene.points.push_back(q);
}

void SceneBuilder::push_xline(const EmitContext& ctx, PrimColor c, geom::Vec2 base, geom::Vec2 dir, bool ray) {
  if (scene.points.size() > kMaxIndex) return;
  if (!charge(2)) return;
  float no_width = 0.0f;
  c = styled(c, no_width);
  const geom::Vec2 q = ctx.transform.apply(base);
  geom::Vec2 d = ctx.transform.apply_vec(dir);
  const double len = std::hypot(d.x, d.y);
  d = len > 1e-9 ? geom::Vec2{d.x / len, d.y / len} : geom::Vec2{0.0, 0.0};
  scene.bounds.include_point(q);
  ScenePrim p = make_prim(ctx.pick_id, PrimKind::XLine, c, 0.0f, scene.points.size(), 2, transparency);
  p.ray = ray ? 1 : 0;
  scene.prims.push_back(p);
  scene.points.push_back(q);
  scene.points.push_back(d);
}

void SceneBuilder::push_fill(std::uint64_t pick_id, PrimColor c, std::span<const geom::Vec2> triangles,
                             const geom::Affine2& transform, PrimKind kind) {
  const std::size_t n = triangles.size() - triangles.size() % 3;
  if (n < 3) return;
  if (!charge(n)) return;
  if (scene.fill_points.size() > kMaxIndex || n > kMaxIndex) return;
  float no_width = 0.0f;
  c = styled(c, no_width);
  const std::size_t first = scene.fill_points.size();
  // Every triangle is stored counter-clockwise, so that overlapping triangles of one fill add up
  // under the non-zero rule of the writers instead of cancelling.
  for (std::size_t i = 0; i < n; i += 3) {
    geom::Vec2 t[3] = {transform.apply(triangles[i]), transform.apply(triangles[i + 1]), transform.apply(triangles[i + 2])};
    if ((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y) < 0.0) std::swap(t[1], t[2]);
    for (const geom::Vec2& q : t) {
      scene.bounds.include_point(q);
      scene.fill_points.push_back(q);
    }
  }
  scene.prims.push_back(make_prim(pick_id, kind, c, 0.0f, first, n, transparency));
}

void Scene::append(const Scene& part) {
  const auto prim_base = prims.size();
  const auto point_base = static_cast<std::uint32_t>(points.size());
  const auto fill_base = static_cast<std::uint32_t>(fill_points.size());
  if (!part.prim_layers.empty()) prim_layers.resize(prims.size(), kNoLayer);
  prims.reserve(prims.size() + part.prims.size());
  for (ScenePrim p : part.prims) {
    p.first += (p.kind == PrimKind::Fill || p.kind == PrimKind::Mask) ? fill_base : point_base;
    prims.push_back(p);
  }
  points.insert(points.end(), part.points.begin(), part.points.end());
  fill_points.insert(fill_points.end(), part.fill_points.begin(), part.fill_points.end());
  if (!part.prim_layers.empty()) {
    prim_layers.insert(prim_layers.end(), part.prim_layers.begin(), part.prim_layers.end());
    prim_layers.resize(prims.size(), kNoLayer);
  }
  text_runs.reserve(text_runs.size() + part.text_runs.size());
  for (TextRun r : part.text_runs) {
    // The two largest values mean no primitive here and stay as they are.
    if (r.prim <= 0xFFFFFFFDu) {
      const std::uint64_t moved = r.prim + prim_base;
      r.prim = moved <= 0xFFFFFFFDu ? static_cast<std::uint32_t>(moved) : kNoPrim;
    }
    text_runs.push_back(std::move(r));
  }
  bounds = geom::Extents::united(bounds, part.bounds);
  nested_count = nested_count > std::numeric_limits<std::uint64_t>::max() - part.nested_count
                     ? std::numeric_limits<std::uint64_t>::max()
                     : nested_count + part.nested_count;
  truncated = truncated || part.truncated;
}

}  // namespace render::scene
