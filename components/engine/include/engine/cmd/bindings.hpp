#pragma once
// What each command family serves of the catalogue's rows. The catalogue builder applies them by id.
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/catalog.hpp"
#include "geom/types.hpp"

namespace engine::cmd {

// LINE and the line operation.
std::vector<RowBinding> draw_bindings();
// Polylines, circles, arcs, polygons, ellipses, points, rays, donuts and 2D solids.
std::vector<RowBinding> draw_shape_bindings();
// The drafting toggles, object snaps and the system-variable rows.
std::vector<RowBinding> drafting_bindings();
// The layer tools over picked objects and the all-layers switches.
std::vector<RowBinding> layer_bindings();
// Showing annotative objects at the current or at every annotation scale.
std::vector<RowBinding> annoscale_bindings();
// Hot-grip editing, the grip operations, MOCORO and BLEND.
std::vector<RowBinding> grip_bindings();
// A 2D point as JSON [x, y], null for a coordinate that is not finite.
nlohmann::ordered_json json_point(geom::Vec2 p);

// Undo and redo of the current drawing's steps.
std::vector<RowBinding> undo_bindings();

}  // namespace engine::cmd
