#pragma once
// Finding objects under a pick point and inside a window or crossing rectangle.
#include <optional>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/handle.hpp"
#include "geom/types.hpp"

namespace engine {

// The object of the space (model space, or the named layout) nearest the point within `half`
// drawing units, leaving out objects that are not shown or lie on the listed layers (any case).
std::optional<doc::Handle> pick_entity_at(const doc::Drawing& drawing, const std::optional<std::string>& layout,
                                          const std::vector<std::string>& exclude_layers, geom::Vec2 point,
                                          double half);

namespace select {

// The shown objects of the space inside the rectangle (window), or inside or touching it (crossing).
std::vector<doc::Handle> by_window(const doc::Drawing& drawing, const std::optional<std::string>& layout,
                                   const std::vector<std::string>& exclude_layers, geom::Vec2 min, geom::Vec2 max,
                                   bool crossing);

// The shown objects of the space that the open line through the points crosses.
std::vector<doc::Handle> by_fence(const doc::Drawing& drawing, const std::optional<std::string>& layout,
                                  const std::vector<std::string>& exclude_layers, const std::vector<geom::Vec2>& points);
// The shown objects inside the closed polygon, or inside or touching it (crossing).
std::vector<doc::Handle> by_polygon(const doc::Drawing& drawing, const std::optional<std::string>& layout,
                                    const std::vector<std::string>& exclude_layers,
                                    const std::vector<geom::Vec2>& polygon, bool crossing);

}  // namespace select
}  // namespace engine
