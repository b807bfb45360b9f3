#include "engine/cmd/transform/ops.hpp"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/stretch.hpp"
#include "engine/cmd/transform/erase.hpp"
#include "engine/ops.hpp"
#include "engine/select.hpp"
#include "engine/session.hpp"
#include "engine/transform_apply.hpp"

namespace engine::transform_ops {

namespace {

constexpr std::size_t kMaxRegionPoints = 10000;

Json handle_list(const std::vector<doc::Handle>& hs) {
  Json out = Json::array();
  for (const doc::Handle h : hs) out.push_back(h.to_hex());
  return out;
}

Json handles_answer(const std::vector<doc::Handle>& hs) { return Json{{"handles", handle_list(hs)}}; }

// `delta` when it is a point, else `to` − `from`, both required.
CmdResult<geom::Vec2> displacement(std::string_view op, const Json& args) {
  if (auto d = ops::arg_point(args, "delta")) return *d;
  auto from = ops::required_point(op, args, "from");
  if (!from) return std::unexpected(from.error());
  auto to = ops::required_point(op, args, "to");
  if (!to) return std::unexpected(to.error());
  return *to - *from;
}

bool flag(const Json& args, std::string_view key) {
  if (!args.is_object()) return false;
  auto it = args.find(key);
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

geom::Affine2 translation(geom::Vec2 d) { return {1, 0, 0, 1, d.x, d.y}; }

using Targets = CmdResult<std::vector<doc::Handle>>;

}  // namespace

CmdResult<Json> erase_op(Session& s, const Json& args) {
  auto hs = ops::target_handles(s, "erase", args);
  if (!hs) return std::unexpected(hs.error());
  auto n = erase::erase_unlocked(s, *hs);
  if (!n) return std::unexpected(n.error());
  return Json{{"erased", *n}};
}

CmdResult<Json> oops_op(Session& s, const Json&) {
  auto n = oops::restore_last(s);
  if (!n) return std::unexpected(n.error());
  return Json{{"restored", *n}};
}

CmdResult<Json> move_op(Session& s, const Json& args) {
  Targets hs = ops::target_handles(s, "move", args);
  if (!hs) return std::unexpected(hs.error());
  auto d = displacement("move", args);
  if (!d) return std::unexpected(d.error());
  auto moved = transform::apply(s, *hs, translation(*d), false);
  if (!moved) return std::unexpected(moved.error());
  return Json{{"moved", moved->size()}};
}

CmdResult<Json> copy_op(Session& s, const Json& args) {
  Targets hs = ops::target_handles(s, "copy", args);
  if (!hs) return std::unexpected(hs.error());
  auto d = displacement("copy", args);
  if (!d) return std::unexpected(d.error());
  std::uint64_t count = 1;
  if (args.is_object() && args.contains("count")) {
    const auto n = ops::whole_value(args["count"]);
    if (!n || *n < 1 || *n > 10000)
      return std::unexpected(CommandError::invalid_params("copy", "`count` must be an integer from 1 to 10000"));
    count = *n;
  }
  std::vector<doc::Handle> made;
  for (std::uint64_t i = 1; i <= count; ++i) {
    const double k = static_cast<double>(i);
    auto r = transform::apply(s, *hs, translation({d->x * k, d->y * k}), true);
    if (!r) return std::unexpected(r.error());
    made.insert(made.end(), r->begin(), r->end());
  }
  return handles_answer(made);
}

CmdResult<Json> rotate_op(Session& s, const Json& args) {
  Targets hs = ops::target_handles(s, "rotate", args);
  if (!hs) return std::unexpected(hs.error());
  auto base = ops::required_point("rotate", args, "base");
  if (!base) return std::unexpected(base.error());
  auto angle = ops::required_number("rotate", args, "angle");
  if (!angle) return std::unexpected(angle.error());
  const double t = *angle * 0.017453292519943295;
  const double c = std::cos(t), sn = std::sin(t);
  const geom::Affine2 m{c, sn, -sn, c, base->x - base->x * c + base->y * sn, base->y - base->x * sn - base->y * c};
  auto r = transform::apply(s, *hs, m, flag(args, "copy"));
  if (!r) return std::unexpected(r.error());
  return handles_answer(*r);
}

CmdResult<Json> scale_op(Session& s, const Json& args) {
  Targets hs = ops::target_handles(s, "scale", args);
  if (!hs) return std::unexpected(hs.error());
  auto base = ops::required_point("scale", args, "base");
  if (!base) return std::unexpected(base.error());
  auto factor = ops::required_number("scale", args, "factor");
  if (!factor) return std::unexpected(factor.error());
  if (*factor <= 0) return std::unexpected(CommandError::invalid_params("scale", "factor must be positive"));
  geom::Vec3 b = transform::base_with_elevation(s, *base);
  const Json& given = args["base"];
  if (given.is_array() && given.size() >= 3) {
    if (!given[2].is_number()) return std::unexpected(CommandError::invalid_params("scale", "`base` Z must be a number"));
    b.z = given[2].get<double>();
  }
  auto r = transform::apply_scale(s, *hs, b, *factor, flag(args, "copy"));
  if (!r) return std::unexpected(r.error());
  return handles_answer(*r);
}

CmdResult<Json> mirror_op(Session& s, const Json& args) {
  Targets hs = ops::target_handles(s, "mirror", args);
  if (!hs) return std::unexpected(hs.error());
  auto p1 = ops::required_point("mirror", args, "p1");
  if (!p1) return std::unexpected(p1.error());
  auto p2 = ops::required_point("mirror", args, "p2");
  if (!p2) return std::unexpected(p2.error());
  const geom::Vec2 dir = *p2 - *p1;
  const double len = dir.length();
  if (!(len > 1e-9)) return std::unexpected(CommandError::invalid_params("mirror", "mirror line points coincide"));
  const double ux = dir.x / len, uy = dir.y / len;
  const double a = ux * ux - uy * uy, b = 2 * ux * uy, d = uy * uy - ux * ux;
  const geom::Vec2 p = *p1;
  const geom::Affine2 m{a, b, b, d, p.x - (a * p.x + b * p.y), p.y - (b * p.x + d * p.y)};
  auto r = transform::apply(s, *hs, m, !flag(args, "erase"));
  if (!r) return std::unexpected(r.error());
  return handles_answer(*r);
}

CmdResult<Json> stretch_op(Session& s, const Json& args) {
  auto d = displacement("stretch", args);
  if (!d) return std::unexpected(d.error());
  const OpenDocument* od = s.current();
  if (od == nullptr) return std::unexpected(CommandError::no_document());
  auto region_points = [&](std::string_view key, std::size_t min) -> CmdResult<std::optional<std::vector<geom::Vec2>>> {
    auto pts = ops::arg_points(args, key);
    if (!pts) return std::optional<std::vector<geom::Vec2>>{};
    if (pts->size() < min || pts->size() > kMaxRegionPoints)
      return std::unexpected(CommandError::invalid_params_owned(
          "stretch", fmt::format("`{}` needs {} to {} finite points", key, min, kMaxRegionPoints)));
    return pts;
  };
  const transform::WorkSpace ws = transform::work_space(s);
  const SpaceName space = ws.layout ? SpaceName(*ws.layout) : std::nullopt;
  const doc::Drawing& dr = *od->drawing;

  auto fence = region_points("fence", 2);
  if (!fence) return std::unexpected(fence.error());
  if (*fence) {
    const auto crossed = select::by_fence(dr, space, ws.frozen, **fence);
    auto r = transform::apply(s, crossed, translation(*d), false);
    if (!r) return std::unexpected(r.error());
    return Json{{"stretched", r->size()}};
  }
  StretchRegion region;
  std::vector<doc::Handle> chosen;
  auto polygon = region_points("polygon", 3);
  if (!polygon) return std::unexpected(polygon.error());
  if (*polygon) {
    region.points = **polygon;
    chosen = select::by_polygon(dr, space, ws.frozen, region.points, true);
  } else {
    auto window = ops::arg_points(args, "window");
    if (!window) {
      return std::unexpected(
          CommandError::invalid_params("stretch", "`window` [[x,y],[x,y]], `polygon` or `fence` is required"));
    }
    if (window->size() < 2) return std::unexpected(CommandError::invalid_params("stretch", "window needs 2 corners"));
    geom::Extents box;
    box.include_point((*window)[0]);
    box.include_point((*window)[1]);
    region.points = {box.min, box.max};
    chosen = select::by_window(dr, space, ws.frozen, box, true);
  }
  transform::stretch_add_mlines(s, region, chosen);
  std::erase_if(chosen, [&](doc::Handle h) { return s.entity_locked(h); });
  auto edit = s.active_document_mut();
  if (!edit) return std::unexpected(edit.error());
  const std::vector<StretchRegion> regions = {region};
  for (const doc::Handle h : chosen) {
    auto done = stretch_entity_in_place(**edit, h, regions, d->x, d->y);
    if (!done) return std::unexpected(CommandError::from_lookup(done.error()));
  }
  return Json{{"stretched", chosen.size()}};
}

}  // namespace engine::transform_ops
