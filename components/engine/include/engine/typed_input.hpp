#pragma once
// Small readers of prompt answers shared by the grip and MOCORO commands.
#include <optional>
#include <string_view>

#include "engine/prompt.hpp"

namespace engine::typed_input {

// The point of a picked or snapped answer; none for any other answer.
std::optional<geom::Vec2> point_of(const PromptInput& in);
// A plain decimal number (an optional sign, white space around it); none when that is not the whole text.
// Stands in for the unit-aware readers until they join: angles are read in degrees.
std::optional<double> decimal(std::string_view text);

}  // namespace engine::typed_input
