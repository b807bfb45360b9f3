#include "engine/cmd/props/inquiry.hpp"

#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"
#include "geom/polyline.hpp"

namespace engine::inquiry {

namespace {

using Json = nlohmann::ordered_json;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kTwoPi = 2 * std::numbers::pi;

struct Units {
  std::int64_t lunits = 2, luprec = 4, aunits = 0, auprec = 0;
};

Units units_of(const Session& s) {
  Units u;
  if (const OpenDocument* d = s.current()) {
    const auto& h = d->drawing->header;
    u.lunits = h.int_or("LUNITS", 2);
    u.luprec = h.int_or("LUPREC", 4);
    u.aunits = h.int_or("AUNITS", 0);
    u.auprec = h.int_or("AUPREC", 0);
  }
  return u;
}

std::string angle_text(const Units& u, double radians) { return units::format_angle(radians, u.aunits, u.auprec); }

double wrapped(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  return r >= kTwoPi ? 0.0 : r;
}

Json finite_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(); }

const char* list_name(const doc::Entity& e) {
  static constexpr const char* kNames[] = {
      "LINE",   "POINT",   "CIRCLE", "ARC",    "ELLIPSE", "LWPOLYLINE", "POLYLINE", "SPLINE",   "HELIX",
      "RAY",    "XLINE",   "TEXT",   "MTEXT",  "ATTDEF",  "INSERT",     "DIMENSION", "MLINE",   "LEADER",
      "MULTILEADER", "HATCH", "SOLID", "TRACE", "3DFACE", "POLYLINE",   "REGION",   "VIEWPORT", "IMAGE",
      "WIPEOUT", "ACAD_TABLE", "TOLERANCE", nullptr};
  static_assert(std::size(kNames) == std::variant_size_v<doc::EntityKind>);
  if (const auto* u = std::get_if<doc::Unknown>(&e.kind)) return u->dxf_type.c_str();
  return kNames[e.kind.index()];
}

std::string pad(int n, std::string_view text) { return std::string(static_cast<std::size_t>(n), ' ') + std::string(text); }

// The elevation a point given without z takes: the drawing's ELEVATION.
double elevation(const Session& s) {
  const OpenDocument* d = s.current();
  if (d == nullptr) return 0.0;
  const doc::HeaderValue* v = d->drawing->header.get("ELEVATION");
  const double z = v && !v->if_point() ? v->as_real().value_or(0.0) : 0.0;
  return std::isfinite(z) ? z : 0.0;
}

CmdResult<geom::Vec3> required_point3(const Session& s, const Json& args, const char* key) {
  auto p = ops::required_point("dist", args, key);
  if (!p) return std::unexpected(p.error());
  double z = elevation(s);
  const Json& v = args[key];
  if (v.is_array() && v.size() >= 3 && v[2].is_number() && std::isfinite(v[2].get<double>())) z = v[2].get<double>();
  return geom::Vec3{p->x, p->y, z};
}

}  // namespace

std::string distance_text(const Session& s, double value) {
  const Units u = units_of(s);
  return units::format_distance(value, u.lunits, u.luprec);
}

std::string area_message(const Session& s, double area, double perimeter) {
  return fmt::format("Area = {}, Perimeter = {}", distance_text(s, area), distance_text(s, perimeter));
}

std::string dist_message(const Session& s, double distance, geom::Vec3 d) {
  const Units u = units_of(s);
  const double a = wrapped(std::atan2(d.y, d.x));
  const double b = std::atan2(d.z, std::hypot(d.x, d.y));
  return fmt::format("Distance = {},  Angle in XY Plane = {},  Angle from XY Plane = {}\nDelta X = {},  Delta Y = {},   Delta Z = {}",
                     distance_text(s, distance), angle_text(u, a), angle_text(u, b), distance_text(s, d.x),
                     distance_text(s, d.y), distance_text(s, d.z));
}

