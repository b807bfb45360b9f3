// The common start of every entity record: handle, reactors, owner and the shared properties.
#include <cmath>

#include "doc/text_util.hpp"
#include "io/dxf_write.hpp"

namespace io::dxf_write {

void write_property_tags(TagWriter& w, const doc::Common& c, const WriteContext&) {
  w.push_text(8, c.layer);
  // Written unless it is exactly the default, so that a name in other letter case reads back the same.
  if (c.linetype != "ByLayer") w.push_text(6, c.linetype);
  if (c.color.kind != doc::Color::Kind::ByLayer) push_color(w, c.color, 62, 420);
  if (c.lineweight.kind != doc::Lineweight::Kind::ByLayer) w.push_int(370, lineweight_code(c.lineweight));
}

std::map<std::string, std::string> kept_plot_styles(const doc::RawDxf& raw) {
  std::map<std::string, std::string> out;
  std::optional<doc::Handle> dict;
  for (const auto& [name, h] : raw.root_entries)
    if (doc::iequals(doc::trim(name), "ACAD_PLOTSTYLENAME")) dict = h;
  if (!dict) return out;
  for (const doc::KeptObject& o : raw.objects) {
    if (o.handle != *dict) continue;
    std::optional<std::string> pending;
    for (const doc::RawTag& t : o.tags) {
      if (t.code >= 1000) break;
      if (t.code == 3) pending = t.value;
      else if ((t.code == 350 || t.code == 360) && pending) {
        out.emplace(doc::ascii_upper(*pending), std::string(doc::trim(t.value)));
        pending.reset();
      }
    }
  }
  return out;
}

void write_sub_record_head(TagWriter& w, std::string_view type, doc::Handle owner, bool paper, std::string_view layer) {
  w.push_text(0, type);
  w.push_text(5, w.sub_record_handle());
  w.push_handle(330, owner);
  w.push_text(100, "AcDbEntity");
  if (paper) w.push_int(67, 1);
  if (!layer.empty()) w.push_text(8, layer);
}

void write_entity_head(TagWriter& w, const doc::Entity& e, std::string_view owner, bool paper,
                       std::string_view subclass, const WriteContext& ctx) {
  w.push_handle(5, e.handle);
  if (auto it = w.reactors.find(e.handle.value); it != w.reactors.end() && !it->second.empty())
    w.push_brace_group("ACAD_REACTORS", 330, it->second);
  w.push_text(330, owner);
  w.push_text(100, "AcDbEntity");
  if (paper) w.push_int(67, 1);
  write_property_tags(w, e.common, ctx);
  const doc::Common& c = e.common;
  if (std::fabs(c.ltscale - 1.0) > 1e-12) w.push_real(48, c.ltscale);
  if (!c.visible) w.push_int(60, 1);
  if (auto t = transparency_code(c.transparency)) w.push_int(440, *t);
  if (doc::iequals(c.plot_style, "ByBlock")) w.push_int(380, 1);
  else if (!ctx.plot_styles.empty() && !doc::iequals(c.plot_style, "ByLayer"))
    if (auto it = ctx.plot_styles.find(doc::ascii_upper(c.plot_style)); it != ctx.plot_styles.end())
      w.push_text(390, it->second);
  if (!subclass.empty()) w.push_text(100, subclass);
}

}  // namespace io::dxf_write
