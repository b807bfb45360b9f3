#pragma once
// The current properties new objects get: the current colour (CECOLOR).
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "doc/color.hpp"
#include "doc/header_vars.hpp"

namespace engine {
class Session;
}

namespace engine::props {

// CECOLOR read as a colour: 0 ByBlock, 1..255 index, 256 ByLayer, or a colour text; ByLayer otherwise.
doc::Color current_color(const doc::HeaderVars& header);
// "ByLayer", "ByBlock", "Red" ... "Color 12" or "r,g,b".
std::string current_color_text(const doc::HeaderVars& header);
// Sets CECOLOR of the open drawing from a colour text ("rgb:r,g,b", a name, a number text) or an
// integer 0..256; false when it does not read as a colour or no drawing is open.
bool set_current_color(Session& session, const nlohmann::ordered_json& value);

}  // namespace engine::props
