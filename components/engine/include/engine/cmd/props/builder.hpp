#pragma once
// Turning a list of entity handles into a property sheet, and the row builders the per-kind groups share.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "engine/cmd/props/display.hpp"
#include "engine/cmd/props/sheet.hpp"

namespace engine::props {

// "Line", "Block Reference", "Proxy", ...: the display name of an entity kind.
std::string_view type_name(const doc::EntityKind& kind);

// The sheet of the entities the handles name (duplicates once, unknown handles skipped), narrowed
// to one type when the filter names a type of the selection.
PropertySheet build_property_sheet(const doc::Drawing& drawing, std::span<const doc::Handle> handles,
                                   std::optional<std::string_view> filter);

// A row whose value is shared by all the per-entity values, or varies.
PropertyRow row_from_values(const DisplayUnits& units, std::string_view key, std::string_view label,
                            PropertyKind kind, std::span<const nlohmann::json> values);
PropertyRow annotative_row(std::span<const doc::EntityPtr> entities);
// 0..90 for a set value, else "ByLayer" or "ByBlock".
nlohmann::json transparency_value(const doc::Transparency& t);
// The parts before and after the first "<>"; without one, the whole text is the second part.
std::pair<std::string, std::string> split_at_placeholder(std::string_view post);

// Sets value, varies and display of the row from the per-entity values, keeping its other fields.
void fill_row(PropertyRow& row, const DisplayUnits& units, std::span<const nlohmann::json> values);

}  // namespace engine::props
