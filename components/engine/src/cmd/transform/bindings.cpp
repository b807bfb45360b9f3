// The catalogue rows of the transform and erase operations.
#include <memory>

#include "engine/cmd/bindings.hpp"
#include "engine/cmd/transform/hatch.hpp"
#include "engine/cmd/transform/ops.hpp"
#include "engine/cmd/transform/stretch_command.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

std::vector<RowBinding> transform_bindings() {
  using namespace transform_ops;
  std::vector<RowBinding> rows;
  rows.push_back(op_row("erase", erase_op, "{handles?: [hex]} (default: selection)"));
  rows.push_back(op_row("oops", oops_op, "{} (brings back what the last ERASE, BLOCK or -WBLOCK removed)"));
  rows.push_back(op_row("move", move_op, "{handles?, from?: [x,y], to?: [x,y] | delta: [dx,dy]}"));
  rows.push_back(op_row("copy", copy_op, "{handles?, delta: [dx,dy] | from,to, count?: n}"));
  rows.push_back(op_row("rotate", rotate_op, "{handles?, base: [x,y], angle (degrees), copy?: bool}"));
  rows.push_back(op_row("scale", scale_op,
                        "{handles?, base: [x,y] or [x,y,z] (default Z: ELEVATION), factor, copy?: bool}"));
  rows.push_back(op_row("mirror", mirror_op, "{handles?, p1, p2, erase?: bool}"));
  rows.push_back(op_row("stretch", stretch_op,
                        "{window: [[x,y],[x,y]] | polygon: [[x,y],...] | fence: [[x,y],...], delta: [dx,dy]}",
                        [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return std::make_unique<StretchCommand>(); }));
  for (auto& b : draworder_bindings()) rows.push_back(std::move(b));
  for (const bool gradient : {false, true}) {
    RowBinding b;
    b.id = gradient ? "gradient" : "hatch";
    b.make_command = [gradient](const Session& s) -> CmdResult<std::unique_ptr<Command>> {
      return std::make_unique<hatch::HatchCommand>(hatch::HatchSettings::from_request(s, nullptr, gradient), gradient,
                                                   s.hatch_select_objects);
    };
    rows.push_back(std::move(b));
  }
  return rows;
}

}  // namespace engine::cmd
