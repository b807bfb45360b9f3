#pragma once
// The one table between DIMSTYLE group codes and dimension-style field keys, with the value
// conversions both ways. Readers of DIMSTYLE records, DIMVARS lists and dimension overrides and
// the DXF writers all walk it.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include <nlohmann/json.hpp>

#include "io/dxf_values.hpp"

namespace io::dimstyle {

enum class DimValueKind : std::uint8_t {
  Real,
  Integer,
  Boolean,
  Text,
  Color,
  Character,
  TextStyleRef,
  BlockRef,
  LinetypeRef,
  Angle
};

struct CodeField {
  const char* key;
  std::uint32_t code;
  DimValueKind kind;
};

// The 69 rows in the order the writers emit them.
std::span<const CodeField> code_table();
// The row of a group code, or none.
std::optional<CodeField> code_field(std::int64_t code);

// Upper-cased handle text -> name.
using NameMap = std::unordered_map<std::string, std::string>;

// The JSON value of a field from a DXF tag; none when the value is not acceptable.
std::optional<nlohmann::json> value_from_tag(DimValueKind kind, const DxfTag& tag, const NameMap& style_names,
                                             const NameMap& block_record_names, const NameMap& linetype_names);

// What a writer emits with the field's group code.
struct HandleText {
  std::string value;
  friend bool operator==(const HandleText&, const HandleText&) = default;
};
using TagValue = std::variant<double, std::int64_t, std::string, HandleText>;

// Name -> handle text look-ups the writers supply.
using HandleLookup = std::function<std::optional<std::string>(std::string_view)>;
// A look-up in a map from upper-case names to handle texts; the map must outlive it.
HandleLookup upper_name_lookup(const std::map<std::string, std::string>& handles);

std::optional<TagValue> value_to_tag(DimValueKind kind, const nlohmann::json& value, const HandleLookup& text_style,
                                     const HandleLookup& block, const HandleLookup& linetype);

// The value a dimension style really stores for a DIMxxx variable or field key; none when refused.
std::optional<nlohmann::json> canonical_value(std::string_view variable, const nlohmann::json& value);

// A DIMVARS list of extended data: (1070 group code, value tag) pairs, at most 8,192 tags walked.
std::map<std::string, nlohmann::json> read_dimvars_list(Tags list, const NameMap& style_names,
                                                        const NameMap& block_record_names,
                                                        const NameMap& linetype_names);

}  // namespace io::dimstyle
