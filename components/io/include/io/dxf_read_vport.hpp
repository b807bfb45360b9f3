#pragma once
// VPORT records: tiled viewport configurations, and the current view from the first active one.
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_values.hpp"

namespace io::dxf_read {

// One VPORT record; may_set_view lets an active record set the view header variables.
void read_vport(doc::Drawing& drawing, Tags record, bool may_set_view);

// The VPORT step of the TABLES reader: the first "*ACTIVE" record also sets the snap, grid and
// UCS icon variables. active_taken is the reader's flag, set once that record was handled.
void read_vport_record(doc::Drawing& drawing, Tags record, bool& active_taken);

// Drops configurations without tiles and an "*Active" one that holds a single untwisted tile.
void prune_viewport_configs(std::vector<doc::ViewportConfig>& configs);

}  // namespace io::dxf_read
