#pragma once
// Moving, rotating, scaling and mirroring objects of the current drawing, in place or as copies.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/handle.hpp"

#include "engine/cmd/stretch.hpp"
#include "engine/command_error.hpp"
#include "geom/types.hpp"

namespace engine {
class Session;
}

namespace engine::transform {

// A translation, a uniform enlargement or reduction, or both: the only maps an OLE frame can follow.
bool uniform_positive_scale(const geom::Affine2& m);

// The handles changed (in place, objects on locked layers passed over) or created (copies, which
// every found object gets); handles found in no space are skipped. Copies of every member of a
// group get a group of their own.
CmdResult<std::vector<doc::Handle>> apply(Session& session, const std::vector<doc::Handle>& handles,
                                          const geom::Affine2& m, bool copy);
// A uniform scale by `factor` about `base`, which also scales elevations about base.z and thickness.
CmdResult<std::vector<doc::Handle>> apply_scale(Session& session, const std::vector<doc::Handle>& handles,
                                                geom::Vec3 base, double factor, bool copy);
// Whether an embedded OLE object is among the targets; without `all`, locked ones are passed over.
CmdResult<bool> ole_among_targets(const Session& session, const std::vector<doc::Handle>& handles, bool all);
CommandError ole_refusal();
// (x, y) with z from the drawing's ELEVATION (0 when missing or unreadable).
geom::Vec3 base_with_elevation(const Session& session, geom::Vec2 p);
// Groups whose members were all copied get a copy "*A<n>" made of the copies.
void duplicate_groups(doc::Drawing& drawing, const std::vector<std::pair<doc::Handle, doc::Handle>>& pairs);

// The space edits and selections work in (the layout's paper space unless a floating viewport is
// active) with the layers frozen in the active viewport.
struct WorkSpace {
  std::optional<std::string> layout;
  std::vector<std::string> frozen;
};
WorkSpace work_space(const Session& session);
// Appends the shown multilines of the work space with a vertex in the region that the list lacks.
void stretch_add_mlines(const Session& session, const StretchRegion& region, std::vector<doc::Handle>& handles);

}  // namespace engine::transform
