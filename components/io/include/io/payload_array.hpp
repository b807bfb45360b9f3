#pragma once
// The ARRAY list of an associative array's block record: ArrayParams as JSON in extended data.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/array_params.hpp"
#include "io/dxf_values.hpp"

namespace io::payload {

// Reads the JSON form of ArrayParams; none when it is unreadable (a duplicate key, a missing key
// without default, a value of the wrong type, trailing text other than white space).
std::optional<doc::ArrayParams> array_params_from_json(std::string_view text);

// The valid ArrayParams of a BLOCK_RECORD's VELLMORE "ARRAY" list, read in full, or none.
std::optional<doc::ArrayParams> read_array_list(Tags record);
// Whether the record carries an "ARRAY" list at all (so that a refused one can be reported).
bool has_array_list(Tags record);

// The compact JSON form, keys in their fixed order ("replaced" only when not empty).
std::string array_params_to_json(const doc::ArrayParams& p);
// 1000 "ARRAY", 1002 "{", the JSON in pieces of weight at most 240, 1002 "}" (without the 1001).
std::vector<DxfTag> write_array_list(const doc::ArrayParams& p);

}  // namespace io::payload
