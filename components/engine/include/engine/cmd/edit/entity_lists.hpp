#pragma once
// Turning handle lists, or the entities of one space, into the lists that ERASE, OOPS, STRETCH,
// the draw-order commands, the copying of groups and CHANGE work on. Each only reads the drawing.
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "engine/cmd/stretch.hpp"

namespace engine {
class Session;
}

namespace engine::arrayedit {

struct Elevation {
  bool uniform = false;
  double z = 0.0;
  friend bool operator==(const Elevation&, const Elevation&) = default;
};
// The elevation of an entity's geometry; none for kinds without one.
std::optional<Elevation> entity_elevation(const doc::EntityKind& kind);

}  // namespace engine::arrayedit

namespace engine::stretch {

void unlocked_handles(const Session& session, std::vector<doc::Handle>& handles);
struct PreviewState {
  std::vector<doc::Handle> move_whole;
  std::vector<StretchRegion> regions;
};
// The first 500 objects as they would look stretched to the cursor.
std::vector<doc::EntityKind> preview_items(const doc::Drawing& drawing, const std::vector<doc::Handle>& handles,
                                           const PreviewState& state, geom::Vec2 base, geom::Vec2 cursor);

}  // namespace engine::stretch

namespace engine::erase {
std::vector<doc::Handle> unlocked_layer_handles(const doc::Drawing& drawing, const std::vector<doc::Handle>& handles);
}  // namespace engine::erase

namespace engine::draworder {

enum class AnnotationMode : std::uint8_t { Text, Dimensions, Leaders, All };
using Positions = std::unordered_map<doc::Handle, std::size_t>;

std::vector<doc::Handle> hatch_handles(const doc::EntityStore& store);
std::vector<doc::Handle> annotation_handles(const doc::EntityStore& store, AnnotationMode mode);
std::vector<std::pair<std::size_t, doc::Handle>> positions(const std::vector<doc::Handle>& handles, const Positions& map);
std::vector<std::pair<std::size_t, doc::Handle>> reference_positions(const std::vector<doc::Handle>& handles,
                                                                     const std::set<doc::Handle>& leave_out,
                                                                     const Positions& map);

}  // namespace engine::draworder

namespace engine::change {
std::vector<arrayedit::Elevation> elevations(const doc::Drawing& drawing, const std::vector<doc::Handle>& handles);
}  // namespace engine::change

namespace engine::groups {
// New groups (names left empty) for the groups whose every member was copied.
std::vector<doc::ObjectGroup> copies_of_groups(const std::vector<doc::ObjectGroup>& groups,
                                               const std::unordered_map<doc::Handle, doc::Handle>& copies);
}  // namespace engine::groups

namespace engine::oops {
void present_handles(const doc::EntityStore& store, const std::set<doc::Handle>& erased, std::set<doc::Handle>& out);
}  // namespace engine::oops
