#pragma once
// Entity records written from the model beyond curves and texts: leaders, wipeouts and the kinds that
// follow them. Each writes the whole record after its type name and entity head.
#include "io/dxf_write.hpp"

namespace io::dxf_write {

void write_leader_body(TagWriter& w, const doc::Leader& l);
void write_wipeout_body(TagWriter& w, const doc::Wipeout& wo, const WriteContext& ctx);

}  // namespace io::dxf_write
