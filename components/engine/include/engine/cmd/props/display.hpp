#pragma once
// How property values read on screen under a drawing's unit settings, and the option lists and
// values of dimension style fields.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/cmd/props/sheet.hpp"

namespace doc {
struct Drawing;
}

namespace engine::props {

// The unit settings of one drawing, read from its header each time a sheet is built.
struct DisplayUnits {
  std::int64_t lunits = 2;
  std::int64_t luprec = 4;
  std::int64_t aunits = 0;
  std::int64_t auprec = 0;
  double angbase = 0.0;  // radians
  bool clockwise = false;
  const doc::Drawing* drawing = nullptr;

  static DisplayUnits of(const doc::Drawing& drawing);
};

std::string display_property_value(const DisplayUnits& units, PropertyKind kind, const nlohmann::json& value,
                                   std::span<const PropertyOption> options = {});

enum class DimFieldType : std::uint8_t {
  Distance,
  Number,
  Angle,
  OnOff,
  Choice,
  Precision,
  Color,
  TextStyle,
  Linetype,
  Lineweight,
  Arrowhead,
  DecimalSeparator,
};

struct DimChoice {
  int value;
  std::string_view label;
};

// One field of a dimension style as the property sheet shows it.
struct DimStyleField {
  DimFieldType type = DimFieldType::Number;
  std::span<const DimChoice> choices;
  std::string_view key;
  std::string_view group;
  std::string_view label;
  bool shown = true;
};

// The fixed table of dimension style fields, in row order.
std::span<const DimStyleField> dim_style_fields();
const DimStyleField* dim_style_field(std::string_view key);

struct ArrowheadName {
  std::string_view block;
  std::string_view label;
};
std::span<const ArrowheadName> arrowhead_table();

std::vector<PropertyOption> lineweight_options();
std::vector<PropertyOption> precision_options();
std::vector<PropertyOption> dimension_field_options(const DimStyleField& field);
// The value to show and edit for the field, from a dimension's style values (a style's JSON form).
nlohmann::json dimension_field_value(const DimStyleField& field, const nlohmann::json& style_values);

// Trimmed, leading underscores dropped, letters and digits only, in lower case.
std::string normalize_arrow_name(std::string_view text);
// The table's block name that the text names, else the text as given.
std::string canonical_arrow_name(std::string_view text);

}  // namespace engine::props
