// The catalogue rows of the property sheet and property commands.
#include <memory>

#include "engine/cmd/bindings.hpp"
#include "engine/cmd/props/matchprop.hpp"
#include "engine/cmd/props/change_command.hpp"
#include "engine/cmd/props/chprop.hpp"
#include "engine/cmd/props/inquiry.hpp"
#include "engine/cmd/props/linetype.hpp"
#include "engine/cmd/props/ops.hpp"
#include "engine/cmd/props/rename.hpp"
#include "engine/cmd/props/set.hpp"

namespace engine::cmd {

std::vector<RowBinding> props_bindings() {
  std::vector<RowBinding> rows;
  rows.push_back(op_row("properties.describe", props::describe_op, "{handles?: [hex], handle?: hex, type?: text}"));
  rows.push_back(op_row(
      "properties.set", props::set::run,
      "{handles?, layer?, color?, linetype?, lineweight?, ltscale?, thickness?, transparency?: \"ByLayer\" | "
      "\"ByBlock\" | 0..90, visible?, annotative?, <geometry fields: radius, center, start, end, text, height, "
      "rotation…>, text: style?, justify?, oblique?, positionX/Y/Z?, alignmentX/Y?, mtext: style?, justify?, "
      "lineSpacing?, lineSpacingDistance?, lineSpacingStyle?: atLeast | exactly, positionX/Y/Z?, dimension: "
      "dimStyle?, textOverride?, textRotation?, textPositionX/Y?, prefix?, suffix?, altPrefix?, altSuffix?, "
      "dimScale?, precision?, <dimension style variables (field or DIM* name, e.g. textHeight / DIMTXT) set as "
      "overrides of each dimension>, clearOverrides?, clear?: [variable]} → {changed, locked, message?, ignored: "
      "keys no selected object took} (the keys are those of `properties.describe` rows): objects on locked layers "
      "(and, during REFEDIT, outside the working set) are left out, and `message` says how many"));
  auto chprop_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
    return std::make_unique<chprop::ChpropCommand>();
  };
  rows.push_back(op_row("chprop", props::set::run,
                        "as properties.set, leaving out objects on locked layers (and, during REFEDIT, outside the "
                        "working set) → {changed, locked, message?} (the command line asks Color, LAyer, LType, "
                        "ltScale, LWeight, Thickness and TRansparency in turn)",
                        chprop_command));
  rows.push_back(op_row(
      "matchprop", matchprop::operation,
      "{source, targets?: [hex] (default: selection), properties?: [name] | {name: bool} (default: all; names: "
      "color, layer, linetype, ltscale, lineweight, transparency, thickness, plotStyle, dimension, text, hatch, "
      "polyline, viewport, table, multileader)} → {changed}",
      [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return std::make_unique<matchprop::MatchpropCommand>(); }));
  rows.push_back(op_row(
      "rename", rename::operation,
      "{table: layer|linetype|style|dimstyle|block|mleaderstyle|tablestyle|view|ucs|vport, from, to}",
      [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return std::make_unique<rename::RenameCommand>(); }));
  rows.push_back(op_row("dist", inquiry::dist_op,
                        "{p1, p2} -> {distance, angle, angleFromXY, dx, dy, dz (world), ucs: {angle, angleFromXY, dx, "
                        "dy, dz} (in the frame typed points are read in: the current UCS, or the World UCS while the "
                        "UCS is tilted; as the message), message}"));
  rows.push_back(op_row("list", inquiry::list_op, "{handles?}"));
  rows.push_back(op_row("time", inquiry::time_op, ""));
  rows.push_back(op_row("linetype", linetype::operation,
                        "{current?: name, load?: name | \"*\" (with a file: comma-separated names, wildcards), file?: "
                        "path to a .lin file | text?: its contents, reload?: bool}"));
  rows.push_back(op_row(
      "-linetype", linetype::operation, "{current?, load?, file? | text?, reload?} (as LINETYPE)",
      [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return std::make_unique<linetype::LinetypeCommand>(); }));
  // The change operation belongs to the modify commands; typed, CHANGE asks its questions here.
  RowBinding change;
  change.id = "change";
  change.make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
    return std::make_unique<chprop::ChangeCommand>();
  };
  rows.push_back(std::move(change));
  return rows;
}

}  // namespace engine::cmd
