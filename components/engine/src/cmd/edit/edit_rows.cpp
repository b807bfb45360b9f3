// What the edit family serves of the catalogue: undo and redo, the clipboard and the selection rows.
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/edit/undo.hpp"

namespace engine::cmd {

namespace {

template <auto Make>
CommandMaker maker() {
  return [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return Make(); };
}

}  // namespace

std::vector<RowBinding> edit_bindings() {
  std::vector<RowBinding> out;
  out.push_back(op_row("u", edit::u_op, "{}"));
  out.push_back(op_row("undo", edit::undo_op,
                       "{count?: n} | {mode: mark|begin|end} | {mode: back, confirm?: bool (no mark: undo everything; "
                       "default true)} | {mode: auto, on: bool} | {mode: control, control: all|none|one|combine|layer, "
                       "on?: bool (combine/layer)}",
                       maker<edit::make_undo_command>()));
  out.push_back(op_row("redo", edit::redo_op, "{count?: n}"));
  out.push_back(op_row("mredo", edit::mredo_op, "{count?: n} | {all: true}", maker<edit::make_mredo_command>()));
  return out;
}

}  // namespace engine::cmd
