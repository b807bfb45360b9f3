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
// One closed LWPOLYLINE per loop (none for a region without loops); the first has the region's handle.
void write_region(TagWriter& w, const doc::Entity& e, const doc::Region& r, std::string_view owner, bool paper,
                  const WriteContext& ctx);
// Each boundary object of an associative hatch lists the hatch among its reactors, so that the hatch
// may name it back (a hatch names only boundary objects that name it).
void add_hatch_reactors(TagWriter& w, const doc::Drawing& d);
void write_hatch_body(TagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Hatch& h);

}  // namespace io::dxf_write
