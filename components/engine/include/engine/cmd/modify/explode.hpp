#pragma once
// EXPLODE: compound objects replaced by the simpler objects they are drawn with.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.hpp"
#include "engine/command_error.hpp"

namespace engine {
class Session;
}

namespace engine::explode {

// The pieces of one object (handles left empty); none when it cannot be exploded. The drawing is
// only read.
std::optional<std::vector<doc::Entity>> explode_entity(const doc::Drawing& drawing, const doc::Entity& entity);
// Text of an mText's contents: paragraph and line breaks become line feeds, "~" a blank, formatting
// codes and grouping braces are dropped.
std::string mtext_plain_text(std::string_view contents);
// Explodes each editable object of the list into the current space; the new handles.
CmdResult<std::vector<doc::Handle>> explode_handles(Session& session, const std::vector<doc::Handle>& handles);
// One object by handle, without the lock check and keeping the pieces' extended data.
CmdResult<std::vector<doc::Handle>> explode_by_handle(Session& session, doc::Handle handle);
CmdResult<nlohmann::ordered_json> explode_op(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::explode
