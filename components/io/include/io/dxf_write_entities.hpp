#pragma once
// Entity records written from the model beyond curves and texts: leaders, wipeouts and the kinds that
// follow them. Each writes the whole record after its type name and entity head.
#include "io/dxf_write.hpp"

namespace io::dxf_write {

void write_leader_body(TagWriter& w, const doc::Leader& l);
void write_wipeout_body(TagWriter& w, const doc::Wipeout& wo, const WriteContext& ctx);
void write_spline_body(TagWriter& w, const geom::Spline& s);
// The helix as the spline that traces it, then its own AcDbHelix part.
void write_helix_body(TagWriter& w, const doc::Helix& h);

}  // namespace io::dxf_write
