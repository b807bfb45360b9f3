#pragma once
// The render method of the headless back end.
#include <expected>
#include <optional>
#include <string>

#include "engine/session.hpp"
#include "geom/types.hpp"
#include "mcp/backend.hpp"

namespace mcp_server {

// The area asked for: two finite points spanning some width and some height, in either order; else none.
std::optional<geom::Extents> read_window_param(const Json& params);
// The current drawing as a PNG: {pngBase64, width, height, bytes, truncated, path?, createdFolder?}.
std::expected<Json, std::string> render_method(const engine::Session& session, const Json& params);

}  // namespace mcp_server
