// Points, donuts, rays, chained 2D solids and regular polygons made from JSON arguments.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_ops.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;
constexpr double kDeg = 0.017453292519943295;

geom::Vec3 v3(geom::Vec2 p) { return geom::Vec3::from_xy(p); }
CommandError bad(std::string_view op, std::string_view msg) { return CommandError::invalid_params(op, msg); }

CmdResult<Json> add_one(Session& session, doc::EntityKind kind) {
  auto h = add_with_current_props(session, std::move(kind));
  if (!h) return std::unexpected(h.error());
  return ops::handle_result(*h);
}

}  // namespace

doc::LwPolyline closed_polyline(const std::vector<geom::Vec2>& corners) {
  doc::LwPolyline pl;
  pl.closed = true;
  for (auto p : corners) pl.vertices.push_back(geom::PolyVertex{p});
  return pl;
}

doc::LwPolyline donut_outline(geom::Vec2 center, double inside, double outside) {
  const double din = std::fabs(inside), dout = std::fabs(outside);
  const double r = (din + dout) / 4.0;
  doc::LwPolyline pl;
  pl.closed = true;
  pl.const_width = std::fabs(dout - din) / 2.0;
  pl.vertices = {geom::PolyVertex{{center.x - r, center.y}, 1.0}, geom::PolyVertex{{center.x + r, center.y}, 1.0}};
  return pl;
}

std::vector<geom::Vec2> polygon_from_edge(geom::Vec2 a, geom::Vec2 b, int sides) {
  const int n = std::clamp(sides, 3, 1024);
  std::vector<geom::Vec2> out{a, b};
  const double turn = 2.0 * std::numbers::pi / n;
  geom::Vec2 edge = b - a;
  while (out.size() < static_cast<std::size_t>(n)) {
    const double c = std::cos(turn), s = std::sin(turn);
    edge = {edge.x * c - edge.y * s, edge.x * s + edge.y * c};
    out.push_back(out.back() + edge);
  }
  return out;
}

std::vector<geom::Vec2> polygon_around(geom::Vec2 center, double corner_radius, double first, int sides) {
  const int n = std::clamp(sides, 3, 1024);
  std::vector<geom::Vec2> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = first + 2.0 * std::numbers::pi * i / n;
    out.push_back(center + geom::Vec2{std::cos(a), std::sin(a)} * corner_radius);
  }
  return out;
}

CmdResult<Json> point_op(Session& session, const Json& args) {
  std::vector<geom::Vec2> pts;
  if (auto at = ops::arg_point(args, "at"))
    pts.push_back(*at);
  else if (auto list = ops::arg_points(args, "points"))
    pts = std::move(*list);
  else
    return std::unexpected(bad("point", "`at` or `points` is required"));
  Json handles = Json::array();
  for (auto p : pts) {
    auto h = add_with_current_props(session, doc::Point{v3(p)});
    if (!h) return std::unexpected(h.error());
    handles.push_back(h->to_hex());
  }
  return Json{{"handles", std::move(handles)}};
}

CmdResult<Json> donut_op(Session& session, const Json& args) {
  auto c = ops::required_point("donut", args, "center");
  if (!c) return std::unexpected(c.error());
  auto in = ops::arg_positive("donut", args, "inside", true);
  if (!in) return std::unexpected(in.error());
  auto out = ops::arg_positive("donut", args, "outside", false);
  if (!out) return std::unexpected(out.error());
  const double din = in->value_or(0.5), dout = out->value_or(1.0);
  if (din > dout) return std::unexpected(bad("donut", "`inside` must not be larger than `outside`"));
  return add_one(session, donut_outline(*c, din, dout));
}

CmdResult<Json> ray_op(Session& session, const Json& args) {
  auto base = ops::required_point("ray", args, "base");
  if (!base) return std::unexpected(base.error());
  auto through = ops::required_point("ray", args, "through");
  if (!through) return std::unexpected(through.error());
  const geom::Vec2 d = *through - *base;
  const double len = d.length();
  if (!(len > 1e-9) || !std::isfinite(len)) return std::unexpected(bad("ray", "through point equals base"));
  doc::Ray ray;
  ray.base = v3(*base);
  ray.dir = v3(d / len);
  return add_one(session, ray);
}

CmdResult<Json> solid_op(Session& session, const Json& args) {
  auto pts = ops::arg_points(args, "points");
  if (!pts) return std::unexpected(bad("solid", "`points` is required"));
  if (pts->size() < 3) return std::unexpected(bad("solid", "`points` needs at least three points"));
  Json handles = Json::array();
  geom::Vec2 a = (*pts)[0], b = (*pts)[1];
  for (std::size_t i = 2; i < pts->size(); i += 2) {
    const geom::Vec2 c = (*pts)[i];
    const geom::Vec2 d = i + 1 < pts->size() ? (*pts)[i + 1] : c;
    auto h = add_with_current_props(session, doc::Solid{{v3(a), v3(b), v3(c), v3(d)}});
    if (!h) return std::unexpected(h.error());
    handles.push_back(h->to_hex());
    a = c;
    b = d;
  }
  return Json{{"handles", std::move(handles)}};
}

CmdResult<Json> polygon_op(Session& session, const Json& args) {
  auto sides = ops::required_number("polygon", args, "sides");
  if (!sides) return std::unexpected(sides.error());
  if (*sides != std::floor(*sides) || *sides < 3 || *sides > 1024)
    return std::unexpected(bad("polygon", "`sides` must be a whole number from 3 to 1024"));
  const int n = static_cast<int>(*sides);
  if (args.is_object() && args.contains("edge")) {
    auto edge = ops::arg_points(args, "edge");
    if (!edge || edge->size() != 2 || ((*edge)[1] - (*edge)[0]).length() <= 1e-12)
      return std::unexpected(bad("polygon", "`edge` needs two different points"));
    return add_one(session, closed_polyline(polygon_from_edge((*edge)[0], (*edge)[1], n)));
  }
  auto c = ops::required_point("polygon", args, "center");
  if (!c) return std::unexpected(c.error());
  auto r = ops::arg_positive("polygon", args, "radius", false);
  if (!r) return std::unexpected(r.error());
  if (!*r) return std::unexpected(bad("polygon", "`radius` (number) is required"));
  const bool inscribed = ops::arg_bool(args, "inscribed", true);
  const double half_step = std::numbers::pi / n;
  // The radius reaches a corner of an inscribed polygon and an edge midpoint of a circumscribed one.
  const double corner_radius = inscribed ? **r : **r / std::cos(half_step);
  double first = -std::numbers::pi / 2.0 + half_step;  // bottom edge horizontal
  if (args.is_object() && args.contains("angle")) {
    auto a = ops::required_number("polygon", args, "angle");
    if (!a) return std::unexpected(a.error());
    first = *a * kDeg + (inscribed ? 0.0 : half_step);
  }
  if (!std::isfinite(corner_radius)) return std::unexpected(bad("polygon", "`radius` is too large"));
  return add_one(session, closed_polyline(polygon_around(*c, corner_radius, first, n)));
}

}  // namespace engine::cmd
