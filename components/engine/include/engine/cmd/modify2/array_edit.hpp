#pragma once
// Editing associative arrays: every change builds a new array block from edited parameters, points the
// array reference at it and removes the anonymous blocks nothing uses any more.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/array_params.hpp"
#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "engine/command.hpp"
#include "engine/command_error.hpp"

namespace engine {
class Session;
}

namespace engine::array_edit {

// A working copy of an array: its reference, the array block's base point and the parameters.
struct EditableArray {
  doc::Handle handle;
  doc::Insert insert;
  geom::Vec3 block_base;
  doc::ArrayParams params;
};

// The inverse map; none when the determinant is not finite or vanishes.
std::optional<geom::Affine2> inverse(const geom::Affine2& m);
// The middle of the objects' extents; (0, 0) when there is nothing to measure.
geom::Vec2 objects_centre(const doc::Drawing& d, const std::vector<doc::Handle>& objects);
CmdResult<EditableArray> load_array(const doc::Drawing& d, doc::Handle h);
// Refuses an array whose items times source objects exceed MAXARRAY.
CmdResult<void> check_array_limit(const Session& s, const doc::ArrayParams& params, std::uint64_t source_objects);
// Builds the new array block and points the reference at it (moved to the point when one is given).
CmdResult<void> regenerate_array(Session& s, doc::Handle h, const doc::ArrayParams& params,
                                 std::optional<geom::Vec2> insert_at);
// Removes the named anonymous blocks that no reference, multileader or array source uses.
void purge_unused_blocks(doc::Drawing& d, const std::vector<std::string>& names);
// The fill of a polar array checked (degrees, -360..360, not 0), or from the angle between items.
CmdResult<double> check_fill_angle(double degrees);
CmdResult<double> fill_from_angle_between(double degrees, std::uint32_t items);
// Reads the parameter keys into the parameters; the centre is taken through the reference's inverse.
CmdResult<void> apply_param_keys(doc::ArrayParams& p, const nlohmann::ordered_json& args, const geom::Affine2& inverse);
// The new block, made of copies of the objects placed relative to the base point, for replaced items.
CmdResult<std::string> make_replacement_block(Session& s, doc::Handle array, const std::vector<doc::Handle>& objects,
                                              geom::Vec2 base);
// Moves the point the array is placed by; the items stay where they are.
CmdResult<void> move_array_base(Session& s, doc::Handle array, geom::Vec2 point);

// The deepest nesting of block references among the objects (a reference counts 1 plus its block's depth), at most 17.
std::uint32_t nesting_depth(const doc::Drawing& d, const std::vector<doc::Entity>& objects);
// "The objects nest block references too deeply (more than 16 levels)."
inline CommandError too_deep() {
  return CommandError::message("The objects nest block references too deeply (more than 16 levels).");
}
// Whether the object reaches one of the blocks through block references (17 levels at most).
bool references_blocks(const doc::Drawing& d, const doc::Entity& e, const std::vector<std::string>& names);
// The item whose box (grown by the tolerance) holds the point, the nearest box centre winning.
std::optional<doc::ReplacedItem> item_at_point(const doc::Drawing& d, doc::Handle array, geom::Vec2 p, double tolerance);
// The grip point of the objects, placed by the matrix, nearest the point; at most 10,000 objects are searched.
CmdResult<std::optional<geom::Vec2>> nearest_key_point(const std::vector<doc::EntityPtr>& objects, const geom::Affine2& m,
                                                       geom::Vec2 p);
// The key point of the source objects, on the item under the point, nearest the point.
CmdResult<geom::Vec2> key_point_base(const doc::Drawing& d, doc::Handle array, geom::Vec2 p, double tolerance);
// Refuses while the source objects of an array of the current drawing are being edited.
CmdResult<void> ensure_no_edit_session(const Session& s);
// The first block (by name) holding an open edit session: its name and the session.
std::optional<std::pair<std::string, doc::ArrayEditSession>> find_edit_session(const doc::Drawing& d);
// The placement of the item (rotation, then the move to its position); "The array has no such item.".
CmdResult<geom::Affine2> item_matrix(const doc::ArrayParams& p, std::uint32_t i, std::uint32_t j, std::uint32_t level);
// Places copies of the source objects on the item for editing; their handles.
CmdResult<std::vector<doc::Handle>> open_source_edit(Session& s, doc::Handle array, std::uint32_t i, std::uint32_t j,
                                                     std::uint32_t level);
// Ends the edit: the edited objects become the new source (save), or are erased; {"saved": bool}.
CmdResult<nlohmann::ordered_json> close_source_edit(Session& s, bool save);

}  // namespace engine::array_edit

namespace engine::cmd {

// {handle, cols?, rows?, ..., reset?, replace?: {handles, base?, items}, base?}
CmdResult<nlohmann::ordered_json> arrayedit_op(Session& session, const nlohmann::ordered_json& args);
// {save?: bool (default true)}
CmdResult<nlohmann::ordered_json> arrayclose_op(Session& session, const nlohmann::ordered_json& args);
std::unique_ptr<Command> make_arrayclose_command();
// ARRAYEDIT: counts, spacings, elevation, angles, rotation, reset and base point through a menu.
std::unique_ptr<Command> make_arrayedit_command();

}  // namespace engine::cmd
