// The divide and measure rows of the catalogue.
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/divide/divide.hpp"

namespace engine::cmd {

namespace {

CommandMaker divide_maker(bool measure) {
  return [measure](const Session&) -> CmdResult<std::unique_ptr<Command>> { return divide::make_command(measure); };
}

}  // namespace

std::vector<RowBinding> divide_bindings() {
  std::vector<RowBinding> out;
  out.push_back(op_row("divide", divide::divide_op, "{handle, segments: 2..32767, block?, align?: bool (default true)}",
                       divide_maker(false)));
  out.push_back(op_row("measure", divide::measure_op,
                       "{handle, length, block?, align?: bool (default true), from?: [x, y] (measure from the nearer end)}",
                       divide_maker(true)));
  return out;
}

}  // namespace engine::cmd
