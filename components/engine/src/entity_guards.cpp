// Looking entities up for editing, the edit guards, grip points and picking through the session.
#include <algorithm>
#include <cmath>

#include "doc/grip_points.hpp"
#include "doc/text_util.hpp"
#include "engine/entity_guards.hpp"
#include "engine/session.hpp"
#include "geom/angle.hpp"

namespace engine {

namespace {

doc::EntityPtr find_in_spaces(const doc::Drawing& d, doc::Handle h) {
  if (auto e = d.model.get(h)) return e;
  for (const auto& l : d.layouts)
    if (auto e = l.entities.get(h)) return e;
  return nullptr;
}

}  // namespace

doc::EntityPtr find_entity(const doc::Drawing& drawing, doc::Handle handle) { return find_in_spaces(drawing, handle); }

std::expected<void, doc::DocError> replace_entity_kind(doc::Drawing& drawing, doc::Handle handle,
                                                       doc::EntityKind kind) {
  return drawing.modify_entity(handle, [&](doc::Entity& e) { e.kind = std::move(kind); });
}

std::optional<doc::Handle> add_copy_in_space(doc::Drawing& drawing, const doc::Entity& source, doc::EntityKind kind) {
  const auto where = drawing.space_of(source.handle);
  if (!where) return std::nullopt;
  doc::EntityStore* store = drawing.space_mut(where->layout ? std::optional<std::string_view>(*where->layout) : std::nullopt);
  if (store == nullptr) return std::nullopt;
  const doc::Handle h = drawing.next_handle();
  drawing.handle_seed = h.value == UINT64_MAX ? doc::Drawing::kWrapRegion : h.value + 1;
  store->insert(doc::Entity{h, source.common, std::move(kind)});
  return h;
}

CmdResult<doc::Entity> Session::entity_snapshot(doc::Handle handle) const {
  const OpenDocument* d = current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  const doc::EntityPtr e = find_in_spaces(*d->drawing, handle);
  if (!e) return std::unexpected(CommandError::message("no such object"));
  return *e;
}

bool Session::entity_locked(doc::Handle handle) const {
  const OpenDocument* d = current();
  if (d == nullptr) return false;
  const doc::Drawing& drawing = *d->drawing;
  if (const doc::EntityPtr e = find_in_spaces(drawing, handle)) {
    const doc::Layer* layer = drawing.layer(e->common.layer);
    if (layer != nullptr && layer->locked) return true;
  }
  if (!drawing.refedit) return false;
  const auto& working = drawing.refedit->working;
  return std::none_of(working.begin(), working.end(), [&](const auto& w) { return w.object == handle; });
}

CmdResult<std::vector<geom::Vec2>> Session::grip_points(doc::Handle handle) const {
  const OpenDocument* d = current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  const doc::EntityPtr e = find_in_spaces(*d->drawing, handle);
  if (!e) return std::unexpected(CommandError::message("no such object"));
  return doc::grip_points(e->kind);
}

bool OpenDocument::entity_visible(const doc::Entity& entity) const {
  if (!drawing->entity_shown(entity)) return false;
  if (!viewport_mode || !active_viewport) return true;
  const doc::EntityStore* store = drawing->space(layout ? std::optional<std::string_view>(*layout) : std::nullopt);
  if (store == nullptr) return true;
  const doc::EntityPtr vpe = store->get(*active_viewport);
  const auto* vp = vpe ? doc::kind_as<doc::Viewport>(*vpe) : nullptr;
  if (vp == nullptr || !(vp->height > 1e-12) || !(vp->view_height > 1e-12)) return true;
  if (!drawing->model.contains(entity.handle)) return true;
  return std::none_of(vp->frozen_layers.begin(), vp->frozen_layers.end(),
                      [&](const std::string& l) { return doc::iequals(l, entity.common.layer); });
}

CmdResult<PickResult> Session::hit_test(SpaceName space, double x, double y, double aperture) const {
  const OpenDocument* d = current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  const doc::Drawing& drawing = *d->drawing;
  if (hover && hover->point.x == x && hover->point.y == y) {
    const auto where = drawing.space_of(hover->handle);
    if (!where) return PickResult{};
    const bool same = where->layout ? (space && *space == *where->layout) : !space;
    return same ? PickResult{true, hover->handle} : PickResult{};
  }
  std::vector<std::string> skip;
  if (!space && d->viewport_mode && d->active_viewport) {
    const doc::EntityStore* store = drawing.space(d->layout ? std::optional<std::string_view>(*d->layout) : std::nullopt);
    const doc::EntityPtr vpe = store ? store->get(*d->active_viewport) : nullptr;
    const auto* vp = vpe ? doc::kind_as<doc::Viewport>(*vpe) : nullptr;
    if (vp != nullptr && vp->width > 1e-12 && vp->height > 1e-12) skip = vp->frozen_layers;
  }
  return pick_entity_at(drawing, space, skip, x, y, aperture);
}

PickResult Session::pick_under_cursor(double x, double y) const {
  const OpenDocument* d = current();
  std::optional<std::string> space;
  double h = 10.0;
  if (d != nullptr) {
    if (!d->floating_viewport() && d->layout) space = *d->layout;
    h = d->current_view().height;
  }
  const double aperture = std::fmax(settings.pickbox, 1.0) * h / std::fmax(viewport_height_px, 1.0) * 1.5;
  const auto r = hit_test(space ? SpaceName(*space) : std::nullopt, x, y, aperture);
  return r ? *r : PickResult{};
}

}  // namespace engine
