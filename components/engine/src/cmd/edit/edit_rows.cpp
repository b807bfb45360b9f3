// What the edit family serves of the catalogue: undo and redo, the clipboard and the selection rows.
#include "engine/cmd/bindings.hpp"
#include "engine/clipboard.hpp"
#include "engine/cmd/edit/edit_ops.hpp"
#include "engine/cmd/machines.hpp"

namespace engine::cmd {

namespace {

template <auto Make>
CommandMaker maker() {
  return [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return Make(); };
}

CommandMaker select_then(const char* op, const char* name) {
  return [op, name](const Session&) -> CmdResult<std::unique_ptr<Command>> {
    return std::make_unique<SelectThenOp>(op, name, std::nullopt, false);
  };
}

CommandMaker copybase(bool cut) {
  return [cut](const Session&) -> CmdResult<std::unique_ptr<Command>> { return edit::make_copybase_command(cut); };
}

CommandMaker paste(edit::PasteMode mode) {
  return [mode](const Session&) -> CmdResult<std::unique_ptr<Command>> { return edit::make_paste_command(mode); };
}

RowBinding checked(RowBinding b, AvailabilityCheck check) {
  b.available = std::move(check);
  return b;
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
  out.push_back(op_row("cutclip", edit::cutclip_op, "{handles?}", select_then("cutclip", "CUTCLIP")));
  out.push_back(op_row("cutbase", edit::cutbase_op, "{handles?, base: [x,y]}", copybase(true)));
  out.push_back(op_row("copyclip", edit::copyclip_op, "{handles?}", select_then("copyclip", "COPYCLIP")));
  out.push_back(op_row("copybase", edit::copybase_op, "{handles?, base: [x,y]}", copybase(false)));
  out.push_back(checked(op_row("pasteclip", edit::pasteclip_op,
                               "{at?: [x,y]} (where the base point lands; default: the original coordinates)",
                               paste(edit::PasteMode::Plain)),
                        clipboard::can_paste));
  out.push_back(checked(op_row("pasteblock", edit::pasteblock_op,
                               "{at?: [x,y]} (insertion point; default: the original coordinates)",
                               paste(edit::PasteMode::Block)),
                        clipboard::can_paste));
  out.push_back(checked(op_row("pasteorig", edit::pasteorig_op, "{} (only into a drawing other than the one copied from)",
                               paste(edit::PasteMode::Original)),
                        clipboard::can_paste_original));
  out.push_back(op_row("erase.selection", edit::erase_selection_op, "{}"));
  out.push_back(op_row("selectall", edit::selectall_op, ""));
  out.push_back(op_row("ai_deselect", edit::deselect_op, "{}"));
  out.push_back(op_row("select", edit::select_op,
                       "{handles: [hex]} | {window: [[x,y],[x,y]], crossing?: bool} | {at: [x,y]} | {clear: true} | "
                       "{add?: bool}"));
  return out;
}

}  // namespace engine::cmd
