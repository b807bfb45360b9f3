#pragma once
// The `d` attribute of SVG paths as subpaths of lines, cubics and elliptical arcs; SVG number lists; and the
// conversion of an arc from the endpoint form to the centre form.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace svg {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

namespace segment {
struct Line { Point end; };
struct Cubic { Point c1, c2, end; };
struct Arc {
  bool large_arc = false, sweep = false;
  double rx = 0, ry = 0;    // absolute values
  double rotation_deg = 0;  // as written
  Point end;
};
}  // namespace segment
using PathSegment = std::variant<segment::Line, segment::Cubic, segment::Arc>;

struct Subpath {
  std::vector<PathSegment> segments;
  Point start;
  bool closed = false;
};

namespace path_data {

struct Cursor {
  std::string_view text;
  std::size_t pos = 0;
};

std::expected<std::vector<Subpath>, std::string> parse(std::string_view d);
// Scans one number; on failure the cursor is left as the rules say and none is returned.
std::optional<double> next_number(Cursor& c);
std::vector<double> number_list(std::string_view text, std::size_t limit);

struct ArcCenter {
  Point center;
  double start_angle = 0, sweep_angle = 0;  // radians
};
std::optional<ArcCenter> arc_to_center(Point start, Point end, double rx, double ry, double rotation_rad,
                                       bool large_arc, bool sweep);

}  // namespace path_data
}  // namespace svg
