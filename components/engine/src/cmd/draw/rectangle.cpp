// Rectangles: the outline with its corner fillets or chamfers, its placement, and the JSON operation.
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_ops.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;
constexpr double kDeg = 0.017453292519943295;

geom::Vec2 unit_or_zero(geom::Vec2 v) {
  const double len = v.length();
  return len > 1e-9 ? v / len : geom::Vec2{};
}

geom::Vec2 rotate(geom::Vec2 v, double r) {
  const double c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

CommandError bad(std::string_view msg) { return CommandError::invalid_params("rectang", msg); }

double finite_number(const Json& v) {
  if (!v.is_number()) return 0.0;
  const double d = v.get<double>();
  return std::isfinite(d) ? d : 0.0;
}

std::optional<double> positive_number(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  const double d = it->get<double>();
  return std::isfinite(d) && d > 0.0 ? std::optional<double>(d) : std::nullopt;
}

}  // namespace

std::vector<geom::PolyVertex> rectangle_vertices(double x0, double y0, double x1, double y1, double fillet,
                                                 double chamfer1, double chamfer2) {
  const geom::Vec2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  const double s = std::min(std::fabs(x1 - x0), std::fabs(y1 - y0)) + 1e-12;
  double e = 0.0, g = 0.0, b = 0.0;
  if (fillet > 0.0 && s >= 2.0 * fillet) {
    e = g = fillet;
    b = (x1 - x0) * (y1 - y0) >= 0.0 ? 0.41421356237309503 : -0.41421356237309503;
  } else if (chamfer1 > 0.0 && chamfer2 > 0.0 && s >= chamfer1 + chamfer2) {
    e = chamfer1;
    g = chamfer2;
  } else {
    return {geom::PolyVertex{p[0]}, geom::PolyVertex{p[1]}, geom::PolyVertex{p[2]}, geom::PolyVertex{p[3]}};
  }
  std::vector<geom::PolyVertex> out;
  out.reserve(8);
  for (int i = 0; i < 4; ++i) {
    const geom::Vec2 corner = p[i], prev = p[(i + 3) % 4], next = p[(i + 1) % 4];
    out.push_back(geom::PolyVertex{corner + unit_or_zero(prev - corner) * e, b});
    out.push_back(geom::PolyVertex{corner + unit_or_zero(next - corner) * g});
  }
  return out;
}

doc::LwPolyline rectangle_polyline(geom::Vec2 base, double length, double width, const RectangleShape& shape) {
  doc::LwPolyline pl;
  pl.closed = true;
  pl.const_width = shape.width > 0.0 ? shape.width : 0.0;
  pl.elevation = shape.elevation;
  pl.vertices = rectangle_vertices(0.0, 0.0, length, width, shape.fillet, shape.chamfer1, shape.chamfer2);
  for (auto& v : pl.vertices) v.p = base + rotate(v.p, shape.rotation);
  return pl;
}

geom::Vec2 rectangle_size(geom::Vec2 first, geom::Vec2 p, double r, std::optional<geom::Vec2> dimensions,
                          bool centre) {
  const geom::Vec2 d = p - first;
  const double lx = d.x * std::cos(r) + d.y * std::sin(r);
  const double ly = d.y * std::cos(r) - d.x * std::sin(r);
  if (dimensions) return {lx < 0.0 ? -dimensions->x : dimensions->x, ly < 0.0 ? -dimensions->y : dimensions->y};
  return centre ? geom::Vec2{2.0 * lx, 2.0 * ly} : geom::Vec2{lx, ly};
}

geom::Vec2 rectangle_base(geom::Vec2 first, geom::Vec2 size, double rotation, bool centre) {
  return centre ? first - rotate(size / 2.0, rotation) : first;
}

CmdResult<doc::Handle> add_rectangle(Session& session, doc::LwPolyline outline, double thickness) {
  auto h = add_with_current_props(session, std::move(outline));
  if (!h) return std::unexpected(h.error());
  auto d = session.active_document_mut();
  if (!d) return std::unexpected(d.error());
  auto set = (*d)->modify_entity(*h, [thickness](doc::Entity& e) { e.common.thickness = thickness; });
  if (!set) return std::unexpected(CommandError::from_lookup(set.error()));
  return *h;
}

std::string format_rotation_degrees(double radians) {
  double d = std::fmod(radians * 57.29577951308232, 360.0);
  if (d < 0.0) d += 360.0;
  std::string text = fmt::format("{:.2f}", d);
  return text == "360.00" ? "0.00" : text;
}

CmdResult<Json> rectang_op(Session& session, const Json& args) {
  auto p1 = ops::required_point("rectang", args, "p1");
  if (!p1) return std::unexpected(p1.error());
  const bool centre = args.contains("center") && args["center"].is_boolean() && args["center"].get<bool>();
  RectangleShape shape;
  if (args.contains("rotation")) shape.rotation = finite_number(args["rotation"]) * kDeg;
  if (auto it = args.find("chamfer"); it != args.end() && it->is_array()) {
    if (it->size() > 0) shape.chamfer1 = finite_number((*it)[0]);
    if (it->size() > 1) shape.chamfer2 = finite_number((*it)[1]);
    if (shape.chamfer1 < 0.0 || shape.chamfer2 < 0.0)
      return std::unexpected(bad("`chamfer` distances must be zero or positive"));
  }
  auto fillet = ops::arg_positive("rectang", args, "fillet", true);
  if (!fillet) return std::unexpected(fillet.error());
  shape.fillet = fillet->value_or(0.0);
  auto width = ops::arg_positive("rectang", args, "width", true);
  if (!width) return std::unexpected(width.error());
  shape.width = width->value_or(0.0);

  geom::Vec2 size;
  auto dims = args.find("dimensions");
  auto area = args.find("area");
  if (dims != args.end() && dims->is_array()) {
    if (dims->size() < 2 || !(*dims)[0].is_number() || !(*dims)[1].is_number() ||
        !std::isfinite((*dims)[0].get<double>()) || !std::isfinite((*dims)[1].get<double>()))
      return std::unexpected(bad("dimensions: [length, width]"));
    const geom::Vec2 lw{std::fabs((*dims)[0].get<double>()), std::fabs((*dims)[1].get<double>())};
    if (auto p2 = ops::arg_point(args, "p2"))
      size = rectangle_size(*p1, *p2, shape.rotation, lw, false);
    else
      size = lw;
  } else if (area != args.end() && area->is_number() && std::isfinite(area->get<double>())) {
    const double a = area->get<double>();
    if (a <= 0.0) return std::unexpected(bad("area must be positive"));
    if (auto l = positive_number(args, "length"))
      size = {*l, a / *l};
    else if (auto b = positive_number(args, "breadth"))
      size = {a / *b, *b};
    else
      return std::unexpected(bad("area needs `length` or `breadth`"));
  } else {
    auto p2 = ops::required_point("rectang", args, "p2");
    if (!p2) return std::unexpected(p2.error());
    size = rectangle_size(*p1, *p2, shape.rotation, std::nullopt, centre);
  }
  if (!size.is_finite() || std::fabs(size.x) < 1e-12 || std::fabs(size.y) < 1e-12)
    return std::unexpected(bad("rectangle has no area"));
  const geom::Vec2 base = rectangle_base(*p1, size, shape.rotation, centre);
  shape.elevation = ops::arg_number(args, "elevation", 0.0);
  auto h = add_rectangle(session, rectangle_polyline(base, size.x, size.y, shape), ops::arg_number(args, "thickness", 0.0));
  if (!h) return std::unexpected(h.error());
  return ops::handle_result(*h);
}

}  // namespace engine::cmd
