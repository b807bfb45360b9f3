#include "engine/cmd/props/kind_groups.hpp"

namespace engine::props {

std::vector<PropertyGroup> text_groups(const DisplayUnits&, std::span<const doc::EntityPtr>) { return {}; }
std::vector<PropertyGroup> mtext_groups(const DisplayUnits&, std::span<const doc::EntityPtr>) { return {}; }

}  // namespace engine::props
