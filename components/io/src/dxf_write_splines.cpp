// SPLINE and HELIX records from their model payloads.
#include <cmath>

#include "doc/entity/helix.hpp"
#include "io/dxf_write_entities.hpp"

namespace io::dxf_write {

namespace {

constexpr double kTolerance = 1e-10;

std::int64_t spline_flags(const geom::Spline& s) {
  std::int64_t flags = 8;
  if (s.closed) {
    if (s.knots.empty()) flags = 9;
    else if (s.degree >= s.knots.size()) flags = 11;
    else flags = s.knots.front() == s.knots[static_cast<std::size_t>(s.degree)] ? 9 : 11;
  }
  if (!s.weights.empty()) flags |= 4;
  return flags;
}

void push_counts(TagWriter& w, std::int64_t flags, std::uint64_t degree, std::size_t knots, std::size_t control,
                 std::size_t fit) {
  w.push_int(70, flags);
  w.push_int(71, static_cast<std::int64_t>(degree));
  w.push_int(72, static_cast<std::int64_t>(knots));
  w.push_int(73, static_cast<std::int64_t>(control));
  w.push_int(74, static_cast<std::int64_t>(fit));
  w.push_real(42, kTolerance);
  w.push_real(43, kTolerance);
}

}  // namespace

void write_spline_body(TagWriter& w, const geom::Spline& s) {
  push_counts(w, spline_flags(s), s.degree, s.knots.size(), s.control.size(), s.fit.size());
  // End tangents and the fit tolerance are read from any spline, so they are written whenever held,
  // fit points or not: otherwise a spline that carries them would lose them on the next open.
  if (!s.fit.empty() || s.fit_opts.tolerance != 0.0) w.push_real(44, s.fit_opts.tolerance);
  if (s.fit_opts.start_tangent) w.push_point3(12, {s.fit_opts.start_tangent->x, s.fit_opts.start_tangent->y, 0.0});
  if (s.fit_opts.end_tangent) w.push_point3(13, {s.fit_opts.end_tangent->x, s.fit_opts.end_tangent->y, 0.0});
  for (double k : s.knots) w.push_real(40, k);
  for (std::size_t i = 0; i < s.control.size(); ++i) {
    w.push_point3(10, {s.control[i].x, s.control[i].y, 0.0});
    if (i < s.weights.size()) w.push_real(41, s.weights[i]);
  }
  for (geom::Vec2 p : s.fit) w.push_point3(11, {p.x, p.y, 0.0});
}

void write_helix_body(TagWriter& w, const doc::Helix& h) {
  doc::HelixSpline form = doc::helix_to_spline(h);
  const geom::Spline& s = form.spline;
  std::size_t points = std::min(s.control.size(), form.z.size());
  push_counts(w, 0, s.degree, s.knots.size(), points, 0);
  for (double k : s.knots) w.push_real(40, k);
  for (std::size_t i = 0; i < points; ++i) w.push_point3(10, {s.control[i].x, s.control[i].y, form.z[i]});
  w.push_text(100, "AcDbHelix");
  w.push_int(90, 29);
  w.push_int(91, 63);
  w.push_point3(10, h.center);
  w.push_point3(11, {h.center.x + h.base_radius * std::cos(h.start_angle),
                     h.center.y + h.base_radius * std::sin(h.start_angle), h.center.z});
  w.push_point3(12, {0.0, 0.0, 1.0});
  w.push_real(40, h.base_radius);
  w.push_real(41, h.turns);
  w.push_real(42, h.turns > 0.0 ? h.height / h.turns : 0.0);
  w.push_int(290, h.ccw ? 1 : 0);
  w.push_int(280, static_cast<std::int64_t>(h.constrain));
}

}  // namespace io::dxf_write
