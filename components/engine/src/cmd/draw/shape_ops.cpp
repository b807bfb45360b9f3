// Polylines, circles, arcs and ellipses made from JSON arguments.
#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_ops.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "geom/angle.hpp"
#include "geom/arc.hpp"
#include "geom/circle.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;
using geom::kTwoPi;
using geom::normalize_angle;
constexpr double kDeg = 0.017453292519943295;

geom::Vec3 v3(geom::Vec2 p) { return geom::Vec3::from_xy(p); }

CmdResult<Json> add_one(Session& session, doc::EntityKind kind) {
  auto h = add_with_current_props(session, std::move(kind));
  if (!h) return std::unexpected(h.error());
  return ops::handle_result(*h);
}

CommandError bad(std::string_view op, std::string_view msg) { return CommandError::invalid_params(op, msg); }

// A finite number of a vertex object; 0 when absent or not a finite number.
double vertex_number(const Json& v, const char* key) {
  auto it = v.find(key);
  if (it == v.end() || !it->is_number()) return 0.0;
  const double d = it->get<double>();
  return std::isfinite(d) ? d : 0.0;
}

struct EllipseAxes {
  geom::Vec2 center;
  geom::Vec2 major;
  double ratio = 1.0;
};

CmdResult<EllipseAxes> ellipse_axis_from_points(std::string_view op, const Json& args) {
  auto p1 = ops::required_point(op, args, "p1");
  if (!p1) return std::unexpected(p1.error());
  auto p2 = ops::required_point(op, args, "p2");
  if (!p2) return std::unexpected(p2.error());
  const geom::Vec2 c = geom::Vec2::midpoint(*p1, *p2);
  double h = 0.0;
  if (auto p3 = ops::arg_point(args, "p3")) {
    h = (*p3 - c).length();
  } else {
    auto d = ops::required_number(op, args, "distance");
    if (!d) return std::unexpected(d.error());
    h = std::fabs(*d);
  }
  const geom::Vec2 first = *p1 - c;
  const double f = first.length();
  if (!std::isfinite(h) || std::fabs(h) < 1e-12 || f < 1e-12 || !std::isfinite(f))
    return std::unexpected(bad(op, "degenerate ellipse"));
  if (h > f) {
    const geom::Vec2 turned = f > 1e-9 ? geom::Vec2{-first.y, first.x} / f : geom::Vec2{};
    return EllipseAxes{c, turned * h, f / h};
  }
  return EllipseAxes{c, first, h / f};
}

doc::Ellipse make_ellipse(const EllipseAxes& e, double start, double end) {
  return doc::Ellipse{v3(e.center), v3(e.major), e.ratio, start, end};
}

// The ellipse parameter of the point in the direction `deg` degrees from the major axis.
double parameter_of_angle(const EllipseAxes& e, double deg) {
  const double len = e.major.length();
  if (len < 1e-9) return 0.0;
  const double theta = std::atan2(e.major.y, e.major.x);
  const geom::Vec2 u{std::cos(deg * kDeg + theta), std::sin(deg * kDeg + theta)};
  const geom::Vec2 m = e.major / len;
  return normalize_angle(std::atan2(m.cross(u) / std::max(len * e.ratio, 1e-9), m.dot(u) / len));
}

CmdResult<EllipseAxes> center_major_ratio(std::string_view op, const Json& args) {
  auto c = ops::required_point(op, args, "center");
  if (!c) return std::unexpected(c.error());
  auto major = ops::required_point(op, args, "major");
  if (!major) return std::unexpected(major.error());
  auto ratio = ops::required_number(op, args, "ratio");
  if (!ratio) return std::unexpected(ratio.error());
  if (!(*ratio > 0.0 && *ratio <= 1.0) || major->length() < 1e-12)
    return std::unexpected(bad(op, "ratio must be in (0, 1] and major non-zero"));
  return EllipseAxes{*c, *major, *ratio};
}

}  // namespace

CmdResult<void> add_circle(Session& session, geom::Vec2 center, double radius) {
  auto h = add_with_current_props(session, doc::Circle{v3(center), std::fabs(radius)});
  if (!h) return std::unexpected(h.error());
  auto d = session.active_document_mut();
  if (!d) return std::unexpected(d.error());
  (*d)->header.set("CIRCLERAD", radius);
  return {};
}

