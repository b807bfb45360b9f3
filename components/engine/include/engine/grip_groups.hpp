#pragma once
// Stretching several hot grips at once: every named grip, and the grip of each other object that
// lies on one of them, moves by the same displacement.
#include <cstdint>
#include <utility>
#include <vector>

#include "doc/entity_kinds.hpp"
#include "engine/command_error.hpp"

namespace engine {

class Session;

using GripRef = std::pair<doc::Handle, std::size_t>;

class GripGroups {
 public:
  struct Edit {
    std::size_t grip = 0;
    geom::Vec2 target;
  };
  struct Group {
    doc::Handle handle;
    std::vector<Edit> edits;
  };
  // The first target recorded for a grip wins.
  void add(doc::Handle handle, std::size_t grip, geom::Vec2 target);
  const std::vector<Group>& groups() const { return groups_; }

 private:
  std::vector<Group> groups_;
};

// (handle, new geometry) for every object whose grip edits gave geometry; locked objects left out.
std::vector<std::pair<doc::Handle, doc::EntityKind>> collect_grip_edits(const Session& session,
                                                                        const std::vector<GripRef>& grips,
                                                                        const std::vector<doc::Handle>& others,
                                                                        geom::Vec2 displacement);
// The edited handles, or with `copy` the copies made, in edit order.
CmdResult<std::vector<doc::Handle>> apply_grip_edits(Session& session, const std::vector<GripRef>& grips,
                                                     const std::vector<doc::Handle>& others, geom::Vec2 displacement,
                                                     bool copy);

}  // namespace engine
