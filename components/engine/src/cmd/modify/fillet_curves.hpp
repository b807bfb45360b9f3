#pragma once
// FILLET of pairs that are not two lines: lines with arcs and circles, arcs and circles together.
#include <optional>

#include "engine/session.hpp"

namespace engine::fillet {

CmdResult<std::optional<doc::Handle>> fillet_curves(Session& session, doc::Handle first, geom::Vec2 first_pick,
                                                    doc::Handle second, geom::Vec2 second_pick, double radius);

}  // namespace engine::fillet
