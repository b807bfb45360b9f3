#include "engine/cmd/props/kind_groups.hpp"

namespace engine::props {

std::vector<PropertyGroup> dimension_groups(const DisplayUnits&, std::span<const doc::EntityPtr>) { return {}; }

}  // namespace engine::props
