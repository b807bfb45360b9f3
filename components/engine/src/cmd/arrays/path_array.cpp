// Copies of objects spaced along a path, turned with the path's direction or not.
#include <cmath>
#include <numbers>

#include "engine/cmd/arrays/array.hpp"
#include "engine/cmd/arrays/path_walk.hpp"
#include "engine/entity_segments.hpp"
#include "engine/session.hpp"
#include "engine/transform_apply.hpp"

namespace engine::patharray {


CmdResult<std::vector<doc::Handle>> create(Session& s, const std::vector<doc::Handle>& handles, doc::Handle path_handle,
                                           std::optional<std::uint64_t> count, std::optional<double> spacing,
                                           bool align) {
  auto path_entity = s.entity_snapshot(path_handle);
  if (!path_entity) return std::unexpected(path_entity.error());
  auto path = entity_segments(path_entity->kind);
  if (!path || path->segments.empty())
    return std::unexpected(CommandError::message("Select a line, arc, circle, polyline, ellipse or spline as the path."));
  const bool closed = path->closed;
  const pathwalk::Walk walk(std::move(*path));
  const double total = walk.length();
  if (!(total > 1e-12)) return std::unexpected(CommandError::message("The path has no length."));
  std::vector<doc::Handle> objects;
  for (auto h : handles)
    if (h != path_handle) objects.push_back(h);
  if (objects.empty()) return std::unexpected(CommandError::message("Select objects to array."));
  std::uint64_t n = 6;
  double step = 0;
  if (spacing && std::isfinite(*spacing) && *spacing > 0) {
    step = *spacing;
    const double items = std::floor(total / step) + 1;
    n = items >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(items);
  } else {
    if (count) n = std::max<std::uint64_t>(*count, 1);
    const double gaps = closed ? static_cast<double>(n) : static_cast<double>(std::max<std::uint64_t>(n - 1, 1));
    step = total / gaps;
  }
  if (auto limit = array::check_limit(s, n, objects.size()); !limit) return std::unexpected(limit.error());
  const auto start = walk.at(0);
  if (!start) return std::vector<doc::Handle>{};
  std::vector<geom::Affine2> transforms;
  for (std::uint64_t i = 1; i < n; ++i) {
    const auto at = walk.at(static_cast<double>(i) * step);
    if (!at) continue;
    geom::Affine2 m = align ? geom::Affine2::rotation_about(start->point, at->angle() - start->angle()) : geom::Affine2{};
    m.e += at->point.x - start->point.x;
    m.f += at->point.y - start->point.y;
    transforms.push_back(m);
  }
  if (!transforms.empty()) {
    const geom::Affine2& m = transforms.front();
    const bool uniform = m.a > 0 && std::abs(m.b) < std::abs(m.a) * 1e-12 && std::abs(m.c) < std::abs(m.a) * 1e-12;
    if (!uniform) {
      auto ole = transform::ole_among_targets(s, objects, true);
      if (!ole) return std::unexpected(ole.error());
      if (*ole) return std::unexpected(array::ole_error());
    }
  }
  std::vector<doc::Handle> made;
  for (const auto& m : transforms) {
    auto copies = transform::apply(s, objects, m, true);
    if (!copies) return std::unexpected(copies.error());
    made.insert(made.end(), copies->begin(), copies->end());
  }
  return made;
}

}  // namespace engine::patharray
