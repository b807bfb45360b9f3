#include "engine/lisp/point_text.hpp"

#include <cmath>
#include <string>

#include "doc/text_util.hpp"

namespace engine::lisp {

namespace {

struct Entry {
  bool world = false;     // read in the world frame
  bool relative = false;  // from the last point
  std::string_view body;  // what is left to read
};

Entry split_prefixes(std::string_view text) {
  Entry e;
  std::string_view t = doc::trim(text);
  if (t.starts_with('*')) {
    e.world = true;
    t = doc::trim(t.substr(1));
  }
  if (t.starts_with('#')) {
    t = doc::trim(t.substr(1));
  } else if (t.starts_with('@')) {
    e.relative = true;
    t = t.substr(1);
    if (t.starts_with('*')) {
      e.world = true;
      t = t.substr(1);
    }
    t = doc::trim(t);
  }
  e.body = t;
  return e;
}

// Distance and world angle of a "d<a" body.
std::optional<RelativePolar> polar_parts(std::string_view body, const AngleSettings& angles) {
  const auto lt = body.find('<');
  if (lt == std::string_view::npos) return std::nullopt;
  const auto d = units::parse_distance(body.substr(0, lt));
  std::string_view after = body.substr(lt + 1);
  std::optional<double> a;
  if (after.starts_with('<'))
    a = units::parse_angle_input(angles, "<" + std::string(after));
  else
    a = units::parse_angle_input(angles, after);
  if (!d || !a) return std::nullopt;
  return RelativePolar{*d, *a};
}

AngleSettings world_angles(AngleSettings a) {
  a.ucs_angle = 0.0;
  return a;
}

}  // namespace

std::optional<geom::Vec2> parse_point_text(std::string_view text, geom::Vec2 last_point, const AngleSettings& angles,
                                           const Ucs& ucs) {
  const Entry e = split_prefixes(text);
  const Ucs frame = e.world ? Ucs::world() : ucs;
  const AngleSettings a = e.world ? world_angles(angles) : angles;
  if (e.relative && e.body.empty()) return last_point;
  if (e.body.empty()) return std::nullopt;
  const geom::Vec2 base = e.relative ? last_point : frame.origin.xy();
  geom::Vec2 p;
  if (e.body.find('<') != std::string_view::npos) {
    const auto polar = polar_parts(e.body, a);
    if (!polar) return std::nullopt;
    p = base + geom::Vec2{std::cos(polar->angle), std::sin(polar->angle)} * polar->distance;
  } else {
    std::string_view parts[3];
    std::size_t count = 0;
    std::string_view rest = e.body;
    while (true) {
      if (count == 3) return std::nullopt;
      const auto comma = rest.find(',');
      parts[count++] = rest.substr(0, comma);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    if (count < 2) return std::nullopt;
    const auto x = units::parse_distance(parts[0]);
    const auto y = units::parse_distance(parts[1]);
    if (!x || !y || (count == 3 && !units::parse_distance(parts[2]))) return std::nullopt;
    p = base + frame.x_axis.xy() * *x + frame.y_axis.xy() * *y;
  }
  if (!p.is_finite()) return std::nullopt;
  return p;
}

std::optional<RelativePolar> relative_polar(std::string_view text, const AngleSettings& angles) {
  const Entry e = split_prefixes(text);
  if (!e.relative) return std::nullopt;
  return polar_parts(e.body, e.world ? world_angles(angles) : angles);
}

}  // namespace engine::lisp
