#include "engine/grip_groups.hpp"

#include <cmath>

#include "doc/grip_points.hpp"
#include "engine/entity_guards.hpp"
#include "engine/grips.hpp"
#include "engine/session.hpp"

namespace engine {

namespace {
constexpr std::size_t kMaxPairs = 1000, kMaxOthers = 1000;
}

void GripGroups::add(doc::Handle handle, std::size_t grip, geom::Vec2 target) {
  for (auto& g : groups_) {
    if (g.handle != handle) continue;
    for (const auto& e : g.edits)
      if (e.grip == grip) return;
    g.edits.push_back({grip, target});
    return;
  }
  groups_.push_back({handle, {{grip, target}}});
}

std::vector<std::pair<doc::Handle, doc::EntityKind>> collect_grip_edits(const Session& session,
                                                                        const std::vector<GripRef>& grips,
                                                                        const std::vector<doc::Handle>& others,
                                                                        geom::Vec2 d) {
  std::vector<std::pair<doc::Handle, doc::EntityKind>> out;
  const OpenDocument* doc = session.current();
  if (doc == nullptr) return out;
  const doc::Drawing& drawing = *doc->drawing;
  GripGroups groups;
  for (std::size_t i = 0; i < grips.size() && i < kMaxPairs; ++i) {
    const auto [h, k] = grips[i];
    const doc::EntityPtr e = find_entity(drawing, h);
    if (!e) continue;
    const auto pts = doc::grip_points(e->kind);
    if (k >= pts.size()) continue;
    const geom::Vec2 P = pts[k], T = P + d;
    groups.add(h, k, T);
    const double tol = (P.length() + 1) * 1e-9;
    if (!std::isfinite(tol) || tol < 0) continue;
    for (std::size_t j = 0; j < others.size() && j < kMaxOthers; ++j) {
      if (others[j] == h) continue;
      const doc::EntityPtr o = find_entity(drawing, others[j]);
      if (!o) continue;
      const auto opts = doc::grip_points(o->kind);
      for (std::size_t g = 0; g < opts.size(); ++g)
        if ((opts[g] - P).length() <= tol) {
          groups.add(others[j], g, T);
          break;
        }
    }
  }
  for (const auto& g : groups.groups()) {
    if (session.entity_locked(g.handle)) continue;
    const doc::EntityPtr e = find_entity(drawing, g.handle);
    if (!e) continue;
    doc::EntityKind kind = e->kind;
    bool any = false;
    for (const auto& edit : g.edits)
      if (auto next = grips::edit_grip(kind, edit.grip, edit.target)) {
        kind = std::move(*next);
        any = true;
      }
    if (any) out.emplace_back(g.handle, std::move(kind));
  }
  return out;
}

CmdResult<std::vector<doc::Handle>> apply_grip_edits(Session& session, const std::vector<GripRef>& grips,
                                                     const std::vector<doc::Handle>& others, geom::Vec2 d,
                                                     bool copy) {
  auto edits = collect_grip_edits(session, grips, others, d);
  auto drawing = session.active_document_mut();
  if (!drawing) return std::unexpected(drawing.error());
  doc::Drawing& dr = **drawing;
  std::vector<doc::Handle> out;
  for (auto& [h, kind] : edits) {
    if (!copy) {
      if (auto r = replace_entity_kind(dr, h, std::move(kind)); !r) return std::unexpected(CommandError::from_lookup(r.error()));
      out.push_back(h);
      continue;
    }
    const doc::EntityPtr src = find_entity(dr, h);
    if (!src) continue;
    if (auto made = add_copy_in_space(dr, *src, std::move(kind))) out.push_back(*made);
  }
  return out;
}

}  // namespace engine
