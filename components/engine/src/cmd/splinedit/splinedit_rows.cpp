// The splinedit row of the catalogue.
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/splinedit/splinedit.hpp"

namespace engine::cmd {

std::vector<RowBinding> splinedit_bindings() {
  std::vector<RowBinding> out;
  out.push_back(op_row("splinedit", splinedit::splinedit_op,
                       "{handle, option: close|open|join|reverse|refit|purge|polyline|move|fitmove|fitadd|fitdelete|"
                       "kink|tangents|tolerance|vertexadd|vertexmove|vertexdelete|weight|elevate, handles2?, fit?, "
                       "index?, to?, before?, at?, start?, end?, tolerance?, weight?, order?, precision?}",
                       [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return splinedit::make_command(); }));
  return out;
}

}  // namespace engine::cmd
