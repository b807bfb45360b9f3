// DIMENSION records: the record's own groups, then the overrides, associations, arc length and marks
// kept in its extended data.
#include "io/dxf_read_dimension.hpp"

#include <cmath>
#include <numbers>

#include "doc/text_util.hpp"
#include "io/dimstyle_codes.hpp"
#include "io/dxf_raw_lookup.hpp"
#include "io/dxf_read_ocs.hpp"
#include "io/dxf_tags_read.hpp"
#include "quill_dxf/utf8.hpp"

namespace io::dxf_read {

using quill_dxf::DxfTag;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

doc::DimKind kind_of(std::optional<std::int64_t> flags, double rotation) {
  using T = doc::DimKind::Type;
  doc::DimKind k;
  switch (flags.value_or(0) & 0x0F) {
    case 0: k = {T::Linear, rotation, false}; break;
    case 2: k.type = T::Angular; break;
    case 3: k.type = T::Diameter; break;
    case 4: k.type = T::Radius; break;
    case 5: k.type = T::Angular3P; break;
    case 6: k = {T::Ordinate, 0.0, (flags.value_or(0) & 64) != 0}; break;
    case 8: k.type = T::ArcLength; break;
    default: k.type = T::Aligned; break;
  }
  return k;
}

}  // namespace


doc::Dimension convert_dimension(TagSpan tags, const doc::Common& props) {
  doc::Dimension d;
  d.kind = kind_of(tag_int(tags, 70), tag_f64_or(tags, 50, 0.0) * kDeg);
  d.defpt = tag_point(tags, 10);
  d.text_mid = tag_point(tags, 11);
  d.insertion_point = tag_point(tags, 12);
  d.p13 = tag_point(tags, 13);
  d.p14 = tag_point(tags, 14);
  d.p15 = tag_point(tags, 15);
  d.p16 = tag_point(tags, 16);
  if (props.extrusion.z < 0) d.text_mid = ocs::to_wcs(props.extrusion, d.text_mid);
  d.text = decode_carets(tag_text(tags, 1).value_or(""), false);
  d.style = tag_text(tags, 3).value_or("Standard");
  d.measurement = tag_f64_or(tags, 42, 0.0);
  d.text_rotation = tag_f64_or(tags, 53, 0.0) * kDeg;
  d.user_text_pos = (tag_int(tags, 70).value_or(0) & 128) != 0;
  if (auto b = tag_text(tags, 2); b && !b->empty()) d.block = *b;
  return d;
}

void finish_dimension(TagSpan tags, doc::Dimension& d, const DxfReadState& state) {
  TagSpan acad = xdata::app_group(tags, "ACAD");
  d.overrides = dimstyle::read_dimvars_list(xdata::named_list(acad, "DSTYLE"), state.text_style_names,
                                            state.block_record_names, state.linetype_names);
  d.assoc = xdata::read_assoc_list(tags);
  if (auto p = xdata::read_arclen_list(tags)) {
    d.kind = doc::DimKind{doc::DimKind::Type::ArcLength, 0.0, false};
    d.p15 = *p;
  }
  d.marks = xdata::read_marks_list(tags);
  using T = doc::DimKind::Type;
  if (d.kind.type != T::Linear && d.kind.type != T::Aligned) return;
  auto oblique = tag_f64(tags, 52);
  if (!oblique) return;
  double r = std::fmod(*oblique, 180.0);
  if (r < 0) r += 180.0;
  if (r == 0.0) return;
  double base = d.kind.type == T::Linear ? d.kind.rotation
                                         : norm_angle(std::atan2(d.p14.y - d.p13.y, d.p14.x - d.p13.x));
  d.marks.oblique = norm_angle(base + *oblique * kDeg);
}

}  // namespace io::dxf_read
