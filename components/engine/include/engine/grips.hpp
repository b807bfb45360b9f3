#pragma once
// The grip model: what dragging a grip does to an entity's geometry, the extra options of a grip,
// and the transforms of the move, rotate, scale and mirror grip modes. Pure: nothing here changes
// a drawing; none means the edit is impossible or would leave a degenerate object.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/entity_kinds.hpp"
#include "geom/types.hpp"

namespace engine {

enum class GripMode : std::uint8_t { Stretch = 0, Move = 1, Rotate = 2, Scale = 3, Mirror = 4 };
enum class GripAction : std::uint8_t { AddVertex = 0, RemoveVertex = 1, ToArc = 2, ToLine = 3, Lengthen = 4, Radius = 5 };

namespace grips {

std::optional<doc::EntityKind> edit_grip(const doc::EntityKind& kind, std::size_t index, geom::Vec2 point);
std::vector<GripAction> grip_options(const doc::EntityKind& kind, std::size_t index);
std::optional<doc::EntityKind> apply_option(const doc::EntityKind& kind, std::size_t index, GripAction option,
                                            std::optional<geom::Vec2> point, std::optional<double> value);
std::optional<geom::Affine2> mode_transform(GripMode mode, geom::Vec2 base, geom::Vec2 point);
doc::EntityKind translated(const doc::EntityKind& kind, geom::Vec2 displacement);
// The bulge of the arc from start through `through` to end; 0 when the three are collinear.
double bulge_through(geom::Vec2 start, geom::Vec2 through, geom::Vec2 end);

// The option words of the grip operations ("addVertex", "removeVertex"...).
std::string_view action_word(GripAction a);
std::optional<GripAction> action_from_word(std::string_view word);

}  // namespace grips
}  // namespace engine
