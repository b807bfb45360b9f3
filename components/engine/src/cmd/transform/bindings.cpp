// The catalogue rows of the transform and erase operations.
#include "engine/cmd/bindings.hpp"

namespace engine::cmd {

std::vector<RowBinding> transform_bindings() { return {}; }

}  // namespace engine::cmd
