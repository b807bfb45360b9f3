#pragma once
// Revision clouds: closed polylines of equal-bulge arcs along a rectangle, polygon, freehand path or the
// boundary of a closed object.
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity.hpp"
#include "engine/command.hpp"

namespace engine::cmd::revcloud {

enum class CloudType : std::uint8_t { Rectangular, Polygonal, Freehand };

// REVCLOUDARCLEN of the current drawing (15 in metric drawings, else 0.5 when unset), at least 1e-6.
double default_arc_length(const Session& session);
// The cloud's vertices along the closed outline: per edge (every corner a cloud point) or evenly along
// the whole path; counter-clockwise with bulge 0.5, or -0.5 when reversed. None when the outline encloses
// no area or the arc length is not a positive number.
std::optional<std::vector<geom::PolyVertex>> cloud_vertices(std::vector<geom::Vec2> points, double arc_length,
                                                            bool per_edge, bool reverse);
// The closed outline of a circle, ellipse, closed polyline or closed spline.
CmdResult<std::vector<geom::Vec2>> boundary_points(const Session& session, doc::Handle handle);

}  // namespace engine::cmd::revcloud

namespace engine::cmd {

// {p1, p2} | {points} | {freehand} | {handle}, arcLength?, style?: normal|calligraphy, reverse?
CmdResult<nlohmann::ordered_json> revcloud_op(Session& session, const nlohmann::ordered_json& args);
// REVCLOUD with the outline type, its arc length read from the session's drawing.
std::unique_ptr<Command> make_revcloud_command(const Session& session, revcloud::CloudType type);

}  // namespace engine::cmd
