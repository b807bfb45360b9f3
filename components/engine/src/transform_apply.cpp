#include "engine/transform_apply.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "doc/transform.hpp"
#include "engine/entity_guards.hpp"
#include "engine/session.hpp"

namespace engine::transform {

namespace {

bool on_locked_layer(const doc::Drawing& d, const doc::Entity& e) {
  const doc::Layer* l = d.layer(e.common.layer);
  return l != nullptr && l->locked;
}

bool is_ole(const doc::Entity& e) {
  const auto* u = std::get_if<doc::Unknown>(&e.kind);
  return u != nullptr && doc::is_ole2frame(u->dxf_type);
}

using Edit = std::function<void(doc::Common&, doc::EntityKind&)>;

// The shared walk of apply and apply_scale: `edit` changes one object's properties and geometry.
CmdResult<std::vector<doc::Handle>> apply_edit(Session& session, const std::vector<doc::Handle>& handles,
                                               const geom::Affine2& m, bool copy, const Edit& edit) {
  if (!uniform_positive_scale(m)) {
    auto ole = ole_among_targets(session, handles, copy);
    if (!ole) return std::unexpected(ole.error());
    if (*ole) return std::unexpected(ole_refusal());
  }
  auto drawing = session.active_document_mut();
  if (!drawing) return std::unexpected(drawing.error());
  doc::Drawing& d = **drawing;
  std::vector<doc::Handle> out;
  std::vector<std::pair<doc::Handle, doc::Handle>> pairs;
  for (const doc::Handle h : handles) {
    if (!d.space_of(h)) continue;
    const doc::EntityPtr e = find_entity(d, h);
    if (!e) continue;
    if (!copy) {
      if (on_locked_layer(d, *e)) continue;
      auto done = d.modify_entity(h, [&](doc::Entity& x) { edit(x.common, x.kind); });
      if (!done) return std::unexpected(CommandError::from_lookup(done.error()));
      out.push_back(h);
      continue;
    }
    doc::Entity c = *e;
    edit(c.common, c.kind);
    doc::EntityKind k = std::move(c.kind);
    if (auto made = add_copy_in_space(d, c, std::move(k))) {
      out.push_back(*made);
      pairs.emplace_back(h, *made);
    }
  }
  duplicate_groups(d, pairs);
  return out;
}

bool inside(const StretchRegion& r, geom::Vec2 p) { return r.contains(p); }

}  // namespace

bool uniform_positive_scale(const geom::Affine2& m) {
  const double t = 1e-12 * std::fabs(m.a);
  return m.a > 0 && std::fabs(m.b) < t && std::fabs(m.c) < t && std::fabs(m.a - m.d) <= t;
}

CommandError ole_refusal() {
  return CommandError::message(
      "An OLE object can only be moved, copied or scaled uniformly; other transforms (rotation, mirroring, "
      "non-uniform scale, alignment) are not supported.");
}

CmdResult<bool> ole_among_targets(const Session& session, const std::vector<doc::Handle>& handles, bool all) {
  const OpenDocument* d = session.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  for (const doc::Handle h : handles) {
    const doc::EntityPtr e = find_entity(*d->drawing, h);
    if (!e || (!all && on_locked_layer(*d->drawing, *e))) continue;
    if (is_ole(*e)) return true;
  }
  return false;
}

CmdResult<std::vector<doc::Handle>> apply(Session& session, const std::vector<doc::Handle>& handles,
                                          const geom::Affine2& m, bool copy) {
  return apply_edit(session, handles, m, copy, [&](doc::Common&, doc::EntityKind& k) { doc::transform(k, m); });
}

CmdResult<std::vector<doc::Handle>> apply_scale(Session& session, const std::vector<doc::Handle>& handles,
                                                geom::Vec3 base, double factor, bool copy) {
  const geom::Affine2 m{factor, 0, 0, factor, base.x * (1 - factor), base.y * (1 - factor)};
  return apply_edit(session, handles, m, copy, [&](doc::Common& c, doc::EntityKind& k) {
    doc::transform(k, m);
    doc::scale_z(k, base.z, factor);
    c.thickness *= factor;
  });
}

geom::Vec3 base_with_elevation(const Session& session, geom::Vec2 p) {
  double z = 0.0;
  if (const OpenDocument* d = session.current())
    if (const doc::HeaderValue* v = d->drawing->header.get("ELEVATION"))
      if (!v->if_point()) z = v->as_real().value_or(0.0);
  return {p.x, p.y, std::isfinite(z) ? z : 0.0};
}

void duplicate_groups(doc::Drawing& d, const std::vector<std::pair<doc::Handle, doc::Handle>>& pairs) {
  if (pairs.empty()) return;
  std::unordered_map<doc::Handle, doc::Handle> copy_of(pairs.begin(), pairs.end());
  const std::size_t existing = d.groups.size();
  std::uint64_t n = 1;
  for (std::size_t i = 0; i < existing; ++i) {
    const doc::ObjectGroup& g = d.groups[i];
    if (g.members.empty() ||
        !std::all_of(g.members.begin(), g.members.end(), [&](doc::Handle h) { return copy_of.contains(h); }))
      continue;
    doc::ObjectGroup fresh{{}, g.description, {}, g.selectable};
    for (const doc::Handle h : g.members) fresh.members.push_back(copy_of.at(h));
    auto taken = [&](const std::string& name) {
      return std::any_of(d.groups.begin(), d.groups.end(), [&](const doc::ObjectGroup& x) { return x.name == name; });
    };
    while (taken(fmt::format("*A{}", n))) ++n;
    fresh.name = fmt::format("*A{}", n);
    d.groups.push_back(std::move(fresh));
  }
}

WorkSpace work_space(const Session& session) {
  WorkSpace w;
  const OpenDocument* d = session.current();
  if (d == nullptr) return w;
  if (d->floating_viewport()) {
    const doc::EntityStore* store = d->drawing->space(*d->layout);
    if (const doc::EntityPtr e = store ? store->get(*d->active_viewport) : nullptr)
      if (const auto* vp = doc::kind_as<doc::Viewport>(*e)) w.frozen = vp->frozen_layers;
    return w;
  }
  w.layout = d->layout;
  return w;
}

void stretch_add_mlines(const Session& session, const StretchRegion& region, std::vector<doc::Handle>& handles) {
  const OpenDocument* d = session.current();
  if (d == nullptr) return;
  const WorkSpace w = work_space(session);
  const doc::EntityStore* store = d->drawing->space(w.layout ? std::optional<std::string_view>(*w.layout) : std::nullopt);
  if (store == nullptr) return;
  for (const auto& e : *store) {
    const auto* ml = doc::kind_as<doc::MLine>(*e);
    if (ml == nullptr || !d->drawing->entity_shown(*e)) continue;
    if (std::any_of(w.frozen.begin(), w.frozen.end(), [&](const std::string& l) { return doc::iequals(l, e->common.layer); }))
      continue;
    if (std::find(handles.begin(), handles.end(), e->handle) != handles.end()) continue;
    if (std::any_of(ml->vertices.begin(), ml->vertices.end(), [&](const doc::MLineVertex& v) { return inside(region, v.p.xy()); }))
      handles.push_back(e->handle);
  }
}

}  // namespace engine::transform
