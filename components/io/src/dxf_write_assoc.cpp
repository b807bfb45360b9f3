// The associated points of a dimension, kept in the program's extended data of the DIMENSION record.
#include <algorithm>
#include <cstdint>

#include "io/dxf_write_text.hpp"

namespace io::dxf_write {

quill_dxf::DxfTags assoc_list(const std::vector<doc::DimAssoc>& assoc) {
  if (assoc.empty()) return {};
  using Type = doc::AssocSnap::Type;
  TagWriter w;
  w.push_text(1000, "ASSOC");
  w.push_text(1002, "{");
  for (const doc::DimAssoc& a : assoc) {
    w.push_text(1002, "{");
    w.push_text(1000, a.point);
    w.push_handle(1005, a.handle);
    w.push_int(1070, static_cast<std::int64_t>(a.snap.type));
    if (a.snap.type == Type::OnCircle) w.push_real(1040, a.snap.angle);
    else if (a.snap.type == Type::Intersection) w.push_handle(1005, a.snap.other);
    else if (a.snap.type == Type::Vertex)
      w.push_int(1071, static_cast<std::int64_t>(std::min<std::uint64_t>(a.snap.index, 2'147'483'647)));
    w.push_text(1002, "}");
  }
  w.push_text(1002, "}");
  return std::move(w.tags);
}

}  // namespace io::dxf_write