std::string list_entity_text(const Session& s, doc::Handle h) {
  const OpenDocument* od = s.current();
  if (od == nullptr) return {};
  const doc::Drawing& d = *od->drawing;
  const doc::EntityPtr e = d.entity(h);
  if (!e) return {};
  const Units u = units_of(s);
  auto len = [&](double v) { return distance_text(s, v); };
  auto ang = [&](double v) { return angle_text(u, v); };
  std::string out = fmt::format("{}{}     Layer: \"{}\"\n{}\n{}", std::string(18, ' '), list_name(*e), e->common.layer,
                                pad(28, fmt::format("Space: {}", d.model.contains(h) ? "Model space" : "Paper space")),
                                pad(19, fmt::format("Handle = {}", h.to_hex())));
  auto line = [&](int n, std::string text) { out += "\n" + pad(n, text); };
  auto xyz = [&](geom::Vec3 p) { return fmt::format("X={}  Y={}  Z={}", len(p.x), len(p.y), len(p.z)); };
  std::visit(doc::overloaded{
                 [&](const doc::Line& l) {
                   const geom::Vec3 dd{l.b.x - l.a.x, l.b.y - l.a.y, l.b.z - l.a.z};
                   line(14, "from point, " + xyz(l.a));
                   line(16, "to point, " + xyz(l.b));
                   line(10, fmt::format("Length = {},  Angle in XY Plane = {}", len(std::hypot(std::hypot(dd.x, dd.y), dd.z)),
                                        ang(wrapped(std::atan2(dd.y, dd.x)))));
                   line(10, fmt::format("Delta X = {},  Delta Y = {},  Delta Z = {}", len(dd.x), len(dd.y), len(dd.z)));
                 },
                 [&](const doc::Circle& c) {
                   line(12, "center point, " + xyz(c.center));
                   line(12, "radius " + len(c.radius));
                   line(5, "circumference " + len(2 * std::numbers::pi * c.radius));
                   line(13, "area " + len(std::numbers::pi * c.radius * c.radius));
                 },
                 [&](const doc::Arc& a) {
                   line(12, "center point, " + xyz(a.center));
                   line(12, "radius " + len(a.radius));
                   line(12, "start angle " + ang(a.start));
                   line(14, "end angle " + ang(a.end));
                 },
                 [&](const doc::LwPolyline& p) {
                   line(12, p.closed ? "Closed" : "Open");
                   line(4, "Constant width    " + len(p.const_width));
                   const double length = geom::polyline::length(p.vertices, p.closed);
                   if (p.closed) {
                     line(13, "area   " + len(std::fabs(geom::polyline::signed_area({p.vertices, true}))));
                     line(8, "perimeter   " + len(length));
                   } else {
                     line(11, "length   " + len(length));
                   }
                   line(8, "elevation   " + len(p.elevation));
                   for (const auto& v : p.vertices)
                     line(10, fmt::format("at point  X={}  Y={}  Z={}", len(v.p.x), len(v.p.y), len(p.elevation)));
                 },
                 [&](const doc::Text& t) {
                   line(12, fmt::format("Style = \"{}\"", t.style));
                   line(7, "start point, " + xyz(t.insert));
                   line(10, "height " + len(t.height));
                   line(11, "text " + t.value);
                   line(8, "rotation angle " + ang(t.rotation));
                 },
                 // Other kinds have no listing of their own yet: the header alone.
                 [](const auto&) {},
             },
             e->kind);
  return out;
}

