// SPLINE and HELIX records.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dxf_read_arms.hpp"
#include "geom/spline_fit.hpp"
#include "io/dxf_tags_read.hpp"

namespace io::dxf_read {

using quill_dxf::DxfTag;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool consistent(const geom::Spline& s) {
  if (s.degree >= s.control.size()) return false;
  if (s.knots.size() != s.control.size() + s.degree + 1) return false;
  for (std::size_t i = 1; i < s.knots.size(); ++i)
    if (!(s.knots[i] >= s.knots[i - 1])) return false;
  return true;
}

// The position of the first tag with this code and value, or the end.
std::size_t marker(TagSpan tags, std::string_view name) {
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == 100 && tags[i].value.str() == name) return i;
  return tags.size();
}

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

// Distance of p from the line through b along the unit vector a (a zero vector: distance from b).
double axis_distance(geom::Vec3 p, geom::Vec3 b, geom::Vec3 a) {
  geom::Vec3 d{p.x - b.x, p.y - b.y, p.z - b.z};
  double t = d.x * a.x + d.y * a.y + d.z * a.z;
  geom::Vec3 r{d.x - t * a.x, d.y - t * a.y, d.z - t * a.z};
  return std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
}

// The last point of code c in the tags: x from the last c tag, y and z from the first c+10 and c+20
// tags after it.
std::optional<geom::Vec3> last_point(TagSpan tags, std::int32_t c) {
  std::size_t at = tags.size();
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == c) at = i;
  if (at == tags.size()) return std::nullopt;
  geom::Vec3 p{tags[at].value.as_f64(), 0.0, 0.0};
  bool y = false, z = false;
  for (std::size_t i = at + 1; i < tags.size(); ++i) {
    if (!y && tags[i].code == c + 10) p.y = tags[i].value.as_f64(), y = true;
    if (!z && tags[i].code == c + 20) p.z = tags[i].value.as_f64(), z = true;
  }
  return p;
}

}  // namespace

bool spline_is_planar(TagSpan tags) {
  for (const DxfTag& t : tags)
    if ((t.code == 30 || t.code == 31) && t.value.as_f64() != 0.0) return false;
  return true;
}

geom::Spline convert_spline(TagSpan tags) {
  geom::Spline s;
  std::int64_t degree = tag_int(tags, 71).value_or(3);
  s.degree = static_cast<std::uint64_t>(std::clamp<std::int64_t>(degree, 1, 10));
  std::size_t knots = 0, weights = 0;
  for (const DxfTag& t : tags) knots += t.code == 40, weights += t.code == 41;
  s.knots.reserve(knots);
  s.weights.reserve(weights);
  for (const DxfTag& t : tags) {
    if (t.code == 40) s.knots.push_back(t.value.as_f64());
    else if (t.code == 41) s.weights.push_back(t.value.as_f64());
  }
  s.control = tag_points(tags, 10);
  s.fit = tag_points(tags, 11);
  geom::FitOptions opts;
  if (first_tag(tags, 12)) opts.start_tangent = geom::Vec2{tag_f64_or(tags, 12, 0.0), tag_f64_or(tags, 22, 0.0)};
  if (first_tag(tags, 13)) opts.end_tangent = geom::Vec2{tag_f64_or(tags, 13, 0.0), tag_f64_or(tags, 23, 0.0)};
  opts.tolerance = tag_f64_or(tags, 44, 0.0);
  s.fit_opts = geom::FitOptions::normalized(opts);
  s.closed = tag_int(tags, 70).value_or(0) & 1;
  if (consistent(s)) {
    if (s.fit.size() > 2) s.fit_opts.knots = geom::Spline::infer_fit_parametrisation(s);
    return s;
  }
  if (s.fit.size() >= 2) {
    geom::Spline fitted = geom::spline_fit::fit(s.fit, s.closed, s.fit_opts);
    return fitted;
  }
  if (s.control.size() >= 2) return geom::Spline::clamped_uniform(s.control, s.degree);
  return s;
}

doc::Helix convert_helix(TagSpan tags) {
  std::size_t helix_at = marker(tags, "AcDbHelix");
  TagSpan helix = helix_at < tags.size() ? tags.subspan(helix_at) : TagSpan{};
  std::size_t spline_at = marker(tags, "AcDbSpline");
  if (spline_at >= helix_at) spline_at = 0;
  TagSpan spline = tags.subspan(spline_at, helix_at - spline_at);

  geom::Vec3 b = tag_point(helix, 10), s = tag_point(helix, 11), a = tag_point(helix, 12);
  double len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z) || !(len > 1e-12)) a = {0.0, 0.0, 1.0};
  else if (len <= 1e-9) a = {0.0, 0.0, 0.0};
  else a = {a.x / len, a.y / len, a.z / len};
  doc::Helix h;
  h.center = {finite_or_zero(b.x), finite_or_zero(b.y), finite_or_zero(b.z)};
  double r = tag_f64_or(helix, 40, -1.0);
  if (!(std::isfinite(r) && r >= 0.0)) r = axis_distance(s, b, a);
  std::optional<geom::Vec3> end = last_point(spline, 10);
  if (!end) end = last_point(spline, 11);
  h.turns = std::clamp(tag_f64_or(helix, 41, 1.0), 0.001, 500.0);
  if (!std::isfinite(h.turns)) h.turns = 1.0;
  double height = 0.0;
  if (first_tag(helix, 42)) height = tag_f64_or(helix, 42, 0.0) * h.turns;
  else if (end) height = end->z - b.z;
  h.height = std::isfinite(height) ? std::clamp(height, -1e12, 1e12) : 0.0;
  h.base_radius = std::isfinite(r) ? std::min(std::fabs(r), 1e12) : 1.0;
  double top = end ? axis_distance(*end, b, a) : std::fabs(r);
  h.top_radius = std::isfinite(top) ? std::min(top, 1e12) : h.base_radius;
  double start = std::atan2(s.y - b.y, s.x - b.x);
  if (std::isfinite(start)) {
    start = std::fmod(start, kTwoPi);
    if (start < 0) start += kTwoPi;
    h.start_angle = start < kTwoPi ? start : 0.0;
  }
  h.ccw = tag_int(helix, 290).value_or(1) != 0;
  std::int64_t c = tag_int(helix, 280).value_or(2);
  h.constrain = c == 0 ? doc::HelixConstrain::TurnHeight : c == 1 ? doc::HelixConstrain::Turns : doc::HelixConstrain::Height;
  return h;
}

}  // namespace io::dxf_read
