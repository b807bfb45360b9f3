// The pedit row of the catalogue.
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/pedit/pedit.hpp"

namespace engine::cmd {

std::vector<RowBinding> pedit_bindings() {
  std::vector<RowBinding> out;
  out.push_back(op_row("pedit", pedit::pedit_op,
                       "{handle|handles, option: close|open|join|width|fit|spline|decurve|reverse|ltypegen|vertex, "
                       "convert?: bool, handles2?, fuzz?, width?, tangents?, on?, index?, action?: "
                       "move|insert|straighten|break|width|regen, index2?, to?, startWidth?, endWidth?}",
                       [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return pedit::make_command(); }));
  return out;
}

}  // namespace engine::cmd
