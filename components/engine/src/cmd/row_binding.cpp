#include "engine/cmd/bindings.hpp"

namespace engine::cmd {

RowBinding op_row(const char* id, JsonOp run, const char* params_doc, CommandMaker make) {
  RowBinding b;
  b.id = id;
  b.run = std::move(run);
  b.make_command = std::move(make);
  b.params_doc = params_doc;
  return b;
}

}  // namespace engine::cmd
