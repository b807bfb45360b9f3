#include "io/svg_points.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace io::svg_export {

namespace {

// A value with a fixed count of decimals: not finite is 0; rounded to nearest from the exact binary
// value (ties to even, as the standard conversion does), with a "-" for every negative value.
bool put_fixed(const Sink& sink, double v, unsigned decimals) {
  if (!std::isfinite(v)) v = 0.0;
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, static_cast<int>(std::min(decimals, 32u)));
  if (r.ec != std::errc()) return sink("0");
  return sink(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

}  // namespace

bool write_points(const Sink& sink, std::span<const geom::Vec2> points, double x0, double y0, unsigned decimals) {
  for (const geom::Vec2& p : points)
    if (!put_fixed(sink, p.x - x0, decimals) || !sink(",") || !put_fixed(sink, y0 - p.y, decimals) || !sink(" "))
      return false;
  return true;
}

bool write_triangles(const Sink& sink, std::span<const geom::Vec2> points, double x0, double y0, unsigned decimals) {
  for (std::size_t i = 0; i + 3 <= points.size(); i += 3)
    for (std::size_t k = 0; k < 3; ++k) {
      const geom::Vec2& p = points[i + k];
      if (!sink(k == 0 ? "M" : "L") || !put_fixed(sink, p.x - x0, decimals) || !sink(" ") ||
          !put_fixed(sink, y0 - p.y, decimals) || (k == 2 && !sink("Z")))
        return false;
    }
  return true;
}

}  // namespace io::svg_export
