#pragma once
// JSON forms of the dynamic-block values, property rows and reference grips that the automation
// operations return.
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "doc/dynamic_block.hpp"

namespace doc {

// {"type": "text", "value"}, {"type": "point", "at"} or {"type": "points", "base", "end"}; points as {x, y, z}.
nlohmann::ordered_json param_value_to_json(const ParamValue& v);
// None when the object is not one of those forms (a coordinate that is not a number included).
std::optional<ParamValue> param_value_from_json(const nlohmann::json& j);
// {"name", "value", "choices", "editable"}.
nlohmann::ordered_json property_to_json(const DynamicProperty& p);
// {"node", "part", "shape", "at": [x, y], "dir": [x, y], "property", "choices" (only when not empty)}.
nlohmann::ordered_json grip_to_json(const ReferenceGrip& g);

}  // namespace doc
