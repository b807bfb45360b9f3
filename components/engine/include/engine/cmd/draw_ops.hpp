#pragma once
// JSON operations of the draw commands and the shapes several of them share.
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

}  // namespace engine::cmd
