#pragma once
// JOIN: lines, arcs and open polylines that meet end to end become one polyline; a single arc or
// elliptical arc can be closed.
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/session.hpp"

namespace engine::join {

inline constexpr const char* kSchema =
    "{handles?, close?: bool (a single arc becomes its circle, an elliptical arc its full ellipse)}";

// Joins the others into the first object (which keeps its handle and properties) and erases them.
CmdResult<doc::Handle> join_objects(Session& session, const std::vector<doc::Handle>& handles);
// A single arc becomes its circle, an elliptical arc its full ellipse.
CmdResult<doc::Handle> close_arc(Session& session, const std::vector<doc::Handle>& handles);
CmdResult<nlohmann::ordered_json> join_op(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::join
