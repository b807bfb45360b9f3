#pragma once
// What each command family serves of the catalogue's rows. The catalogue builder applies them by id.
#include <vector>

#include "engine/catalog.hpp"

namespace engine::cmd {

// LINE and the line operation.
std::vector<RowBinding> draw_bindings();
// The drafting toggles, object snaps and the system-variable rows.
std::vector<RowBinding> drafting_bindings();
// The layer tools over picked objects and the all-layers switches.
std::vector<RowBinding> layer_bindings();
// Showing annotative objects at the current or at every annotation scale.
std::vector<RowBinding> annoscale_bindings();

// Undo and redo of the current drawing's steps.
std::vector<RowBinding> undo_bindings();

}  // namespace engine::cmd
