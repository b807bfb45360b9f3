#pragma once
// The groups a property sheet adds after General when every entity is of one kind.
#include <optional>
#include <span>
#include <vector>

#include "doc/drawing.hpp"
#include "engine/cmd/props/display.hpp"
#include "engine/cmd/props/sheet.hpp"

namespace engine::props {

// One option per text style of the drawing, in table order.
std::vector<PropertyOption> text_style_options(const doc::Drawing& drawing);
// The alignment points when every text is aligned or fit and has one; none otherwise.
std::optional<std::vector<geom::Vec3>> aligned_text_points(std::span<const doc::Text* const> texts);

// "Text" and "Geometry" of single-line texts.
std::vector<PropertyGroup> text_groups(const DisplayUnits& units, std::span<const doc::EntityPtr> texts);
// "Text" and "Geometry" of multiline texts.
std::vector<PropertyGroup> mtext_groups(const DisplayUnits& units, std::span<const doc::EntityPtr> texts);
// "Misc" and the dimension style field groups of dimensions.
std::vector<PropertyGroup> dimension_groups(const DisplayUnits& units, std::span<const doc::EntityPtr> dims);

}  // namespace engine::props
