#pragma once
// Point lists and triangles as SVG attribute text: "points" of a polyline element and "d" of a path.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "geom/types.hpp"

namespace io::svg_export {

// Receives the text piece by piece; false refuses the piece and ends the writing.
using Sink = std::function<bool(std::string_view)>;

// "X,Y " for every point, X = x - x0 and Y = y0 - y (SVG's y axis points down) in fixed notation with
// `decimals` digits after the point (0 to 32). False when the sink refused a piece.
bool write_points(const Sink& sink, std::span<const geom::Vec2> points, double x0, double y0, unsigned decimals);
// "MXa YaLXb YbLXc YcZ" for each full group of three points; one or two points left over write nothing.
bool write_triangles(const Sink& sink, std::span<const geom::Vec2> points, double x0, double y0, unsigned decimals);

}  // namespace io::svg_export
