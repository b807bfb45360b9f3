#pragma once
// -ARRAY and the answers the array commands read.
#include <memory>
#include <optional>

#include "engine/cmd/arrays/array.hpp"
#include "engine/command.hpp"

namespace engine::array {

// The object's reference point: its first grip point; none without grips.
std::optional<geom::Vec2> entity_reference_point(const doc::Drawing& drawing, const doc::Entity& entity);
// A typed whole count from 1 to `largest`; Enter gives the default; other input gives none.
CmdResult<std::optional<std::uint64_t>> count_answer(const PromptInput& in, std::uint64_t def, std::uint64_t largest);
// Yes, no, or none for an answer that is neither.
std::optional<bool> yes_no_answer(const PromptInput& in, bool def);
// One copy of every object per transform under MAXARRAY; clears the selection and finishes.
CmdResult<Step> copy_limited(Session& session, const std::vector<doc::Handle>& handles,
                             const std::vector<geom::Affine2>& transforms);

std::unique_ptr<Command> make_classic_command();
CmdResult<Json> classic_array_op(Session& session, const Json& args);

}  // namespace engine::array
