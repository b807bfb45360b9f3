// Block references, leaders, tolerances and wipeouts.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dxf_read_arms.hpp"
#include "io/dxf_read_ocs.hpp"
#include "io/dxf_tags_read.hpp"

namespace io::dxf_read {

using quill_dxf::DxfTag;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr std::size_t kToleranceText = 4096;

std::uint32_t count_of(TagSpan tags, std::int32_t code) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(tag_int(tags, code).value_or(1), 1, 10000));
}

}  // namespace

bool is_straight_down(geom::Vec3 n) { return n.z < 0 && std::hypot(n.x, n.y) <= 0.001 * std::fabs(n.z); }

doc::Insert convert_insert(TagSpan tags, const doc::Common& props) {
  doc::Insert ins;
  ins.block = tag_text(tags, 2).value_or("");
  ins.insert = tag_point(tags, 10);
  ins.scale = {tag_f64_or(tags, 41, 1.0), tag_f64_or(tags, 42, 1.0), tag_f64_or(tags, 43, 1.0)};
  ins.rotation = tag_f64_or(tags, 50, 0.0) * kDeg;
  ins.col_spacing = tag_f64_or(tags, 44, 0.0);
  ins.row_spacing = tag_f64_or(tags, 45, 0.0);
  ins.cols = count_of(tags, 70);
  ins.rows = count_of(tags, 71);
  // A reference seen from below is a mirrored one: keep it in world terms with a negative X scale.
  if (is_straight_down(props.extrusion)) {
    ins.insert = ocs::to_wcs(props.extrusion, ins.insert);
    ins.scale.x = -ins.scale.x;
    ins.rotation = -ins.rotation;
    ins.col_spacing = -ins.col_spacing;
  }
  return ins;
}

doc::Leader convert_leader(TagSpan tags) {
  doc::Leader l;
  std::size_t n = 0;
  for (const DxfTag& t : tags) n += t.code == 10;
  l.vertices.reserve(n);
  bool have_y = false, have_z = false;
  for (const DxfTag& t : tags) {
    if (t.code == 10) {
      l.vertices.push_back({t.value.as_f64(), 0.0, 0.0});
      have_y = have_z = false;
    } else if (t.code == 20 && !l.vertices.empty() && !have_y) {
      l.vertices.back().y = t.value.as_f64();
      have_y = true;
    } else if (t.code == 30 && !l.vertices.empty() && !have_z) {
      l.vertices.back().z = t.value.as_f64();
      have_z = true;
    }
  }
  l.arrow = !first_tag(tags, 71) || tag_int(tags, 71).value_or(0) != 0;
  l.spline = first_tag(tags, 72) && tag_int(tags, 72).value_or(0) != 0;
  l.style = tag_text(tags, 3).value_or("Standard");
  return l;
}

doc::Tolerance convert_tolerance(TagSpan tags) {
  doc::Tolerance t;
  t.insert = tag_point(tags, 10);
  geom::Vec3 d = first_tag(tags, 11) ? tag_point(tags, 11) : geom::Vec3{1.0, 0.0, 0.0};
  t.dir = std::hypot(d.x, d.y) <= 1e-12 ? geom::Vec3{1.0, 0.0, 0.0} : d;
  t.style = tag_text(tags, 3).value_or("Standard");
  t.text = tag_text(tags, 1).value_or("");
  if (t.text.size() > kToleranceText) {
    std::size_t cut = kToleranceText;
    while (cut > 0 && (static_cast<unsigned char>(t.text[cut]) & 0xC0) == 0x80) --cut;
    t.text.resize(cut);
  }
  return t;
}

doc::Wipeout convert_wipeout(TagSpan tags) {
  return doc::Wipeout{wipeout_clip_points(tag_point(tags, 10), tag_point(tags, 11), tag_point(tags, 12),
                                          tag_points(tags, 14))};
}

}  // namespace io::dxf_read
