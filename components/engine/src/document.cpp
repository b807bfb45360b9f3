#include "engine/document.hpp"

#include <atomic>

#include <nlohmann/json.hpp>

#include "doc/cow.hpp"

namespace engine {

namespace {
std::uint64_t next_document_id() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}
}  // namespace

OpenDocument OpenDocument::make(doc::Drawing drawing, std::string title, std::optional<std::string> path) {
  OpenDocument d;
  d.drawing = std::make_shared<doc::Drawing>(std::move(drawing));
  d.saved_drawing = d.drawing;
  d.title = std::move(title);
  d.path = std::move(path);
  d.id = next_document_id();
  return d;
}

bool OpenDocument::dirty() const {
  if (block_editor) return block_editor->outer != saved_drawing || block_editor->start != drawing;
  return drawing != saved_drawing;
}

std::optional<FloatingViewport> OpenDocument::floating_viewport() const {
  if (!layout || !viewport_mode || !active_viewport) return std::nullopt;
  const doc::EntityStore* store = drawing->space(*layout);
  if (!store) return std::nullopt;
  const doc::EntityPtr e = store->get(*active_viewport);
  const auto* vp = e ? doc::kind_as<doc::Viewport>(*e) : nullptr;
  if (!vp) return std::nullopt;
  return FloatingViewport{*active_viewport, vp->width, vp->height};
}

View OpenDocument::current_view() const {
  if (auto fv = floating_viewport()) {
    const auto* vp = doc::kind_as<doc::Viewport>(*drawing->space(*layout)->get(fv->handle));
    return View{vp->view_center, vp->view_height, vp->twist};
  }
  for (const auto& v : views)
    if (v.layout == layout) return v.view;
  return View{};
}

void OpenDocument::set_view(const View& view) {
  if (auto fv = floating_viewport()) {
    doc::Drawing& d = doc::make_mut(drawing);
    (void)d.modify_entity(fv->handle, [&](doc::Entity& e) {
      if (auto* vp = std::get_if<doc::Viewport>(&e.kind)) {
        vp->view_center = view.center;
        vp->view_height = view.height;
        vp->twist = view.twist;
      }
    });
  }
  for (auto& v : views)
    if (v.layout == layout) {
      v.view = view;
      return;
    }
  views.push_back({layout, view});
}

void OpenDocument::push_undo(UndoStep step) {
  redo.clear();
  switch (undo_control) {
    case UndoControl::None:
      undo.clear();
      return;
    case UndoControl::One:
      undo.clear();
      undo.push_back(std::move(step));
      return;
    case UndoControl::All:
      break;
  }
  const std::size_t depth = undo.size();
  std::erase_if(undo_marks, [&](std::size_t m) { return m > depth; });
  if (undo_group && *undo_group > depth) undo_group = depth;
  undo.push_back(std::move(step));
  if (undo.size() > kUndoLimit) {
    const std::size_t removed = undo.size() - kUndoLimit;
    undo.erase(undo.begin(), undo.begin() + static_cast<std::ptrdiff_t>(removed));
    for (auto& m : undo_marks) m = m > removed ? m - removed : 0;
    if (undo_group) undo_group = *undo_group > removed ? *undo_group - removed : 0;
  }
}

UndoStep OpenDocument::apply_step(UndoStep step) {
  UndoStep inverse{step.label, selection, drawing};
  drawing = std::move(step.drawing);
  selection.clear();
  if (layout) {
    bool found = false;
    for (const auto& l : drawing->layouts)
      if (l.name == *layout) found = true;
    if (!found) {
      layout.reset();
      viewport_mode = false;
      active_viewport.reset();
    }
  }
  ++revision;
  return inverse;
}

std::vector<doc::Handle> OpenDocument::filter_to_active_viewport() const { return filter_to_active_viewport(selection); }

std::vector<doc::Handle> OpenDocument::filter_to_active_viewport(const std::vector<doc::Handle>& handles) const {
  if (!viewport_mode || !active_viewport) return handles;
  // Inside a floating viewport only model-space objects can be selected.
  std::vector<doc::Handle> out;
  for (auto h : handles)
    if (drawing->model.contains(h)) out.push_back(h);
  return out;
}

std::uint64_t OpenDocument::entity_count() const {
  std::uint64_t n = drawing->model.count();
  for (const auto& l : drawing->layouts) n += l.entities.count();
  return n;
}

nlohmann::ordered_json OpenDocument::summary_json(std::size_t index, bool active) const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["index"] = index;
  j["title"] = title;
  j["path"] = path ? nlohmann::ordered_json(*path) : nlohmann::ordered_json(nullptr);
  j["dirty"] = dirty();
  j["entities"] = entity_count();
  j["active"] = active;
  j["revision"] = revision;
  j["blockEditor"] = block_editor ? nlohmann::ordered_json(block_editor->block_name) : nlohmann::ordered_json(nullptr);
  return j;
}

}  // namespace engine
