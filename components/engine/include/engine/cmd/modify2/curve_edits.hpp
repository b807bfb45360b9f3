#pragma once
// Joining splines and elliptical arcs: arcs of one ellipse merge, open curves chain into one spline.
#include <optional>
#include <utility>
#include <vector>

#include "doc/entity.hpp"
#include "engine/command_error.hpp"

namespace engine {
class Session;
}

namespace engine::curve_edits {

// Joins the objects when they hold a spline or an ellipse: the surviving handle; none (declined) for a
// selection without either, which the polyline join handles.
CmdResult<std::optional<doc::Handle>> join_curves(Session& session, const std::vector<doc::Handle>& handles);
// Whether the other ellipse lies on the reference one, and the parameter offset that maps its parameters.
std::optional<double> same_ellipse_offset(const doc::Ellipse& reference, const doc::Ellipse& other);
// The object as spline pieces running in its own direction (none for closed or unsupported objects).
std::vector<geom::Spline> spline_pieces(const doc::EntityKind& kind);
std::pair<geom::Vec2, geom::Vec2> spline_ends(const geom::Spline& s);

}  // namespace engine::curve_edits
