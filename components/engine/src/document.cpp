#include "engine/document.hpp"

#include <atomic>
#include <string_view>

#include <nlohmann/json.hpp>

#include "doc/cow.hpp"
#include "doc/text_util.hpp"
#include "geom/angle.hpp"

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

namespace {

const doc::PaperLayout* layout_named(const doc::Drawing& d, std::string_view name) {
  for (const auto& l : d.layouts)
    if (l.name == name) return &l;
  return nullptr;
}

// The layout of `to` that is `name` of `from` under another name: same tab order, a name `from`
// does not have. None when `to` still has `name` or nothing matches.
std::optional<std::string> renamed_layout(const doc::Drawing& from, const doc::Drawing& to, std::string_view name) {
  if (layout_named(to, name)) return std::nullopt;
  const doc::PaperLayout* old = layout_named(from, name);
  if (!old) return std::nullopt;
  for (const auto& l : to.layouts)
    if (l.tab_order == old->tab_order && !layout_named(from, l.name)) return l.name;
  return std::nullopt;
}

}  // namespace

void OpenDocument::sync_model_twist(const View& view) {
  const double twist = geom::normalize_angle(view.twist);
  double old = 0.0;
  for (const auto& c : drawing->viewport_configs) {
    if (!doc::iequals(c.name, "*Active")) continue;
    // A tiled model view keeps its own twists.
    if (c.tiles.size() > 1) return;
    if (!c.tiles.empty()) old = c.tiles.front().twist;
    break;
  }
  if (twist == old) return;
  doc::Drawing& d = doc::make_mut(drawing);
  std::erase_if(d.viewport_configs, [](const doc::ViewportConfig& c) { return doc::iequals(c.name, "*Active"); });
  if (twist == 0.0) return;
  doc::ViewportTile tile;
  tile.min = {0.0, 0.0};
  tile.max = {1.0, 1.0};
  tile.center = view.center;
  tile.height = view.height;
  tile.aspect = 1.0;
  tile.twist = twist;
  d.viewport_configs.insert(d.viewport_configs.begin(), doc::ViewportConfig{"*Active", {tile}});
}

UndoStep OpenDocument::apply_step(UndoStep step) {
  UndoStep inverse{step.label, selection, drawing};
  drawing = std::move(step.drawing);
  selection.clear();
  const doc::Drawing& before = *inverse.drawing;
  // The stored views of a renamed layout follow it under its new name.
  for (auto& v : views)
    if (v.layout)
      if (auto renamed = renamed_layout(before, *drawing, *v.layout)) v.layout = std::move(*renamed);
  if (layout && !layout_named(*drawing, *layout)) {
    if (auto renamed = renamed_layout(before, *drawing, *layout)) {
      layout = std::move(*renamed);
    } else {
      layout.reset();
      viewport_mode = false;
      active_viewport.reset();
    }
  }
  for (const auto& v : views)
    if (!v.layout) {
      sync_model_twist(v.view);
      break;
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
