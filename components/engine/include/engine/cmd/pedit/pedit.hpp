#pragma once
// Editing lightweight polylines in place: close, open, join, width, fit, spline, decurve, reverse,
// linetype generation and single-vertex actions; lines and arcs become polylines on the way.
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/entity_kinds.hpp"
#include "engine/command.hpp"
#include "engine/command_error.hpp"
#include "engine/entity_segments.hpp"
#include "geom/types.hpp"

namespace engine {
class Session;
}

namespace engine::pedit {

using Json = nlohmann::ordered_json;

inline constexpr std::size_t kMaxVertices = 20'000;

CmdResult<Json> pedit_op(Session& session, const Json& args);
CmdResult<Json> apply_option(Session& session, doc::Handle handle, std::string_view option, const Json& args);
// Objects joined onto the base polyline end to end within the fuzz; how many were joined.
CmdResult<std::size_t> join(Session& session, doc::Handle base, const std::vector<doc::Handle>& others, double fuzz);

// Two arcs per span through the vertices, meeting at a joint; one optional unit direction per vertex.
std::vector<geom::PolyVertex> fit_curve(const std::vector<geom::PolyVertex>& vertices, bool closed,
                                        const std::vector<std::optional<geom::Vec2>>& tangents);
// A cubic B-spline (periodic when closed) over the vertices, `segments` points per span.
std::vector<geom::PolyVertex> spline_curve(const std::vector<geom::PolyVertex>& vertices, bool closed,
                                           std::int64_t segments);
geom::Vec2 fit_tangent(std::size_t i, const std::vector<geom::PolyVertex>& vertices, bool closed,
                       const std::vector<std::optional<geom::Vec2>>& tangents);
geom::Vec2 default_tangent(std::size_t i, const std::vector<geom::PolyVertex>& vertices, bool closed);
// The same polyline run the other way.
doc::LwPolyline reversed(doc::LwPolyline pl);
// A line or arc as a polyline; a polyline as itself; none for other kinds.
std::optional<doc::LwPolyline> polyline_from_entity(const doc::EntityKind& kind);
// One vertex per piece at its start; an open path gets its end point as the last vertex.
std::vector<geom::PolyVertex> segments_to_polyline(const EntityPath& path);
// The pieces of a break between vertices lo and hi; an error message text when it cannot be done.
std::expected<std::vector<doc::LwPolyline>, std::string> break_pieces(const doc::LwPolyline& pl, std::size_t lo,
                                                                      std::size_t hi);
// Interactive PEDIT on one object or, in Multiple mode, on a list of them.
std::unique_ptr<Command> make_command();

// Handles out of a JSON array: hexadecimal texts and non-negative integers; other elements skipped.
std::vector<doc::Handle> json_handles(const Json& array);

}  // namespace engine::pedit
