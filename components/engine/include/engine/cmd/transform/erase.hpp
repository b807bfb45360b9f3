#pragma once
// Erasing objects with a last-erased set, and OOPS, which puts that set back in its draw-order places.
#include <cstdint>
#include <vector>

#include "doc/drawing.hpp"
#include "engine/command_error.hpp"
#include "engine/document.hpp"

namespace engine {
class Session;
}

namespace engine::erase {

// Removes the objects and, when allowed, records them as the drawing's last-erased set; the count.
CmdResult<std::uint64_t> erase_entities(Session& session, const std::vector<doc::Handle>& handles);
// The same after leaving out objects on locked layers; clears the selection.
CmdResult<std::uint64_t> erase_unlocked(Session& session, const std::vector<doc::Handle>& handles);

}  // namespace engine::erase

namespace engine::oops {

bool is_restorable(const doc::Drawing& drawing, const ErasedRecord& record);
// Puts the flagged records back next to their old neighbours; how many came back.
std::uint64_t restore(doc::Drawing& drawing, const std::vector<ErasedRecord>& records,
                      const std::vector<bool>& restorable);
// Restores the current drawing's last-erased set; the count.
CmdResult<std::uint64_t> restore_last(Session& session);

}  // namespace engine::oops