CmdResult<Json> pline_op(Session& session, const Json& args) {
  static const Json empty = Json::array();
  const Json* list = &empty;
  if (args.is_object()) {
    auto it = args.find("vertices");
    if (it == args.end()) it = args.find("points");
    if (it != args.end() && it->is_array()) list = &*it;
  }
  for (const auto& v : *list) {
    if (!v.is_object()) continue;
    for (const char* key : {"startWidth", "endWidth"})
      if (auto w = ops::arg_positive("pline", v, key, true); !w) return std::unexpected(w.error());
  }
  doc::LwPolyline pl;
  for (const auto& v : *list) {
    if (auto p = ops::json_point(v)) {
      pl.vertices.push_back(geom::PolyVertex{*p});
    } else if (v.is_object() && v.contains("p")) {
      if (auto q = ops::json_point(v["p"]))
        pl.vertices.push_back(
            geom::PolyVertex{*q, vertex_number(v, "bulge"), vertex_number(v, "startWidth"), vertex_number(v, "endWidth")});
    }
  }
  if (pl.vertices.size() < 2) return std::unexpected(bad("pline", "`vertices` needs at least 2 points"));
  auto width = ops::arg_positive("pline", args, "width", true);
  if (!width) return std::unexpected(width.error());
  pl.const_width = width->value_or(0.0);
  pl.closed = ops::arg_bool(args, "closed", false) && args["closed"].is_boolean();
  return add_one(session, std::move(pl));
}

CmdResult<Json> circle_op(Session& session, const Json& args) {
  constexpr std::string_view kForms = "give {center, radius} or {p1, p2[, p3]}";
  if (!args.is_object()) return std::unexpected(bad("circle", kForms));
  geom::Vec2 center;
  double radius = 0.0;
  if (auto c = ops::arg_point(args, "center")) {
    center = *c;
    auto r = ops::arg_positive("circle", args, "radius", false);
    if (!r) return std::unexpected(r.error());
    if (*r) {
      radius = **r;
    } else {
      auto d = ops::arg_positive("circle", args, "diameter", false);
      if (!d) return std::unexpected(d.error());
      if (!*d) return std::unexpected(bad("circle", "`radius` or `diameter` is required"));
      radius = **d / 2.0;
    }
  } else {
    auto p1 = ops::arg_point(args, "p1");
    auto p2 = ops::arg_point(args, "p2");
    if (!p1 || !p2) return std::unexpected(bad("circle", kForms));
    if (auto p3 = ops::arg_point(args, "p3")) {
      auto c = geom::Circle::through_points(*p1, *p2, *p3);
      if (!c) return std::unexpected(bad("circle", "points are collinear"));
      center = c->center;
      radius = c->radius;
    } else {
      center = geom::Vec2::midpoint(*p1, *p2);
      radius = (*p2 - *p1).length() / 2.0;
    }
  }
  if (!(radius > 1e-12) || std::isinf(radius) || !center.is_finite())
    return std::unexpected(bad("circle", "radius must be positive"));
  return add_one(session, doc::Circle{v3(center), radius});
}

CmdResult<Json> arc_op(Session& session, const Json& args) {
  constexpr std::string_view kForms = "give {p1,p2,p3}, {start,center,end} or {center,radius,start,end}";
  if (!args.is_object()) return std::unexpected(bad("arc", kForms));
  geom::Vec2 center;
  double radius = 0.0, a0 = 0.0, a1 = 0.0;
  auto p1 = ops::arg_point(args, "p1"), p2 = ops::arg_point(args, "p2"), p3 = ops::arg_point(args, "p3");
  auto s = ops::arg_point(args, "start"), c = ops::arg_point(args, "center"), e = ops::arg_point(args, "end");
  if (p1 && p2 && p3) {
    auto arc = geom::Arc::through_points(*p1, *p2, *p3);
    if (!arc) return std::unexpected(bad("arc", "points are collinear"));
    center = arc->center;
    radius = arc->radius;
    a0 = arc->start;
    a1 = arc->end;
  } else if (s && c && e) {
    center = *c;
    radius = (*s - *c).length();
    a0 = normalize_angle(std::atan2(s->y - c->y, s->x - c->x));
    a1 = normalize_angle(std::atan2(e->y - c->y, e->x - c->x));
  } else {
    if (!c) return std::unexpected(bad("arc", kForms));
    center = *c;
    auto r = ops::required_number("arc", args, "radius");
    if (!r) return std::unexpected(r.error());
    auto st = ops::required_number("arc", args, "start");
    if (!st) return std::unexpected(st.error());
    auto en = ops::required_number("arc", args, "end");
    if (!en) return std::unexpected(en.error());
    if (*r < 0.0) return std::unexpected(bad("arc", "`radius` must be positive"));
    radius = std::fabs(*r);
    a0 = normalize_angle(*st * kDeg);
    a1 = normalize_angle(*en * kDeg);
  }
  if (!center.is_finite() || !(radius > 1e-9) || !std::isfinite(radius) || !std::isfinite(a0) || !std::isfinite(a1))
    return std::unexpected(bad("arc", "these values do not define an arc"));
  return add_one(session, doc::Arc{v3(center), radius, a0, a1});
}

