#pragma once
// The property sheet: typed, grouped rows describing the properties a set of entities shares, with
// the value they agree on or the mark that they disagree, and its JSON form for automation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::props {

enum class PropertyKind : std::uint8_t {
  Text,
  Contents,
  Number,
  Distance,
  Angle,
  Direction,
  Bool,
  Choice,
  Color,
  Layer,
  Linetype,
  Lineweight,
  Transparency,
  TextStyle,
  DimStyle,
};

// "text", "contents", "number", ... "dimStyle": the kind as clients see it.
std::string_view kind_text(PropertyKind kind);

struct PropertyOption {
  nlohmann::json value;
  std::string label;
};

struct PropertyRow {
  std::string key;
  std::string label;
  PropertyKind kind = PropertyKind::Text;
  nlohmann::json value;  // null when the entities disagree or there is no value
  bool varies = false;
  std::string display;
  bool editable = true;
  std::optional<std::string> note;
  bool overridden = false;
  std::vector<PropertyOption> options;
  bool quick = false;
};

struct PropertyGroup {
  std::string name;
  std::vector<PropertyRow> rows;
};

struct TypeCount {
  std::string type;
  std::uint64_t count = 0;
};

struct PropertySheet {
  std::vector<TypeCount> types;
  std::vector<PropertyGroup> groups;
  std::optional<std::string> filter;
  std::uint64_t count = 0;
};

inline constexpr std::string_view kVaries = "*VARIES*";

// Whether two values count as the same value of a property: numbers agree in their first 12
// significant digits (magnitudes below 1e-12 count as 0); anything else by exact JSON equality.
bool property_values_equal(const nlohmann::json& a, const nlohmann::json& b);

nlohmann::ordered_json to_json(const PropertyRow& row);
nlohmann::ordered_json to_json(const PropertySheet& sheet);

}  // namespace engine::props
