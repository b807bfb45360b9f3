// The array rows of the catalogue.
#include "engine/cmd/arrays/array_commands.hpp"
#include "engine/cmd/arrays/classic_array.hpp"
#include "engine/cmd/bindings.hpp"

namespace engine::cmd {

namespace {

template <std::unique_ptr<Command> (*Make)()>
CmdResult<std::unique_ptr<Command>> maker(const Session&) {
  return Make();
}

}  // namespace

std::vector<RowBinding> array_bindings() {
  std::vector<RowBinding> out;
  out.push_back(op_row("array", array::array_op,
                       "{type?: \"rectangular\" (default) | \"polar\" | \"path\", ...the parameters of arrayrect, "
                       "arraypolar or arraypath}",
                       maker<array::make_array_command>));
  out.push_back(op_row(
      "arrayrect", array::arrayrect_op,
      "{handles?, rows, cols, rowSpacing, colSpacing, levels? (1), levelSpacing?, rowElevation?, axisAngle? (degrees), "
      "base? ([x, y], default the objects' centre), keyPoint? ([x, y]: the base point is the objects' key point "
      "nearest it), associative?: bool (default ARRAYASSOCIATIVITY, on)} \u2192 {handle (the array, when "
      "associative), created (copies)}",
      maker<array::make_rect_command>));
  out.push_back(op_row(
      "arraypolar", array::arraypolar_op,
      "{handles?, center, count, angle? (degrees, default 360), rotate?: bool, rows? (1), rowSpacing?, rowElevation?, "
      "levels? (1), levelSpacing?, base? ([x, y], default the first object's centre), keyPoint? ([x, y]: the base "
      "point is the objects' key point nearest it), associative?: bool (default ARRAYASSOCIATIVITY, on)} \u2192 "
      "{handle (the array, when associative), created (copies)}",
      maker<array::make_polar_command>));
  out.push_back(op_row("arraypath", array::arraypath_op,
                       "{handles?, path: handle, count?, spacing?, align?: bool (default true)} \u2192 {handles}",
                       maker<array::make_path_command>));
  out.push_back(op_row(
      "-array", array::classic_array_op,
      "{handles?, type?: \"rectangular\" (default) | \"polar\", rows? (1), cols? (1), rowSpacing?, colSpacing?, "
      "center, count, angle? (degrees, default 360), rotate?: bool (default true), base? ([x, y], default the DXF "
      "group 10 point of the last object)} \u2192 {created}: separate copies, as the classic -ARRAY makes them",
      maker<array::make_classic_command>));
  return out;
}

}  // namespace engine::cmd
