// The rules that keep a drawing's undo history consistent: groups, marks and the Control mode.
#include "engine/document.hpp"

namespace engine {

namespace {

void drop_marks_above(std::vector<std::size_t>& marks, std::size_t depth) {
  std::erase_if(marks, [&](std::size_t m) { return m > depth; });
}

}  // namespace

bool OpenDocument::end_undo_group() {
  if (!undo_group) return false;
  const std::size_t start = *undo_group;
  undo_group.reset();
  if (undo.size() > start) {
    // The group becomes its first step: the drawing and selection from before its first change.
    undo.erase(undo.begin() + static_cast<std::ptrdiff_t>(start) + 1, undo.end());
    undo[start].label = "Group";
  }
  drop_marks_above(undo_marks, start);
  return true;
}

void OpenDocument::set_undo_control(UndoControl control) {
  undo_control = control;
  if (control == UndoControl::All) return;
  undo_group.reset();
  undo_marks.clear();
  redo.clear();
  if (control == UndoControl::None) {
    undo.clear();
  } else if (undo.size() > 1) {
    undo.erase(undo.begin(), undo.end() - 1);
  }
}

std::size_t OpenDocument::add_undo_mark() {
  drop_marks_above(undo_marks, undo.size());
  undo_marks.push_back(undo.size());
  if (undo_marks.size() > kMarkLimit) undo_marks.erase(undo_marks.begin());
  return undo_marks.size();
}

std::size_t OpenDocument::usable_undo_marks() const {
  return static_cast<std::size_t>(
      std::count_if(undo_marks.begin(), undo_marks.end(), [&](std::size_t m) { return m <= undo.size(); }));
}

}  // namespace engine
