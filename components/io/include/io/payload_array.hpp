#pragma once
// The ARRAY list of an associative array's block record: ArrayParams as JSON in extended data.
#include <optional>
#include <string_view>

#include "doc/array_params.hpp"
#include "io/dxf_values.hpp"

namespace io::payload {

// Reads the JSON form of ArrayParams; none when it is unreadable (a duplicate key, a missing key
// without default, a value of the wrong type, trailing text other than white space).
std::optional<doc::ArrayParams> array_params_from_json(std::string_view text);

// The valid ArrayParams of a BLOCK_RECORD's VELLMORE "ARRAY" list, or none.
std::optional<doc::ArrayParams> read_array_list(Tags record);

}  // namespace io::payload
