#pragma once
// Pieces of the dynamic-block code shared between its modules.
#include <vector>

#include "doc/drawing.hpp"
#include "doc/dynamic_block.hpp"

namespace doc {

// The property rows of a reference in a given state.
std::vector<DynamicProperty> property_rows(const Drawing& drawing, const Insert& ins, const ReferenceState& state,
                                          const DynamicBlockData& data);

}  // namespace doc
