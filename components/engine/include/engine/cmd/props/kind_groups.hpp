#pragma once
// The groups a property sheet adds after General when every entity is of one kind.
#include <span>
#include <vector>

#include "doc/entity.hpp"
#include "engine/cmd/props/display.hpp"
#include "engine/cmd/props/sheet.hpp"

namespace engine::props {

// "Text" and "Geometry" of single-line texts.
std::vector<PropertyGroup> text_groups(const DisplayUnits& units, std::span<const doc::EntityPtr> texts);
// "Text" and "Geometry" of multiline texts.
std::vector<PropertyGroup> mtext_groups(const DisplayUnits& units, std::span<const doc::EntityPtr> texts);
// "Misc" and the dimension style field groups of dimensions.
std::vector<PropertyGroup> dimension_groups(const DisplayUnits& units, std::span<const doc::EntityPtr> dims);

}  // namespace engine::props
