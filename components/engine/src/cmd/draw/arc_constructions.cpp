// Arcs from start, center, end, angle, chord length, direction and radius.
#include "engine/cmd/arc_constructions.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_ops.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "geom/angle.hpp"

namespace engine::cmd {

namespace arc {

namespace {

using geom::kTwoPi;
using geom::normalize_angle;

double angle_of(geom::Vec2 v) { return normalize_angle(std::atan2(v.y, v.x)); }

std::optional<geom::Arc> checked(geom::Vec2 c, double r, double a0, double a1) {
  if (!c.is_finite() || !std::isfinite(r) || !(r > 1e-9) || !std::isfinite(a0) || !std::isfinite(a1))
    return std::nullopt;
  return geom::Arc{c, r, a0, a1};
}

}  // namespace

std::optional<geom::Arc> start_center_angle(geom::Vec2 s, geom::Vec2 c, double a) {
  const double r = (s - c).length();
  if (!std::isfinite(a) || std::fabs(a) < 1e-12) return std::nullopt;
  const double theta = angle_of(s - c);
  const double sweep = std::clamp(a, -kTwoPi, kTwoPi);
  if (sweep > 0) return checked(c, r, theta, normalize_angle(theta + sweep));
  return checked(c, r, normalize_angle(theta + sweep), theta);
}

std::optional<geom::Arc> start_center_chord(geom::Vec2 s, geom::Vec2 c, double chord) {
  const double r = (s - c).length();
  if (!std::isfinite(chord) || std::fabs(chord) < 1e-12 || !(r > 1e-9) || std::fabs(chord) > 2 * r + 1e-9)
    return std::nullopt;
  const double h = std::asin(std::min(1.0, std::fabs(chord) / (2 * r)));
  return start_center_angle(s, c, chord > 0 ? 2 * h : kTwoPi - 2 * h);
}

std::optional<geom::Arc> start_end_angle(geom::Vec2 s, geom::Vec2 e, double a) {
  const double chord = (e - s).length();
  if (!std::isfinite(a) || std::fabs(a) < 1e-9 || std::fabs(a) >= 6.283185306179586 || !(chord > 1e-9))
    return std::nullopt;
  const geom::Vec2 p2 = a > 0 ? s : e, p1 = a > 0 ? e : s;
  const double t = std::fabs(a);
  const double radius = chord / (2 * std::sin(t / 2));
  const double d = (chord / 2) / std::tan(t / 2);
  const geom::Vec2 n = geom::Vec2{-(p1 - p2).y, (p1 - p2).x} / chord;
  const geom::Vec2 c = geom::Vec2::midpoint(s, e) + n * d;
  return checked(c, radius, angle_of(p2 - c), angle_of(p1 - c));
}

std::optional<geom::Arc> start_end_direction(geom::Vec2 s, geom::Vec2 e, geom::Vec2 dir) {
  const double dl = dir.length();
  const geom::Vec2 v = e - s;
  const double vl = v.length();
  if (!(dl > 1e-9) || !(vl > 1e-9) || !std::isfinite(dl) || !std::isfinite(vl)) return std::nullopt;
  const geom::Vec2 u = dir / dl;
  const double k = u.x * v.y - u.y * v.x;
  if (std::fabs(2 * k) < std::max(vl, 1.0) * 1e-12) return std::nullopt;
  const double big_r = v.length_sq() / (2 * k);
  const geom::Vec2 c = s + geom::Vec2{-u.y, u.x} * big_r;
  const double r = (c - s).length();
  if (big_r > 0) return checked(c, r, angle_of(s - c), angle_of(e - c));
  return checked(c, r, angle_of(e - c), angle_of(s - c));
}

std::optional<geom::Arc> start_end_radius(geom::Vec2 s, geom::Vec2 e, double r) {
  const double c = (e - s).length();
  if (!std::isfinite(r) || !std::isfinite(c) || c < 1e-9 || std::fabs(r) < c / 2 - 1e-9) return std::nullopt;
  const geom::Vec2 u = (e - s) / c;
  const double h = std::sqrt(std::max(0.0, r * r - c * c / 4));
  const geom::Vec2 left{-u.y, u.x};
  const geom::Vec2 centre = geom::Vec2::midpoint(s, e) + left * (r > 0 ? h : -h);
  return checked(centre, std::fabs(r), angle_of(s - centre), angle_of(e - centre));
}

}  // namespace arc

namespace {

constexpr double kDeg = 0.017453292519943295;

std::optional<double> finite_arg(const nlohmann::ordered_json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

}  // namespace

std::optional<double> arc_direction_arg(const nlohmann::ordered_json& args) {
  auto it = args.find("direction");
  if (it == args.end()) return std::nullopt;
  if (it->is_number()) return finite_arg(args, "direction").transform([](double d) { return d * kDeg; });
  if (it->is_array() || it->is_object()) {
    auto v = ops::json_point(*it);
    if (v && v->length() > 1e-12) return geom::normalize_angle(std::atan2(v->y, v->x));
  }
  return std::nullopt;
}

CmdResult<nlohmann::ordered_json> arc_variant_op(Session& session, const nlohmann::ordered_json& args) {
  auto bad = [](std::string_view m) { return CommandError::invalid_params("arc", m); };
  constexpr std::string_view kForms = "give start with center and/or end (see params)";
  auto start = ops::arg_point(args, "start");
  if (!start) return std::unexpected(bad(kForms));
  auto center = ops::arg_point(args, "center");
  auto end = ops::arg_point(args, "end");
  std::optional<geom::Arc> made;
  if (!center) {
    if (!end) return std::unexpected(bad(kForms));
    if (auto a = finite_arg(args, "angle"))
      made = arc::start_end_angle(*start, *end, *a * kDeg);
    else if (auto d = arc_direction_arg(args))
      made = arc::start_end_direction(*start, *end, {std::cos(*d), std::sin(*d)});
    else if (auto r = finite_arg(args, "radius"))
      made = arc::start_end_radius(*start, *end, *r);
    else
      return std::unexpected(bad("start+end needs `angle`, `direction` or `radius`"));
  } else if (end) {
    made = geom::Arc::from_center_start_end(*start, *center, *end);
  } else if (auto a = finite_arg(args, "angle")) {
    made = arc::start_center_angle(*start, *center, *a * kDeg);
  } else if (auto l = finite_arg(args, "length")) {
    made = arc::start_center_chord(*start, *center, *l);
  } else {
    return std::unexpected(bad("start+center needs `end`, `angle` or `length`"));
  }
  if (!made || !(made->radius > 1e-12) || std::isinf(made->radius) || !made->center.is_finite())
    return std::unexpected(bad("these values do not define an arc"));
  auto h = add_with_current_props(
      session, doc::Arc{geom::Vec3::from_xy(made->center), made->radius, made->start, made->end});
  if (!h) return std::unexpected(h.error());
  return ops::handle_result(*h);
}

}  // namespace engine::cmd
