#pragma once
// Extended data of DXF records: one application's group, named lists inside it, and the owner
// handle of a record.
#include <optional>
#include <string>
#include <string_view>

#include "io/dxf_tags_read.hpp"
#include "io/dxf_values.hpp"

namespace io::xdata {

// Inside one application's group: the tags of the list opened by the first code-1000 string equal
// to the name (trimmed, ASCII case-insensitive) and a code-1002 "{", up to its matching "}" or the
// end. Empty when that first string is not followed by "{".
Tags named_list(Tags group, std::string_view name);

}  // namespace io::xdata

namespace io::dxf_read {

// The owner handle of an entity record as written: the first code 330 outside the 102 groups,
// before the extended data.
std::optional<std::string> entity_owner(Tags tags);
// The owner handle of an object record, upper-cased: the first code 330 outside the 102 groups,
// before the first subclass marker.
std::optional<std::string> object_owner(Tags tags);

}  // namespace io::dxf_read
