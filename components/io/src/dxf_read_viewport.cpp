// The VIEWPORT arm of the entity conversion, with the frozen-layer merge of layer handles and the
// program's own list of names that had no layer record.
#include "io/dxf_read_viewport.hpp"

#include <cmath>
#include <numbers>
#include <unordered_set>

#include "doc/text_util.hpp"
#include "io/dxf_raw_lookup.hpp"
#include "io/dxf_tags_read.hpp"
#include "io/xdata_lists.hpp"

namespace io::dxf_read {

using quill_dxf::DxfTag;
using quill_dxf::TagSpan;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr std::size_t kFrozenListLimit = 4096;
constexpr std::uint32_t kMaxId = 32767;
constexpr std::int64_t kLocked = 16384, kClipped = 65536, kOff = 131072;

double twist_of(TagSpan tags) {
  double t = std::fmod(tag_f64_or(tags, 51, 0.0) * std::numbers::pi / 180.0, kTwoPi);
  if (t < 0) t += kTwoPi;
  return std::isfinite(t) && t < kTwoPi ? t : 0.0;
}

double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// Names appended once each, by their upper-case form, in the order met.
struct NameSet {
  std::vector<std::string>& out;
  std::unordered_set<std::string> seen;
  void add(const std::string& name) {
    if (seen.insert(doc::ascii_upper(name)).second) out.push_back(name);
  }
};

std::vector<std::string> frozen_layers(TagSpan tags, const DxfReadState& state) {
  std::vector<std::string> out;
  NameSet names{out, {}};
  bool in_group = false;
  for (const DxfTag& t : tags) {
    if (t.code > 999) break;
    if (t.code == 102) {
      in_group = t.value.to_text().starts_with("{");
      continue;
    }
    if (in_group || (t.code != 331 && t.code != 341)) continue;
    auto it = state.layer_names.find(doc::ascii_upper(doc::trim(t.value.to_text())));
    if (it != state.layer_names.end()) names.add(it->second);
  }
  TagSpan list = xdata::named_list(xdata::app_group(tags, "VELLMORE"), "VPFROZEN");
  for (std::size_t i = 0; i < list.size() && i < kFrozenListLimit; ++i)
    if (list[i].code == 1000) names.add(list[i].value.to_text());
  return out;
}

}  // namespace

doc::Viewport convert_viewport(TagSpan tags, const DxfReadState& state) {
  doc::Viewport v;
  v.center = tag_point(tags, 10);
  v.width = tag_f64_or(tags, 40, 1.0);
  v.height = tag_f64_or(tags, 41, 1.0);
  v.view_height = tag_f64_or(tags, 45, 1.0);
  v.twist = twist_of(tags);
  v.view_center = dcs_point_to_wcs(tags, 12, 17, v.twist);
  if (first_tag(tags, 16)) v.view_dir = tag_point(tags, 16);
  v.target = tag_point(tags, 17);
  v.lens = finite_or(tag_f64_or(tags, 42, 50.0), 50.0);
  auto id = tag_int(tags, 69).value_or(0);
  v.id = id >= 1 && id <= kMaxId ? static_cast<std::uint32_t>(id) : 0;
  std::int64_t status = tag_int(tags, 90).value_or(0);
  v.locked = (status & kLocked) != 0;
  v.on = (status & kOff) == 0;
  if (auto clip = tag_text(tags, 340); clip && (status & kClipped))
    if (auto h = doc::Handle::parse_hex(*clip); h && h->value != 0) v.clip = *h;
  v.frozen_layers = frozen_layers(tags, state);
  v.layer_colors = xdata::vp_colours(xdata::named_list(xdata::app_group(tags, "VELLMORE"), "VPCOLORS"));
  return v;
}

}  // namespace io::dxf_read
