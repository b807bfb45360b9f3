#pragma once
// Moving, rotating, scaling and mirroring objects of the current drawing, in place or as copies.
#include <vector>

#include "doc/handle.hpp"

#include "engine/command_error.hpp"
#include "geom/types.hpp"

namespace engine {
class Session;
}

namespace engine::transform {

// The handles changed (in place, objects on locked layers passed over) or created (copies, which
// every found object gets); handles found in no space are skipped.
CmdResult<std::vector<doc::Handle>> apply(Session& session, const std::vector<doc::Handle>& handles,
                                          const geom::Affine2& m, bool copy);
// Whether an embedded OLE object is among the targets; without `all`, locked ones are passed over.
CmdResult<bool> ole_among_targets(const Session& session, const std::vector<doc::Handle>& handles, bool all);

}  // namespace engine::transform
