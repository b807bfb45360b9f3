// FILLET and CHAMFER over every corner of one 2D polyline, and the two JSON operations.
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/cmd/modify/fillet.hpp"
#include "engine/entity_guards.hpp"
#include "engine/ops.hpp"
#include "geom/angle.hpp"

namespace engine::fillet {

using geom::Vec2;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kNotPolyline = "Select a 2D polyline.";

struct Corner {
  bool eligible = false;
  Vec2 u, w;  // unit vectors from the corner to the previous and the next vertex
};

// The straight corners with legs longer than 1e-9; none at the ends of an open polyline.
std::vector<Corner> corners_of(const doc::LwPolyline& pl) {
  const auto& v = pl.vertices;
  const std::size_t n = v.size();
  std::vector<Corner> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    if (!pl.closed && (k == 0 || k + 1 == n)) continue;
    const std::size_t prev = (k + n - 1) % n, next = (k + 1) % n;
    if (std::fabs(v[prev].bulge) > 1e-12 || std::fabs(v[k].bulge) > 1e-12) continue;
    const Vec2 a = v[prev].p - v[k].p, b = v[next].p - v[k].p;
    if (a.length() <= 1e-9 || b.length() <= 1e-9) continue;
    out[k] = {true, a / a.length(), b / b.length()};
  }
  return out;
}

// Corners whose cuts overlap along a shared segment both stay sharp.
template <class Cut>
void drop_overlaps(const doc::LwPolyline& pl, std::vector<Cut>& cut) {
  const auto& v = pl.vertices;
  const std::size_t n = v.size();
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t k = (j + 1) % n;
    if ((v[k].p - v[j].p).length() + 1e-9 < cut[j].out + cut[k].in) cut[j] = {}, cut[k] = {};
  }
}

struct Cut {
  double in = 0, out = 0;  // distances back along the incoming and the outgoing leg
  double bulge = 0;
};

std::size_t rebuild(doc::LwPolyline& pl, const std::vector<Corner>& corners, const std::vector<Cut>& cut) {
  std::vector<geom::PolyVertex> out;
  std::size_t count = 0;
  for (std::size_t k = 0; k < pl.vertices.size(); ++k) {
    const auto& v = pl.vertices[k];
    if (cut[k].in <= 1e-12 && cut[k].out <= 1e-12) {
      out.push_back(v);
      continue;
    }
    out.push_back({v.p + corners[k].u * cut[k].in, cut[k].bulge, v.start_width, v.end_width});
    out.push_back({v.p + corners[k].w * cut[k].out, 0.0, v.start_width, v.end_width});
    ++count;
  }
  pl.vertices = std::move(out);
  return count;
}

CmdResult<std::size_t> write(Session& s, doc::Handle h, doc::LwPolyline pl) {
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  if (auto r = replace_entity_kind(**dr, h, std::move(pl)); !r) return std::unexpected(CommandError::from_lookup(r.error()));
  return 0;
}

}  // namespace

CmdResult<std::size_t> fillet_polyline(Session& s, doc::Handle h, double r) {
  if (s.entity_locked(h)) return std::unexpected(CommandError::message("The object is on a locked layer."));
  auto e = s.entity_snapshot(h);
  if (!e) return std::unexpected(e.error());
  const auto* src = std::get_if<doc::LwPolyline>(&e->kind);
  if (src == nullptr) return std::unexpected(CommandError::message(kNotPolyline));
  if (src->vertices.size() <= 2) return 0;
  doc::LwPolyline pl = *src;
  const auto corners = corners_of(pl);
  std::vector<Cut> cut(pl.vertices.size());
  for (std::size_t k = 0; k < corners.size(); ++k) {
    if (!corners[k].eligible) continue;
    const Vec2 u = corners[k].u, w = corners[k].w;
    const double alpha = std::acos(std::clamp(u.dot(w), -1.0, 1.0));
    if (alpha / 2 < 1e-9 || std::fabs(geom::kPi / 2 - alpha / 2) < 1e-9) continue;
    const double t = r <= 1e-12 ? 0.0 : r / std::tan(alpha / 2);
    const double phi = std::atan2(u.y * w.x - u.x * w.y, -u.dot(w));
    cut[k] = {t, t, std::tan(phi / 4)};
  }
  drop_overlaps(pl, cut);
  const std::size_t count = rebuild(pl, corners, cut);
  if (auto w = write(s, h, std::move(pl)); !w) return std::unexpected(w.error());
  return count;
}

CmdResult<std::size_t> chamfer_polyline(Session& s, doc::Handle h, const ChamferSettings& chamfer) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const doc::EntityPtr e = find_entity(*s.current()->drawing, h);
  if (!e) return std::unexpected(CommandError::message("no such object"));
  const doc::Layer* layer = s.current()->drawing->layer(e->common.layer);
  if (layer != nullptr && layer->locked) return std::unexpected(CommandError::message("The object is on a locked layer."));
  const auto* src = std::get_if<doc::LwPolyline>(&e->kind);
  if (src == nullptr) return std::unexpected(CommandError::message(kNotPolyline));
  if (src->vertices.size() < 3) return 0;
  doc::LwPolyline pl = *src;
  const auto corners = corners_of(pl);
  std::vector<Cut> cut(pl.vertices.size());
  for (std::size_t k = 0; k < corners.size(); ++k) {
    if (!corners[k].eligible) continue;
    const double c = corners[k].u.dot(corners[k].w);
    if (c < -0.999999999) continue;
    if (const auto* d = std::get_if<ChamferDistances>(&chamfer)) {
      cut[k] = {d->d1, d->d2, 0};
      continue;
    }
    const auto& la = std::get<ChamferAngle>(chamfer);
    const double theta = std::acos(std::clamp(c, -1.0, 1.0));
    const double sn = std::sin(theta + la.angle);
    const double d2 = la.length * std::sin(la.angle) / sn;
    if (theta + la.angle >= 3.141592652589793 || std::fabs(sn) < 1e-12 || !std::isfinite(d2) || d2 < 0) continue;
    cut[k] = {la.length, d2, 0};
  }
  drop_overlaps(pl, cut);
  const std::size_t count = rebuild(pl, corners, cut);
  if (auto w = write(s, h, std::move(pl)); !w) return std::unexpected(w.error());
  return count;
}

