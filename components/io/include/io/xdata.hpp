#pragma once
// Extended data of DXF records (one application's group and the named lists in it come from the
// tag readers) and the owner handle of a record.
#include <optional>
#include <string>
#include <string_view>

#include "io/dxf_raw_lookup.hpp"
#include "io/dxf_tags_read.hpp"
#include "io/dxf_values.hpp"

namespace io::dxf_read {

// The owner handle of an entity record as written: the first code 330 outside the 102 groups,
// before the extended data.
std::optional<std::string> entity_owner(Tags tags);
// The owner handle of an object record, upper-cased: the first code 330 outside the 102 groups,
// before the first subclass marker.
std::optional<std::string> object_owner(Tags tags);

}  // namespace io::dxf_read
