// VIEWPORT records and the overall paper-space viewport added for layouts that have none.
#include "io/dxf_write_viewport.hpp"

#include <cmath>
#include <numbers>

#include "doc/text_util.hpp"
#include "io/dxf_write.hpp"
#include "io/xdata_lists.hpp"
#include "render/scene.hpp"

namespace io::dxf_write {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr std::uint32_t kMaxId = 32767;
constexpr std::int64_t kAlwaysSet = 32768, kLocked = 16384, kClipped = 65536, kOff = 131072;

double norm(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  return r < kTwoPi ? r : 0.0;
}

// The view centre as the file holds it: relative to the target and turned by the twist (the reader
// turns it back and adds the target).
geom::Vec2 view_center_written(const doc::Viewport& vp, double t) {
  double x = vp.view_center.x - vp.target.x, y = vp.view_center.y - vp.target.y;
  double c = std::cos(t), s = std::sin(t);
  geom::Vec2 r{x * c - y * s, x * s + y * c};
  return r.is_finite() ? r : geom::Vec2{x, y};
}

// Whether the clip handle names an entity of model space or of a paper layout, other than itself.
bool clip_exists(const doc::Drawing& d, const doc::Entity& e, const doc::Viewport& vp) {
  if (!vp.clip || *vp.clip == e.handle) return false;
  if (d.model.contains(*vp.clip)) return true;
  for (const doc::PaperLayout& l : d.layouts)
    if (l.entities.contains(*vp.clip)) return true;
  return false;
}

const doc::PaperLayout* overall_viewport_layout(const doc::Drawing& d, const doc::Entity& e) {
  for (const doc::PaperLayout& l : d.layouts) {
    if (!l.entities.contains(e.handle)) continue;
    const doc::Entity* first = nullptr;
    for (const doc::EntityPtr& x : l.entities) {
      const auto* vp = doc::kind_as<doc::Viewport>(*x);
      if (!vp) continue;
      if (vp->id == 1) return nullptr;
      if (!first) first = x.get();
    }
    return first && first->handle == e.handle ? &l : nullptr;
  }
  return nullptr;
}

}  // namespace

quill_dxf::DxfTags vpfrozen_list(const std::vector<std::string>& names) {
  using quill_dxf::DxfTag;
  quill_dxf::DxfTags out;
  out.reserve(3 + names.size());
  out.push_back(DxfTag::text(1000, "VPFROZEN"));
  out.push_back(DxfTag::text(1002, "{"));
  for (const std::string& n : names) out.push_back(DxfTag::text(1000, n));
  out.push_back(DxfTag::text(1002, "}"));
  return out;
}

void write_overall_viewport(TagWriter& w, const doc::Drawing& d, const doc::Entity& e, std::string_view owner) {
  const doc::PaperLayout* layout = overall_viewport_layout(d, e);
  if (!layout) return;
  double pw = 12.0, ph = 9.0;
  if (auto sheet = render::scene::layout_paper(d, layout->name)) pw = sheet->width, ph = sheet->height;
  const doc::PageSetup& ps = layout->page_setup;
  double div = std::isfinite(ps.scale) && !ps.scale_to_fit && ps.scale >= 1e-6 && ps.scale <= 1e6 ? ps.scale : 1.0;
  double width = pw / div, height = ph / div;
  w.push_text(0, "VIEWPORT");
  w.push_text(5, w.alloc_handle());
  w.push_text(330, owner);
  w.push_text(100, "AcDbEntity");
  w.push_int(67, 1);
  w.push_text(8, "0");
  w.push_text(100, "AcDbViewport");
  w.push_point3(10, {width / 2, height / 2, 0.0});
  w.push_real(40, width);
  w.push_real(41, height);
  w.push_int(68, 1);
  w.push_int(69, 1);
  w.push_point2(12, width / 2, height / 2);
  w.push_real(45, height);
  w.push_int(90, kAlwaysSet);
  w.push_text(1001, "VELLMORE");
  w.push_text(1000, "PAPERVIEW");
}

void write_viewport(TagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Viewport& vp,
                    std::string_view owner, bool paper, const WriteContext& ctx) {
  write_overall_viewport(w, d, e, owner);
  w.push_text(0, "VIEWPORT");
  write_entity_head(w, e, owner, paper, "AcDbViewport", ctx);
  double t = norm(vp.twist);
  w.push_point3(10, vp.center);
  w.push_real(40, vp.width);
  w.push_real(41, vp.height);
  w.push_int(68, !vp.on ? 0 : vp.id == 0 ? 1 : std::min(vp.id, kMaxId));
  w.push_int(69, vp.id);
  geom::Vec2 c = view_center_written(vp, t);
  w.push_point2(12, c.x, c.y);
  w.push_point3(16, vp.view_dir);
  w.push_point3(17, vp.target);
  w.push_real(42, vp.lens);
  w.push_real(45, vp.view_height);
  if (t != 0.0) w.push_real(51, degrees(t));
  const std::int32_t frozen_code = ctx.content_version == DwgVersion::AC1015 ? 341 : 331;
  std::vector<std::string> unresolved;
  for (const std::string& name : vp.frozen_layers) {
    auto it = ctx.layer_handles.find(doc::ascii_upper(name));
    if (it != ctx.layer_handles.end()) w.push_text(frozen_code, it->second);
    else unresolved.push_back(name);
  }
  bool clipped = clip_exists(d, e, vp);
  w.push_int(90, kAlwaysSet | (vp.locked ? kLocked : 0) | (clipped ? kClipped : 0) | (vp.on ? 0 : kOff));
  if (clipped) w.push_text(340, hex(vp.clip->value));
  if (unresolved.empty() && vp.layer_colors.empty()) return;
  w.push_text(1001, "VELLMORE");
  auto append = [&](quill_dxf::DxfTags tags) {
    w.tags.insert(w.tags.end(), std::make_move_iterator(tags.begin()), std::make_move_iterator(tags.end()));
  };
  if (!unresolved.empty()) append(vpfrozen_list(unresolved));
  if (!vp.layer_colors.empty()) append(vp_colour_list(vp.layer_colors));
}

}  // namespace io::dxf_write
