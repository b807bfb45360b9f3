#pragma once
// The candidate walk shared by picking, area selection and object snap (included by spatial.hpp).

namespace engine::spatial {

template <class Visit>
void candidates(const doc::Drawing& drawing, std::optional<std::string_view> layout, const SpatialIndex* index,
                const geom::Extents& box, bool unbounded, bool last_first, Visit&& visit) {
  const doc::EntityStore* store = space_store(drawing, layout);
  if (store == nullptr) return;
  if (index != nullptr) {
    if (auto positions = index->query(box, unbounded)) {
      const auto one = [&](std::uint32_t pos) {
        auto hit = index->entry_at(pos);
        return !hit || visit(*hit->entity, &hit->box);
      };
      if (last_first) {
        for (auto it = positions->rbegin(); it != positions->rend(); ++it)
          if (!one(*it)) return;
      } else {
        for (std::uint32_t pos : *positions)
          if (!one(pos)) return;
      }
      return;
    }
  }
  const auto& chunks = store->chunks();
  if (last_first) {
    for (auto c = chunks.rbegin(); c != chunks.rend(); ++c) {
      const auto& ents = (*c)->entities;
      for (auto e = ents.rbegin(); e != ents.rend(); ++e)
        if (!visit(*e, static_cast<const geom::Extents*>(nullptr))) return;
    }
  } else {
    for (const auto& c : chunks)
      for (const auto& e : c->entities)
        if (!visit(e, static_cast<const geom::Extents*>(nullptr))) return;
  }
}

}  // namespace engine::spatial
