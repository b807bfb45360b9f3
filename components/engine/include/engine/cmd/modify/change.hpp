#pragma once
// The `change` operation: a change point moved into the selected objects and one elevation set on
// objects whose points share one z.
#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/session.hpp"

namespace engine::change {

inline constexpr const char* kSchema =
    "{handles?, point?: [x, y], elevation?} \u2192 {changed, ignored, differingZ, detachedHatches, locked}: the point "
    "moves the nearer end of each line to it (level or plumb with the other end under ORTHOMODE) and, when it is the "
    "one object, passes a circle through it or places a text, attribute definition or block reference at it "
    "(`ignored` otherwise); `elevation` sets the z of objects whose points share one (`differingZ` otherwise); "
    "objects on locked layers are left out (the command line asks Specify change point or [Properties], then about "
    "each circle, text, attribute definition and block reference in turn)";

enum class ElevationKind : std::uint8_t { Single, Differing, NotApplicable };
ElevationKind elevation_kind(const doc::EntityKind& kind);

struct ElevationReport {
  std::vector<doc::Handle> changed;
  std::size_t differing = 0;
  std::size_t detached = 0;
};
CmdResult<ElevationReport> set_entities_elevation(Session& session, const std::vector<doc::Handle>& handles, double z);
// The nearer end of a line (the start on a tie) takes the point's x and y; other kinds stay.
CmdResult<void> move_line_endpoint(Session& session, doc::Handle handle, geom::Vec2 point, bool ortho);
CmdResult<nlohmann::ordered_json> change_op(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::change
