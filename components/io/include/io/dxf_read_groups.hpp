#pragma once
// GROUP objects into the drawing's named groups.
#include <set>
#include <string>

#include "doc/drawing.hpp"
#include "io/dxf_read_objects.hpp"

namespace io::dxf_read {

// Each GROUP object listed in a dictionary becomes a group under its entry name, with the members that
// name entities of model space or a paper layout; a later group of the same name (ASCII case ignored)
// replaces an earlier one. The handles of the objects read go into `taken`: the writer writes the
// groups from the model.
void read_groups(doc::Drawing& d, const ObjectsResult& objects, std::set<std::string>& taken);

}  // namespace io::dxf_read
