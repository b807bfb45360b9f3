#pragma once
// The HEADER section: every variable that can be interpreted goes into the header variables.
#include "doc/header_vars.hpp"
#include "io/dxf_values.hpp"

namespace io::dxf_read {

void read_header(Tags section, doc::HeaderVars& header);

}  // namespace io::dxf_read
