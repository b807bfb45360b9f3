#include "engine/cmd/block_editor.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/session.hpp"

namespace engine {

namespace {
constexpr std::array<std::string_view, 11> kLayoutCommands = {
    "mview", "mview.polygonal", "layout", "layout.new", "layout.set", "layout.copy",
    "layout.delete", "layout.rename", "mspace", "pspace", "chspace",
};
}  // namespace

std::optional<std::string> block_editor_check(const Session& session, std::string_view id) {
  const OpenDocument* d = session.current();
  if (!d || !d->block_editor) return std::nullopt;
  if (std::find(kLayoutCommands.begin(), kLayoutCommands.end(), id) == kLayoutCommands.end()) return std::nullopt;
  return fmt::format("Not available in the Block Editor (editing \"{}\"); close it first (BCLOSE).",
                     d->block_editor->block_name);
}

namespace refedit {

namespace {

// Walks the pairs (older store or none, newer store) of model space and the layouts.
template <class F>
void for_each_space_pair(const doc::Drawing& before, const doc::Drawing& after, F&& f) {
  f(&before.model, after.model);
  for (const auto& l : after.layouts) {
    const doc::EntityStore* old = nullptr;
    for (const auto& b : before.layouts)
      if (b.name == l.name) old = &b.entities;
    f(old, l.entities);
  }
}

}  // namespace

std::optional<std::string> guard_working_set(Session& session, const DrawingPtr& before, std::string_view id,
                                             bool row_mutates) {
  if (!row_mutates || id == "refset" || id == "refedit" || id == "refclose") return std::nullopt;
  OpenDocument* d = session.current();
  if (!d || !before || d->drawing == before || !d->drawing->refedit) return std::nullopt;
  const doc::Drawing& after = *d->drawing;
  std::unordered_set<doc::Handle> working;
  for (const auto& w : after.refedit->working) working.insert(w.object);
  std::vector<doc::Handle> created;
  bool outside = false;
  for_each_space_pair(*before, after, [&](const doc::EntityStore* old, const doc::EntityStore& now) {
    for (const auto& e : now) {
      doc::EntityPtr prev = old ? old->get(e->handle) : nullptr;
      if (!prev) {
        created.push_back(e->handle);
      } else if (prev != e && !working.contains(e->handle)) {
        outside = true;
      }
    }
    if (old)
      for (const auto& e : *old)
        if (!now.contains(e->handle) && !working.contains(e->handle)) outside = true;
  });
  if (outside) {
    d->drawing = before;
    return "Only the working set can be edited during REFEDIT (REFSET adds objects, REFCLOSE ends the edit).";
  }
  if (!created.empty()) {
    auto drawing = session.active_document_mut();
    if (drawing && (*drawing)->refedit)
      for (auto h : created) (*drawing)->refedit->working.push_back({std::nullopt, h});
  }
  return std::nullopt;
}

}  // namespace refedit
}  // namespace engine
