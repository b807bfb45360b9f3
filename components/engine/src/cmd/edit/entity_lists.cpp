#include "engine/cmd/edit/entity_lists.hpp"

#include <cmath>

#include "doc/text_util.hpp"
#include "doc/transform.hpp"
#include "engine/session.hpp"

namespace engine::arrayedit {

namespace {

template <class Points>
Elevation same_z(const Points& points) {
  if (points.empty()) return {true, 0.0};
  const double z = points.front().z;
  for (const auto& p : points)
    if (std::abs(p.z - z) > (std::abs(z) + 1) * 1e-9) return {false, z};
  return {true, z};
}

}  // namespace

std::optional<Elevation> entity_elevation(const doc::EntityKind& kind) {
  return std::visit(
      [](const auto& k) -> std::optional<Elevation> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, doc::Point>) return Elevation{true, k.p.z};
        else if constexpr (std::is_same_v<K, doc::Circle> || std::is_same_v<K, doc::Arc> || std::is_same_v<K, doc::Ellipse>)
          return Elevation{true, k.center.z};
        else if constexpr (std::is_same_v<K, doc::LwPolyline> || std::is_same_v<K, doc::Hatch>)
          return Elevation{true, k.elevation};
        else if constexpr (std::is_same_v<K, doc::Text> || std::is_same_v<K, doc::MText> || std::is_same_v<K, doc::Insert>)
          return Elevation{true, k.insert.z};
        else if constexpr (std::is_same_v<K, doc::Attrib>)
          return Elevation{true, k.text.insert.z};
        else if constexpr (std::is_same_v<K, doc::Line>)
          return same_z(std::array{k.a, k.b});
        else if constexpr (std::is_same_v<K, doc::Polyline3d>)
          return same_z(k.points);
        else if constexpr (std::is_same_v<K, doc::Solid> || std::is_same_v<K, doc::Trace>)
          return same_z(k.corners);
        else
          return std::nullopt;
      },
      kind);
}

}  // namespace engine::arrayedit

namespace engine::stretch {

void unlocked_handles(const Session& session, std::vector<doc::Handle>& handles) {
  std::erase_if(handles, [&](doc::Handle h) { return session.entity_locked(h); });
}

std::vector<doc::EntityKind> preview_items(const doc::Drawing& drawing, const std::vector<doc::Handle>& handles,
                                           const PreviewState& state, geom::Vec2 base, geom::Vec2 cursor) {
  constexpr std::size_t kLimit = 500;
  const geom::Vec2 d = cursor - base;
  std::vector<doc::EntityKind> out;
  for (std::size_t i = 0; i < handles.size() && i < kLimit; ++i) {
    const doc::EntityPtr e = drawing.entity(handles[i]);
    if (!e) continue;
    doc::EntityKind k = e->kind;
    if (std::find(state.move_whole.begin(), state.move_whole.end(), handles[i]) != state.move_whole.end())
      doc::transform(k, geom::Affine2{1, 0, 0, 1, d.x, d.y});
    else
      stretch_points(k, state.regions, d.x, d.y);
    out.push_back(std::move(k));
  }
  return out;
}

}  // namespace engine::stretch

namespace engine::erase {

std::vector<doc::Handle> unlocked_layer_handles(const doc::Drawing& drawing, const std::vector<doc::Handle>& handles) {
  std::vector<doc::Handle> out;
  for (auto h : handles) {
    const doc::EntityPtr e = drawing.entity(h);
    const doc::Layer* layer = e ? drawing.layer(e->common.layer) : nullptr;
    if (!layer || !layer->locked) out.push_back(h);
  }
  return out;
}

}  // namespace engine::erase

namespace engine::draworder {

std::vector<doc::Handle> hatch_handles(const doc::EntityStore& store) {
  std::vector<doc::Handle> out;
  for (const auto& e : store)
    if (std::holds_alternative<doc::Hatch>(e->kind)) out.push_back(e->handle);
  return out;
}

std::vector<doc::Handle> annotation_handles(const doc::EntityStore& store, AnnotationMode mode) {
  auto selected = [mode](const doc::EntityKind& k) {
    const bool text = std::holds_alternative<doc::Text>(k) || std::holds_alternative<doc::MText>(k);
    const bool dim = std::holds_alternative<doc::Dimension>(k);
    const bool leader = std::holds_alternative<doc::Leader>(k) || std::holds_alternative<doc::MLeader>(k);
    switch (mode) {
      case AnnotationMode::Text: return text;
      case AnnotationMode::Dimensions: return dim;
      case AnnotationMode::Leaders: return leader;
      case AnnotationMode::All: return text || dim || leader;
    }
    return false;
  };
  std::vector<doc::Handle> out;
  for (const auto& e : store)
    if (selected(e->kind)) out.push_back(e->handle);
  return out;
}

std::vector<std::pair<std::size_t, doc::Handle>> positions(const std::vector<doc::Handle>& handles, const Positions& map) {
  return reference_positions(handles, {}, map);
}

std::vector<std::pair<std::size_t, doc::Handle>> reference_positions(const std::vector<doc::Handle>& handles,
                                                                     const std::set<doc::Handle>& leave_out,
                                                                     const Positions& map) {
  std::vector<std::pair<std::size_t, doc::Handle>> out;
  for (auto h : handles) {
    if (leave_out.contains(h)) continue;
    if (auto it = map.find(h); it != map.end()) out.emplace_back(it->second, h);
  }
  return out;
}

}  // namespace engine::draworder

namespace engine::change {

std::vector<arrayedit::Elevation> elevations(const doc::Drawing& drawing, const std::vector<doc::Handle>& handles) {
  std::vector<arrayedit::Elevation> out;
  for (auto h : handles)
    if (const doc::EntityPtr e = drawing.entity(h))
      if (auto el = arrayedit::entity_elevation(e->kind)) out.push_back(*el);
  return out;
}

}  // namespace engine::change

namespace engine::groups {

std::vector<doc::ObjectGroup> copies_of_groups(const std::vector<doc::ObjectGroup>& groups,
                                               const std::unordered_map<doc::Handle, doc::Handle>& copies) {
  std::vector<doc::ObjectGroup> out;
  if (copies.empty()) return out;
  for (const auto& g : groups) {
    if (g.members.empty()) continue;
    if (!std::all_of(g.members.begin(), g.members.end(), [&](doc::Handle m) { return copies.contains(m); })) continue;
    doc::ObjectGroup copy{"", g.description, {}, g.selectable};
    for (auto m : g.members) copy.members.push_back(copies.at(m));
    out.push_back(std::move(copy));
  }
  return out;
}

}  // namespace engine::groups

namespace engine::oops {

void present_handles(const doc::EntityStore& store, const std::set<doc::Handle>& erased, std::set<doc::Handle>& out) {
  for (const auto& e : store)
    if (erased.contains(e->handle)) out.insert(e->handle);
}

}  // namespace engine::oops
