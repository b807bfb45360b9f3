// Regions kept in DXF as light polylines: the first loop is the record's own polyline, the others are
// listed in its VELLMORE "REGION" list, inline or as handles of the marked "REGIONPART" polylines
// that follow it.
#include <cmath>

#include "doc/entity/region.hpp"
#include "doc/text_util.hpp"
#include "dxf_read_arms.hpp"
#include "io/dxf_raw_lookup.hpp"
#include "io/dxf_tags_read.hpp"

namespace io::dxf_read {

using quill_dxf::DxfTag;

namespace {

constexpr std::size_t kLoopLimit = 9'999;
constexpr std::uint64_t kVertexLimit = 1'000'000;

bool finite(const geom::PolyVertex& v) {
  return std::isfinite(v.p.x) && std::isfinite(v.p.y) && std::isfinite(v.bulge);
}

}  // namespace

RegionMark region_mark(TagSpan tags) {
  TagSpan app = xdata::app_group(tags, "VELLMORE");
  bool region = false;
  for (const DxfTag& t : app) {
    if (t.code != 1000) continue;
    std::string v = t.value.to_text();
    std::string_view s = doc::trim(v);
    // Parts of a region are marked "REGIONPART"; "REGIONPATH" is read as the same marker.
    if (s == "REGIONPART" || s == "REGIONPATH") return RegionMark::Part;
    region = region || s == "REGION";
  }
  return region ? RegionMark::Region : RegionMark::None;
}

doc::Region convert_region(TagSpan tags, const doc::LwPolyline& pl) {
  TagSpan list = xdata::named_list(xdata::app_group(tags, "VELLMORE"), "REGION");
  doc::Region r;
  doc::HatchLoop first;
  for (const geom::PolyVertex& v : pl.vertices)
    if (finite(v)) first.vertices.push_back({v.p, v.bulge, 0.0, 0.0});
  const DxfTag* flag = first_tag(list, 1070);
  first.outer = !flag || flag->value.as_int() != 0;
  r.loops.push_back(std::move(first));
  std::optional<doc::HatchLoop> open;
  bool awaiting_flag = false;
  std::uint64_t taken = 0;
  for (const DxfTag& t : list) {
    if (t.code == 1000 && doc::trim(t.value.to_text()) == "LOOP") {
      if (open) r.loops.push_back(std::move(*open));
      open.reset();
      if (r.loops.size() > kLoopLimit) break;
      open = doc::HatchLoop{};
      awaiting_flag = true;
    } else if (!open) {
      continue;
    } else if (t.code == 1010 && taken < kVertexLimit) {
      open->vertices.push_back({{t.value.as_f64(), 0.0}, 0.0, 0.0, 0.0});
      ++taken;
    } else if (t.code == 1020 && !open->vertices.empty()) {
      open->vertices.back().p.y = t.value.as_f64();
    } else if (t.code == 1040 && !open->vertices.empty()) {
      open->vertices.back().bulge = t.value.as_f64();
    } else if (t.code == 1070 && awaiting_flag) {
      open->outer = t.value.as_int() != 0;
      awaiting_flag = false;
    } else if (t.code == 1005 && open->sources.empty()) {
      // The loop's vertices are those of a marked part polyline; the section reader fills them in.
      if (auto h = doc::Handle::parse_hex(t.value.to_text())) open->sources.push_back(*h);
    }
  }
  if (open) r.loops.push_back(std::move(*open));
  for (doc::HatchLoop& l : r.loops) std::erase_if(l.vertices, [](const geom::PolyVertex& v) { return !finite(v); });
  // Loops listed inline need no part.
  for (doc::HatchLoop& l : r.loops)
    if (!l.vertices.empty()) l.sources.clear();
  return r;
}

void fill_region_parts(doc::Region& r, const std::unordered_map<std::uint64_t, std::vector<geom::PolyVertex>>& parts) {
  for (doc::HatchLoop& l : r.loops) {
    if (l.sources.empty()) continue;
    if (auto it = parts.find(l.sources.front().value); it != parts.end() && l.vertices.empty())
      for (const geom::PolyVertex& v : it->second)
        if (finite(v)) l.vertices.push_back({v.p, v.bulge, 0.0, 0.0});
    l.sources.clear();
  }
  doc::drop_short_loops(r);
}

}  // namespace io::dxf_read
