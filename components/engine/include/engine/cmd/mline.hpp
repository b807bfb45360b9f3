#pragma once
// Multilines: the MLINE command, its operation and the settings kept in CMLJUST, CMLSCALE and CMLSTYLE.
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity.hpp"
#include "engine/command.hpp"

namespace engine::cmd {

// The justification and scale a new multiline starts with (Top and 1 without a drawing).
std::pair<doc::MLineJustification, double> mline_defaults(const Session& session);
// "top"/"t", "zero"/"z", "bottom"/"b" in any case, blanks around ignored.
std::optional<doc::MLineJustification> parse_mline_justification(std::string_view text);
// A copy of the drawing's style of that name (blanks trimmed, case ignored).
CmdResult<doc::MLineStyle> find_mline_style(const Session& session, std::string_view name);

// {points, scale?, justification?: top|zero|bottom, style?, closed?}
CmdResult<nlohmann::ordered_json> mline_op(Session& session, const nlohmann::ordered_json& args);
std::unique_ptr<Command> make_mline_command(const Session& session);
// Lists the multiline styles; {name, ...} creates or changes one, {name, rename} renames, {delete} deletes.
CmdResult<nlohmann::ordered_json> mlstyle_op(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::cmd
