#pragma once
// The clipboard and selection operations of the edit family and their interactive commands.
#include <memory>

#include "engine/cmd/edit/undo.hpp"

namespace engine {
struct OpenDocument;
}

namespace engine::edit {

// Where new objects go: the shown layout's paper space, unless work happens inside a floating
// viewport (model space then); none is model space.
std::optional<std::string> current_space(const OpenDocument& document);

CmdResult<Json> copyclip_op(Session& session, const Json& args);
CmdResult<Json> copybase_op(Session& session, const Json& args);
CmdResult<Json> cutclip_op(Session& session, const Json& args);
CmdResult<Json> cutbase_op(Session& session, const Json& args);
CmdResult<Json> pasteclip_op(Session& session, const Json& args);
CmdResult<Json> pasteblock_op(Session& session, const Json& args);
CmdResult<Json> pasteorig_op(Session& session, const Json& args);

enum class PasteMode : std::uint8_t { Plain, Block, Original };
// COPYBASE, or CUTBASE with `cut`.
std::unique_ptr<Command> make_copybase_command(bool cut);
std::unique_ptr<Command> make_paste_command(PasteMode mode);

CmdResult<Json> select_op(Session& session, const Json& args);
CmdResult<Json> selectall_op(Session& session, const Json& args);
CmdResult<Json> deselect_op(Session& session, const Json& args);
CmdResult<Json> erase_selection_op(Session& session, const Json& args);

}  // namespace engine::edit
