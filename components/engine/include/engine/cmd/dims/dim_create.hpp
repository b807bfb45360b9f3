#pragma once
// The records new dimensions start from: the current dimension style and the header's dimension
// variables that differ from it.
#include <string>

#include "doc/entity_kinds.hpp"
#include "geom/types.hpp"

namespace engine {
class Session;
}

namespace engine::dim {

// DIMSTYLE of the current drawing when it holds a text; "Standard" otherwise or without a drawing.
std::string current_dim_style_name(const Session& session);

// A fresh dimension record: the kind, points (z 0) and override text as given, the current style,
// the current dimension-variable overrides, everything else empty. Never fails.
doc::Dimension new_dimension_entity(const Session& session, doc::DimKind kind, geom::Vec2 defpt, geom::Vec2 p13,
                                    geom::Vec2 p14, geom::Vec2 p15, std::string text);

}  // namespace engine::dim
