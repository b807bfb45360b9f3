// The ncopy row of the catalogue.
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/ncopy/ncopy.hpp"

namespace engine::cmd {

std::vector<RowBinding> ncopy_bindings() {
  std::vector<RowBinding> out;
  out.push_back(op_row("ncopy", ncopy::ncopy_op,
                       "{handle (block reference), pick?: [x,y], delta?: [x,y], from?: [x,y], to?: [x,y]}",
                       [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return ncopy::make_command(); }));
  return out;
}

}  // namespace engine::cmd
