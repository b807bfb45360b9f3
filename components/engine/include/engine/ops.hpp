#pragma once
// Reading the arguments of JSON operations and writing their results.
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.hpp"
#include "geom/types.hpp"

namespace engine::ops {

// A point given as "x,y" text, [x, y] or {x, y}; finite values only.
std::optional<geom::Vec2> json_point(const nlohmann::ordered_json& v);
// The points of an array member; none when the member is missing, not an array, or holds a non-point.
std::optional<std::vector<geom::Vec2>> arg_points(const nlohmann::ordered_json& args, std::string_view key);
// Drops every point within 1e-12 of the last point kept.
std::vector<geom::Vec2> dedup_points(const std::vector<geom::Vec2>& points);
// {"handle": "FF"}
nlohmann::ordered_json handle_result(doc::Handle h);

}  // namespace engine::ops