CmdResult<Json> dist_op(Session& s, const Json& args) {
  auto p1 = required_point3(s, args, "p1");
  if (!p1) return std::unexpected(p1.error());
  auto p2 = required_point3(s, args, "p2");
  if (!p2) return std::unexpected(p2.error());
  const geom::Vec3 d{p2->x - p1->x, p2->y - p1->y, p2->z - p1->z};
  const double distance = std::hypot(std::hypot(d.x, d.y), d.z);
  if (!std::isfinite(distance)) return std::unexpected(CommandError::invalid_params("dist", "the distance is too large"));
  s.last_distance = distance;
  s.last_point = {p1->x, p1->y};
  const Ucs ucs = s.current_ucs();
  geom::Vec3 X = ucs.x_axis, Y = ucs.y_axis;
  if (!(std::fabs(X.z) <= 1e-9 && std::fabs(Y.z) <= 1e-9 && X.x * Y.y > X.y * Y.x)) X = {1, 0, 0}, Y = {0, 1, 0};
  const geom::Vec3 Z{X.y * Y.z - X.z * Y.y, X.z * Y.x - X.x * Y.z, X.x * Y.y - X.y * Y.x};
  auto dot = [&](geom::Vec3 a) { return d.x * a.x + d.y * a.y + d.z * a.z; };
  const geom::Vec3 ud{dot(X), dot(Y), dot(Z)};
  Json out;
  out["distance"] = distance;
  out["angle"] = finite_or_null(std::atan2(d.y, d.x) * kRadToDeg);
  out["angleFromXY"] = finite_or_null(std::atan2(d.z, std::hypot(d.x, d.y)) * kRadToDeg);
  out["dx"] = finite_or_null(d.x);
  out["dy"] = finite_or_null(d.y);
  out["dz"] = finite_or_null(d.z);
  out["ucs"] = Json{{"angle", finite_or_null(std::atan2(ud.y, ud.x) * kRadToDeg)},
                    {"angleFromXY", finite_or_null(std::atan2(ud.z, std::hypot(ud.x, ud.y)) * kRadToDeg)},
                    {"dx", finite_or_null(ud.x)},
                    {"dy", finite_or_null(ud.y)},
                    {"dz", finite_or_null(ud.z)}};
  out["message"] = dist_message(s, distance, ud);
  return out;
}

CmdResult<Json> list_op(Session& s, const Json& args) {
  auto hs = ops::target_handles(s, "list", args);
  if (!hs) return std::unexpected(hs.error());
  std::vector<std::string> texts;
  for (const doc::Handle h : *hs) texts.push_back(list_entity_text(s, h));
  return Json{{"message", fmt::format("{}", fmt::join(texts, "\n\n"))}};
}

CmdResult<Json> time_op(Session& s, const Json&) {
  const OpenDocument* d = s.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  return Json{{"message", fmt::format("Drawing revision: {}\nEdits recorded: {}", d->revision, d->undo.size())}};
}

StepResult report_path_total(Session& s, const PathState& st, bool close) {
  std::vector<geom::Vec2> vertices;
  const bool via_viewport = !st.picks.empty() && st.picks.front().through_viewport &&
                            std::all_of(st.picks.begin(), st.picks.end(), [&](const PathPick& p) {
                              return p.through_viewport && p.viewport == st.picks.front().viewport;
                            });
  if (via_viewport) {
    for (const auto& p : st.picks) vertices.push_back(p.model_point);
  } else if (st.points) {
    vertices = *st.points;
  }
  std::vector<geom::PolyVertex> pv;
  for (std::size_t i = 0; i < vertices.size(); ++i) pv.push_back({vertices[i], i < st.bulges.size() ? st.bulges[i] : 0.0});
  double total = 0;
  const bool arcs = std::any_of(pv.begin(), pv.end(), [](const geom::PolyVertex& v) { return v.bulge != 0; });
  if (close || arcs) total = pv.size() < 2 && !close ? 0.0 : geom::polyline::length(pv, close);
  else
    for (std::size_t i = 1; i < vertices.size(); ++i) total += (vertices[i] - vertices[i - 1]).length();
  if (!std::isfinite(total)) return std::unexpected(CommandError::invalid_params("dist", "the distance is too large"));
  s.print_owned("Distance = " + distance_text(s, total));
  s.last_distance = total;
  return Step::Done;
}

}  // namespace engine::inquiry
