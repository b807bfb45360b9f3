// Undo and redo by whole-drawing snapshots, and the separate queues of a running LISP routine.
#include "engine/session.hpp"

namespace engine {

namespace {

using StepResultLabel = CmdResult<std::optional<std::string>>;

template <class Stack>
std::optional<UndoStep> pop_back(Stack& stack) {
  if (stack.empty()) return std::nullopt;
  UndoStep step = std::move(stack.back());
  stack.pop_back();
  return step;
}

}  // namespace

std::optional<std::string> Session::lisp_undo_redo(bool undo) {
  OpenDocument* d = current();
  if (!lisp_running || !d || !lisp_document || d->id != *lisp_document) return std::nullopt;
  auto& from = undo ? lisp_undo : lisp_redo;
  auto& to = undo ? lisp_redo : lisp_undo;
  std::optional<UndoStep> step = pop_back(from);
  if (!step) return std::nullopt;
  std::string label = step->label;
  to.push_back(d->apply_step(std::move(*step)));
  return label;
}

namespace {

StepResultLabel move_one(Session& s, bool undo) {
  if (auto label = s.lisp_undo_redo(undo)) return label;
  OpenDocument* d = s.current();
  if (!d) return std::unexpected(CommandError::no_document());
  std::optional<UndoStep> step = pop_back(undo ? d->undo : d->redo);
  if (!step) return std::optional<std::string>{};
  std::string label = step->label;
  UndoStep inverse = d->apply_step(std::move(*step));
  (undo ? d->redo : d->undo).push_back(std::move(inverse));
  s.rebase_lisp_run();
  return label;
}

}  // namespace

StepResultLabel Session::undo_one() { return move_one(*this, true); }
StepResultLabel Session::redo_one() { return move_one(*this, false); }

void Session::record_lisp_step(UndoStep step) {
  OpenDocument* d = current();
  if (!lisp_running || !d || !lisp_document || d->id != *lisp_document) return;
  d->redo.clear();
  lisp_redo.clear();
  switch (d->undo_control) {
    case UndoControl::All:
      lisp_undo.push_back(std::move(step));
      if (lisp_undo.size() > OpenDocument::kUndoLimit) lisp_undo.pop_front();
      break;
    case UndoControl::None:
      lisp_undo.clear();
      break;
    case UndoControl::One:
      lisp_undo.clear();
      lisp_undo.push_back(std::move(step));
      break;
  }
}

void Session::rebase_lisp_run() {
  const OpenDocument* d = current();
  if (!lisp_running || !d || !lisp_document || d->id != *lisp_document) return;
  lisp_baseline = LispBaseline{d->drawing, d->selection};
  lisp_redo.clear();
}

}  // namespace engine
