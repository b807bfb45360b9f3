#pragma once
// Editing one spline in place: close/open, join, reverse, refit, fit-point and control-point edits,
// weights, order elevation and conversion to a polyline. Every edit passes through `splinedit_op`.
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing.hpp"
#include "engine/command.hpp"

namespace engine::splinedit {

using Json = nlohmann::ordered_json;

inline constexpr std::size_t kMaxFitPoints = 20'000;
inline constexpr std::uint64_t kMaxOrder = 26;

// An object the join consumed: its space (layout name, none for model space) and its copy.
struct Consumed {
  std::optional<std::string> layout;
  doc::Entity entity;
};

// Support routines.
bool is_periodic(const geom::Spline& s);
std::size_t distinct_control_count(const geom::Spline& s);
std::vector<std::size_t> control_copies(const geom::Spline& s, std::size_t index);
std::optional<std::size_t> nearest_point(const std::vector<geom::Vec2>& points, geom::Vec2 p);
std::vector<geom::Vec2> without_closing_point(const std::vector<geom::Vec2>& points);
// The parameter of the spline nearest the point (sampling, then ternary search).
double closest_param(const geom::Spline& s, geom::Vec2 p);
// The spline's point at t; the first control point (or the origin) for an invalid spline.
geom::Vec2 point_or_first(const geom::Spline& s, double t);

// Argument readers.
CmdResult<std::size_t> index_arg(const Json& args);
CmdResult<std::optional<geom::Vec2>> tangent_arg(const Json& args, std::string_view key);

// Geometry edits: each takes the current spline and returns the new one.
CmdResult<geom::Spline> set_weight(const geom::Spline& s, std::size_t index, double weight);
CmdResult<geom::Spline> insert_vertex(const geom::Spline& s, geom::Vec2 at);
CmdResult<geom::Spline> move_vertex(const geom::Spline& s, std::size_t index, geom::Vec2 to);
CmdResult<geom::Spline> delete_vertex(const geom::Spline& s, const Json& args);
CmdResult<geom::Spline> add_kink(const geom::Spline& s, geom::Vec2 at);
CmdResult<geom::Spline> add_fit_point(const geom::Spline& s, std::size_t index, geom::Vec2 to, bool before);
CmdResult<geom::Spline> move_fit_point(const geom::Spline& s, std::size_t index, geom::Vec2 to);
CmdResult<geom::Spline> remove_fit_point(const geom::Spline& s, const Json& args);
CmdResult<geom::Spline> set_tangents(const geom::Spline& s, const Json& args);
CmdResult<geom::Spline> set_tolerance(const geom::Spline& s, const Json& args);
CmdResult<geom::Spline> elevate_order(const geom::Spline& s, const Json& args);
doc::LwPolyline to_polyline(const geom::Spline& s, const Json& args);

// The new geometry for a lower-cased option other than `join` (a polyline for `polyline`).
CmdResult<doc::EntityKind> apply_spline_option(const geom::Spline& s, std::string_view option, const Json& args);

// Joins the other objects onto the open spline; returns the objects the join consumed.
CmdResult<std::vector<Consumed>> join(Session& session, doc::Handle spline, bool closed,
                                      const std::vector<doc::Handle>& others);

CmdResult<Json> splinedit_op(Session& session, const Json& args);
// The interactive SPLINEDIT command.
std::unique_ptr<Command> make_command();

}  // namespace engine::splinedit
