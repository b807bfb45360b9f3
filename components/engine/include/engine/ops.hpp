#pragma once
// Reading the arguments of JSON operations and writing their results.
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.hpp"
#include "engine/command_error.hpp"
#include "geom/types.hpp"

namespace engine {
class Session;
}

namespace engine::ops {

// A point given as "x,y" text, [x, y] or {x, y}; finite values only.
std::optional<geom::Vec2> json_point(const nlohmann::ordered_json& v);
// The points of an array member; none when the member is missing, not an array, or holds a non-point.
std::optional<std::vector<geom::Vec2>> arg_points(const nlohmann::ordered_json& args, std::string_view key);
// Drops every point within 1e-12 of the last point kept.
std::vector<geom::Vec2> dedup_points(const std::vector<geom::Vec2>& points);
// A handle given as hexadecimal text or a non-negative integer.
std::optional<doc::Handle> handle_value(const nlohmann::ordered_json& v);
// The handles named by `handles` (hexadecimal texts or non-negative integers), else by `handle`, else
// the current selection.
CmdResult<std::vector<doc::Handle>> target_handles(const Session& session, std::string_view op,
                                                   const nlohmann::ordered_json& args);
// {"handle": "FF"}
nlohmann::ordered_json handle_result(doc::Handle h);

}  // namespace engine::ops
