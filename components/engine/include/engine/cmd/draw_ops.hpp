#pragma once
// JSON operations of the draw commands and the shapes several of them share.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity.hpp"
#include "engine/command.hpp"

namespace engine::cmd {

// Polylines, circles, arcs and ellipses from JSON arguments; each returns {handle}.
CmdResult<nlohmann::ordered_json> pline_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> circle_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> arc_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> ellipse_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> ellipse_arc_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> ellipse_axis_op(Session& session, const nlohmann::ordered_json& args);
// {isocircle: {center, radius | diameter, plane?}}: the circle of that radius seen in an isometric plane
// (the current one when none is named); {handle, plane}.
CmdResult<nlohmann::ordered_json> isocircle_op(Session& session, const nlohmann::ordered_json& args);
// The ellipse a circle becomes in the isometric plane (0 left, 1 top, 2 right).
doc::Ellipse isocircle(geom::Vec2 center, double radius, std::uint8_t plane);

// Points ({handles}), donuts, rays, chained 2D solids ({handles}) and regular polygons.
CmdResult<nlohmann::ordered_json> point_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> donut_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> ray_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> solid_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> polygon_op(Session& session, const nlohmann::ordered_json& args);

// Adds the circle and remembers its radius as CIRCLERAD.
CmdResult<void> add_circle(Session& session, geom::Vec2 center, double radius);

// A closed two-vertex wide polyline: a ring of those diameters, a filled disc when the inside is 0.
doc::LwPolyline donut_outline(geom::Vec2 center, double inside, double outside);

// A closed polyline of straight edges through the corners.
doc::LwPolyline closed_polyline(const std::vector<geom::Vec2>& corners);
// The corners of a regular polygon standing on the edge a-b, counter-clockwise; sides clamped to 3..1024.
std::vector<geom::Vec2> polygon_from_edge(geom::Vec2 a, geom::Vec2 b, int sides);
// The corners of a regular polygon around a center; `first` is the direction of the first corner.
std::vector<geom::Vec2> polygon_around(geom::Vec2 center, double corner_radius, double first, int sides);

// The outline of the axis-parallel rectangle with corners (x0, y0) and (x1, y1): four corners, or eight
// vertices when a fillet (quarter arcs) or a chamfer fits; a fillet wins over a chamfer.
std::vector<geom::PolyVertex> rectangle_vertices(double x0, double y0, double x1, double y1, double fillet,
                                                 double chamfer1, double chamfer2);
struct RectangleShape {
  double rotation = 0.0;  // radians, of the first side
  double fillet = 0.0;
  double chamfer1 = 0.0;
  double chamfer2 = 0.0;
  double width = 0.0;  // polyline width
  double elevation = 0.0;
};
// The closed polyline of a rectangle of that length and width from the base corner, turned by the rotation.
doc::LwPolyline rectangle_polyline(geom::Vec2 base, double length, double width, const RectangleShape& shape);
// The size a picked point gives from the first point: with dimensions the point only picks the quadrant,
// in centre mode the offset counts twice.
geom::Vec2 rectangle_size(geom::Vec2 first, geom::Vec2 p, double rotation, std::optional<geom::Vec2> dimensions,
                          bool centre);
// The base corner: the first point, or the corner half the size back from it in centre mode.
geom::Vec2 rectangle_base(geom::Vec2 first, geom::Vec2 size, double rotation, bool centre);
// Adds the rectangle with the current properties and gives it the thickness.
CmdResult<doc::Handle> add_rectangle(Session& session, doc::LwPolyline outline, double thickness);
// The rotation in degrees with two decimals, in [0, 360).
std::string format_rotation_degrees(double radians);

// {fit: [...], closed?, knots?, startTangent?, endTangent?, tolerance?} | {control: [...], degree?}
CmdResult<nlohmann::ordered_json> spline_op(Session& session, const nlohmann::ordered_json& args);
// Construction lines: {base, through} | {base, angle} | {base, hor|ver} | {vertex, start, end} | {handle, ...}.
CmdResult<nlohmann::ordered_json> xline_op(Session& session, const nlohmann::ordered_json& args);
// Adds the construction line through the base point along the direction; "Invalid direction." when there is none.
CmdResult<doc::Handle> add_xline(Session& session, geom::Vec2 base, geom::Vec2 direction);
// The unit direction halving the angle at the vertex between the two points; none when a point is on the vertex.
std::optional<geom::Vec2> bisector_direction(geom::Vec2 vertex, geom::Vec2 p1, geom::Vec2 p2);
// {points: [...]} | {handle (closed polyline), erase?} | {frames: on|off|display}
CmdResult<nlohmann::ordered_json> wipeout_op(Session& session, const nlohmann::ordered_json& args);
// The circle constructions by diameter, two or three points; they remember the radius as CIRCLERAD.
CmdResult<nlohmann::ordered_json> circle_variant_op(Session& session, const nlohmann::ordered_json& args);
// The arc constructions by start, center, end, angle, chord length, direction and radius.
CmdResult<nlohmann::ordered_json> arc_variant_op(Session& session, const nlohmann::ordered_json& args);
// {end, start?, direction?}: an arc leaving the start (else the last line or arc) along the direction.
CmdResult<nlohmann::ordered_json> arc_continue_op(Session& session, const nlohmann::ordered_json& args);
// Center marks of circles and arcs, and the center line between two lines, on the CENTER linetype.
CmdResult<nlohmann::ordered_json> centermark_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> centerline_op(Session& session, const nlohmann::ordered_json& args);
CmdResult<nlohmann::ordered_json> rectang_op(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::cmd
