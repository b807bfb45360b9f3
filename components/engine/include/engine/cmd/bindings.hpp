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
// The commands that ask for objects and then run their row's operation on them. Applied before the
// other families, which may give a row a command of its own.
std::vector<RowBinding> select_then_bindings();
// The layer tools over picked objects and the all-layers switches.
std::vector<RowBinding> layer_bindings();
// Showing annotative objects at the current or at every annotation scale.
std::vector<RowBinding> annoscale_bindings();
// Hot-grip editing, the grip operations, MOCORO and BLEND.
std::vector<RowBinding> grip_bindings();
// A 2D point as JSON [x, y], null for a coordinate that is not finite.
nlohmann::ordered_json json_point(geom::Vec2 p);

// A row served by a JSON operation and, when given, an interactive command.
RowBinding op_row(const char* id, JsonOp run, const char* params_doc, CommandMaker make = {});

// Object groups: group, ungroup, groupedit and groups.list.
std::vector<RowBinding> group_bindings();
// The typed GROUP and UNGROUP commands.
std::vector<RowBinding> group_command_bindings();

// SELECTSIMILAR and its operation.
std::vector<RowBinding> select_similar_bindings();

// The text style listing: style.list.
std::vector<RowBinding> text_style_bindings();
// Creating, changing, renaming, deleting and choosing text styles.
std::vector<RowBinding> text_style_op_bindings();
// Creating, changing, listing, renaming, deleting and choosing dimension styles.
std::vector<RowBinding> dim_style_op_bindings();
// The current colour operation: color.
std::vector<RowBinding> current_color_bindings();
// Point style, units, limits, thickness, linetype scale and the current lineweight.
std::vector<RowBinding> drawing_setting_bindings();
// The properties operation: object summaries or the current properties.
std::vector<RowBinding> properties_query_bindings();
// Table and multileader styles: tablestyle and mleaderstyle.
std::vector<RowBinding> table_mleader_style_bindings();

// Undo and redo with groups, marks and the Control modes, the clipboard and the selection rows.
std::vector<RowBinding> edit_bindings();
// Rectangular, polar and path arrays.
std::vector<RowBinding> array_bindings();
// DIVIDE and MEASURE.
std::vector<RowBinding> divide_bindings();
// Polyline editing by operation.
std::vector<RowBinding> pedit_bindings();
// Copying objects nested in block references.
std::vector<RowBinding> ncopy_bindings();
// Spline editing: splinedit.
std::vector<RowBinding> splinedit_bindings();
// Explode, trim, extend and the other modify commands.
std::vector<RowBinding> modify_bindings();
// The property sheet, property changes, MATCHPROP, RENAME and draw order.
std::vector<RowBinding> props_bindings();
// Move, copy, rotate, scale, mirror, stretch, erase and OOPS by JSON operation.
std::vector<RowBinding> transform_bindings();
// Draw order: draworder and its variants, texttofront and hatchtoback.
std::vector<RowBinding> draworder_bindings();

}  // namespace engine::cmd
