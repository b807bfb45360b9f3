// What the array commands share: key points, extents and their centre, the MAXARRAY limit and the
// associativity default.
#include <cmath>
#include <fmt/format.h>
#include <limits>

#include "doc/extents.hpp"
#include "doc/grips.hpp"
#include "engine/cmd/arrays/array.hpp"
#include "engine/session.hpp"

namespace engine::array {

std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

CmdResult<geom::Vec2> key_point(const doc::Drawing& drawing, const std::vector<doc::Handle>& handles, geom::Vec2 p) {
  const CommandError none = CommandError::message("The objects have no key point; specify a point.");
  if (!p.is_finite() || handles.empty()) return std::unexpected(none);
  std::optional<geom::Vec2> best;
  double best_d = std::numeric_limits<double>::infinity();
  std::size_t found = 0;
  for (auto h : handles) {
    const doc::EntityPtr e = drawing.entity(h);
    if (!e) continue;
    if (++found > kKeyPointLimit)
      return std::unexpected(CommandError::message(fmt::format(
          "Too many objects to search for a key point (at most {}); specify a point.", kKeyPointLimit)));
    for (const geom::Vec2 q : doc::grip_points(e->kind)) {
      if (!q.is_finite()) continue;
      const double dist = (q - p).length();
      if (!best || dist < best_d) {
        best = q;
        best_d = dist;
      }
    }
  }
  if (!best) return std::unexpected(none);
  return *best;
}

geom::Extents extents_of(const doc::Drawing& drawing, const std::vector<doc::Handle>& handles) {
  geom::Extents box;
  for (auto h : handles)
    if (const doc::EntityPtr e = drawing.entity(h)) box = geom::Extents::united(box, doc::extents::entity_extents(drawing, *e));
  return box;
}

geom::Vec2 center_of(const geom::Extents& box) {
  if (box.is_empty()) return {0, 0};
  auto mid = [](double lo, double hi) {
    return (lo < 0) == (hi < 0) ? lo + (hi - lo) / 2 : lo / 2 + hi / 2;
  };
  return {mid(box.min.x, box.max.x), mid(box.min.y, box.max.y)};
}

std::optional<geom::Vec2> first_object_center(std::optional<geom::Vec2> given, const Session& s,
                                              const std::vector<doc::Handle>& handles) {
  if (given) return given;
  const OpenDocument* d = s.current();
  if (!d || handles.empty()) return std::nullopt;
  const doc::EntityPtr e = d->drawing->entity(handles.front());
  if (!e) return std::nullopt;
  const geom::Extents box = doc::extents::entity_extents(*d->drawing, *e);
  if (box.is_empty()) return std::nullopt;
  const geom::Vec2 c = center_of(box);
  if (!c.is_finite()) return std::nullopt;
  return c;
}

bool associativity_default(const Session& s) {
  const OpenDocument* d = s.current();
  if (!d) return true;
  const doc::HeaderValue* v = d->drawing->header.get("ARRAYASSOCIATIVITY");
  const auto n = v ? v->as_int() : std::nullopt;
  return !(n && *n == 0);
}

CmdResult<void> check_limit(const Session& s, std::uint64_t items, std::uint64_t objects) {
  const std::uint64_t m = s.settings.maxarray;
  const std::uint64_t k = std::max<std::uint64_t>(objects, 1);
  const std::uint64_t t = saturating_product(items, k);
  if (t <= m) return {};
  return std::unexpected(CommandError::message(fmt::format(
      "The array would create {} objects; the limit is {} (MAXARRAY). Use fewer items or select fewer objects.", t, m)));
}

}  // namespace engine::array
