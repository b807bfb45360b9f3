#pragma once
// Single-line text justification names and the point a text is positioned by.
#include <optional>
#include <string_view>
#include <utility>

#include "doc/entity_kinds.hpp"

namespace engine::props {

// "L", "LEFT", "C", ... "MC", "BR" in any letter case; none for other names.
std::optional<std::pair<doc::HAlign, doc::VAlign>> text_justification_from_name(std::string_view name);
// The insertion point for left-baseline, aligned and fit texts, else the alignment point when present.
geom::Vec3 text_position_point(const doc::Text& t);

}  // namespace engine::props
