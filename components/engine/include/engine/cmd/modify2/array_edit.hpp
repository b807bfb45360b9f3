#pragma once
// Editing associative arrays: every change builds a new array block from edited parameters, points the
// array reference at it and removes the anonymous blocks nothing uses any more.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/array_params.hpp"
#include "doc/drawing.hpp"
#include "doc/entity.hpp"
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
CmdResult<EditableArray> load_array(const doc::Drawing& d, doc::Handle h);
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

}  // namespace engine::array_edit

namespace engine::cmd {

// {handle, cols?, rows?, ..., reset?, replace?: {handles, base?, items}, base?}
CmdResult<nlohmann::ordered_json> arrayedit_op(Session& session, const nlohmann::ordered_json& args);

}  // namespace engine::cmd
