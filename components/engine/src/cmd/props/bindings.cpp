// The catalogue rows of the property sheet and property commands.
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/props/ops.hpp"

namespace engine::cmd {

std::vector<RowBinding> props_bindings() {
  std::vector<RowBinding> rows;
  rows.push_back(op_row("properties.describe", props::describe_op, "{handles?: [hex], handle?: hex, type?: text}"));
  return rows;
}

}  // namespace engine::cmd