doc::Ellipse isocircle(geom::Vec2 center, double radius, std::uint8_t plane) {
  static constexpr double kMajorDegrees[] = {120.0, 180.0, 240.0};
  const double a = kMajorDegrees[std::min<std::uint8_t>(plane, 2)] * kDeg;
  const double half_major = radius * 1.224744871391589;
  return doc::Ellipse{v3(center), geom::Vec3{std::cos(a) * half_major, std::sin(a) * half_major, 0.0},
                      0.5773502691896258, 0.0, geom::kTwoPi};
}

CmdResult<Json> isocircle_op(Session& session, const Json& args) {
  auto bad = [](std::string_view m) { return std::unexpected(CommandError::invalid_params("ellipse", m)); };
  const auto it = args.find("isocircle");
  if (it == args.end() || !it->is_object()) return bad("`isocircle` is required");
  const Json& iso = *it;
  std::uint8_t plane = session.settings.isoplane;
  if (auto p = iso.find("plane"); p != iso.end()) {
    static constexpr const char* kPlanes[] = {"left", "top", "right"};
    std::optional<std::uint8_t> found;
    if (p->is_string())
      for (std::uint8_t i = 0; i < 3; ++i)
        if (doc::iequals(p->get<std::string>(), kPlanes[i])) found = i;
    if (!found) return bad("an isocircle's `plane` is left, top or right");
    plane = *found;
  }
  auto center = ops::arg_point(iso, "center");
  double radius = ops::arg_number(iso, "radius", 0.0);
  if (!iso.contains("radius")) radius = ops::arg_number(iso, "diameter", 0.0) / 2;
  if (!center || !(radius > 1e-12) || !std::isfinite(radius))
    return bad("the isocircle needs a finite center and a positive radius");
  auto h = add_with_current_props(session, isocircle(*center, radius, plane));
  if (!h) return std::unexpected(h.error());
  Json out = ops::handle_result(*h);
  out["plane"] = isoplane_name(plane);
  return out;
}

CmdResult<Json> ellipse_op(Session& session, const Json& args) {
  if (args.is_object() && args.contains("isocircle")) return isocircle_op(session, args);
  auto e = center_major_ratio("ellipse", args);
  if (!e) return std::unexpected(e.error());
  const double start = ops::arg_number(args, "start", 0.0) * kDeg;
  const double end = ops::arg_number(args, "end", 360.0) * kDeg;
  return add_one(session, make_ellipse(*e, start, end));
}

CmdResult<Json> ellipse_arc_op(Session& session, const Json& args) {
  auto e = ops::arg_point(args, "center") ? center_major_ratio("ellipse.arc", args)
                                          : ellipse_axis_from_points("ellipse.arc", args);
  if (!e) return std::unexpected(e.error());
  auto start = ops::required_number("ellipse.arc", args, "start");
  if (!start) return std::unexpected(start.error());
  auto end = ops::required_number("ellipse.arc", args, "end");
  if (!end) return std::unexpected(end.error());
  return add_one(session, make_ellipse(*e, parameter_of_angle(*e, *start), parameter_of_angle(*e, *end)));
}

CmdResult<Json> ellipse_axis_op(Session& session, const Json& args) {
  auto e = ellipse_axis_from_points("ellipse.axis", args);
  if (!e) return std::unexpected(e.error());
  return add_one(session, make_ellipse(*e, 0.0, kTwoPi));
}

}  // namespace engine::cmd
