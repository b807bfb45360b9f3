#pragma once
// The current properties new objects get: the current colour (CECOLOR).
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "doc/color.hpp"
#include "doc/header_vars.hpp"
#include "engine/command_error.hpp"

namespace engine {
class Session;
}

namespace engine::props {

// The current colour: CECOLOR_RGB when it holds a true colour, else CECOLOR as 0 ByBlock, 1..255
// an index colour; ByLayer otherwise.
doc::Color current_color(const doc::HeaderVars& header);
// The CECOLOR text: "BYLAYER", "BYBLOCK", "1".."255" or "RGB:r,g,b"; it reads back unchanged.
std::string current_color_text(const doc::HeaderVars& header);
// The index colour (1..255) nearest to the true colour; the lower index on a tie.
std::uint8_t nearest_index_color(doc::Rgb c);
// CECOLOR (a true colour as its nearest index) and CECOLOR_RGB, present only for a true colour.
void store_current_color(doc::HeaderVars& header, doc::Color c);
// Sets the current colour of the open drawing from a colour text ("RGB:r,g,b" must give a true
// colour) or an integer; false when it does not read as a colour or no drawing is open.
bool set_current_color(Session& session, const nlohmann::ordered_json& value);
// The `color` operation: {color: 0..256 or a colour text} -> null.
CmdResult<nlohmann::ordered_json> color_op(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::props