namespace {

std::optional<doc::Handle> arg_handle(const Json& args, const char* key) {
  auto it = args.find(key);
  return it == args.end() ? std::nullopt : ops::handle_value(*it);
}

CmdResult<doc::Handle> polyline_handle(std::string_view op, const Json& args) {
  if (auto h = arg_handle(args, "handle")) return *h;
  if (auto h = arg_handle(args, "h1")) return *h;
  return std::unexpected(CommandError::invalid_params(op, "`handle` (polyline) is required"));
}

bool polyline_form(const Json& args) {
  return args.is_object() && args.contains("polyline") && args["polyline"].is_boolean() && args["polyline"].get<bool>();
}

struct Pair {
  doc::Handle h1, h2;
  Vec2 p1, p2;
  bool trim = true;
};

CmdResult<Pair> read_pair(std::string_view op, const Json& args) {
  const auto h1 = args.is_object() ? arg_handle(args, "h1") : std::nullopt;
  if (!h1) return std::unexpected(CommandError::invalid_params(op, "`h1` is required"));
  const auto h2 = arg_handle(args, "h2");
  if (!h2) return std::unexpected(CommandError::invalid_params(op, "`h2` is required"));
  return Pair{*h1, *h2, ops::arg_point(args, "p1").value_or(Vec2{}), ops::arg_point(args, "p2").value_or(Vec2{}),
              ops::arg_bool(args, "trim", true)};
}

double header_real(const Session& s, std::string_view name) {
  const double v = s.current()->drawing->header.real_or(name, 0.0);
  return std::isfinite(v) ? v : 0.0;
}

Json handle_or_null(const std::optional<doc::Handle>& h) { return h ? Json(h->to_hex()) : Json(nullptr); }

}  // namespace

CmdResult<Json> fillet_op(Session& s, const Json& args) {
  if (polyline_form(args)) {
    auto h = polyline_handle("fillet", args);
    if (!h) return std::unexpected(h.error());
    if (!s.current()) return std::unexpected(CommandError::no_document());
    auto n = fillet_polyline(s, *h, ops::arg_number(args, "radius", header_real(s, "FILLETRAD")));
    if (!n) return std::unexpected(n.error());
    return Json{{"filleted", *n}};
  }
  auto pair = read_pair("fillet", args);
  if (!pair) return std::unexpected(pair.error());
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const double radius = ops::arg_number(args, "radius", header_real(s, "FILLETRAD"));
  auto made = fillet_pair(s, pair->h1, pair->p1, pair->h2, pair->p2, radius, std::nullopt, pair->trim);
  if (!made) return std::unexpected(made.error());
  return Json{{"arc", handle_or_null(*made)}};
}

CmdResult<Json> chamfer_op(Session& s, const Json& args) {
  std::optional<ChamferSettings> chamfer;
  const bool obj = args.is_object();
  const bool has_len = obj && args.contains("length") && args["length"].is_number();
  const bool has_ang = obj && args.contains("angle") && args["angle"].is_number();
  if (has_len || has_ang) {
    const double len = has_len ? args["length"].get<double>() : NAN;
    const double ang = has_ang ? args["angle"].get<double>() : NAN;
    if (!has_len || !has_ang || !std::isfinite(len) || len < 0 || !std::isfinite(ang) || ang < 0 || ang >= 180)
      return std::unexpected(CommandError::invalid_params(
          "chamfer", "`length` (>= 0) and `angle` (degrees, 0 to 180) go together"));
    chamfer = ChamferAngle{len, ang * 0.017453292519943295};
  } else {
    if (!s.current()) return std::unexpected(CommandError::no_document());
    const double d1 = ops::arg_number(args, "d1", header_real(s, "CHAMFERA"));
    const double d2 = ops::arg_number(args, "d2", d1);
    if (!(d1 >= 0) || !(d2 >= 0) || !std::isfinite(d1) || !std::isfinite(d2))
      return std::unexpected(CommandError::invalid_params("chamfer", "`d1` and `d2` must be >= 0"));
    chamfer = ChamferDistances{d1, d2};
  }
  if (polyline_form(args)) {
    auto h = polyline_handle("chamfer", args);
    if (!h) return std::unexpected(h.error());
    auto n = chamfer_polyline(s, *h, *chamfer);
    if (!n) return std::unexpected(n.error());
    return Json{{"chamfered", *n}};
  }
  auto pair = read_pair("chamfer", args);
  if (!pair) return std::unexpected(pair.error());
  if (!s.current()) return std::unexpected(CommandError::no_document());
  auto made = fillet_pair(s, pair->h1, pair->p1, pair->h2, pair->p2, 0.0, chamfer, pair->trim);
  if (!made) return std::unexpected(made.error());
  return Json{{"line", handle_or_null(*made)}};
}

}  // namespace engine::fillet
