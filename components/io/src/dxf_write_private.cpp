// The program's own records: data the drawing holds that DXF has no record for, kept as JSON texts.
#include "io/dxf_write_doc.hpp"
#include "io/payload_annotation.hpp"
#include "io/payload_records.hpp"

#include "doc/text_util.hpp"

namespace io::dxf_write {

std::vector<PrivateRecord> private_records(TagWriter& w, const doc::Drawing& d) {
  std::vector<PrivateRecord> out;
  auto add = [&](const char* name, std::optional<std::vector<std::string>> texts) {
    if (texts) out.push_back({w.alloc_handle(), name, std::move(*texts)});
  };
  // The drawing's own seed: the next open starts its handles here, not above the writer's own records.
  add("VELLMORE_HANDSEED", std::vector<std::string>{hex(d.handle_seed)});
  auto header_text = [&](std::string_view var) -> std::optional<std::vector<std::string>> {
    const doc::HeaderValue* v = d.header.get(var);
    const std::string* t = v ? v->if_text() : nullptr;
    if (!t || (var == "UCSNAME" && doc::trim(*t).empty())) return std::nullopt;
    return std::vector<std::string>{*t};
  };
  add("VELLMORE_MLEADERSTYLE", header_text("CMLEADERSTYLE"));
  add("VELLMORE_UCSNAME", header_text("UCSNAME"));
  add("VELLMORE_LAYERSTATES", payload::layer_state_record(d.layer_states));
  add("VELLMORE_PLOTSTYLES", payload::plot_style_record(d.plot_style_tables));
  add("VELLMORE_ANNOTATION", payload::annotation_record(d));
  return out;
}

void write_private_record(TagWriter& w, const PrivateRecord& r, std::string_view root) {
  w.push_text(0, "XRECORD");
  w.push_text(5, r.handle);
  w.push_brace_group("ACAD_REACTORS", 330, {std::string(root)});
  w.push_text(330, root);
  w.push_text(100, "AcDbXrecord");
  w.push_int(280, 1);
  for (const std::string& t : r.texts) w.push_text(1, t);
}

}  // namespace io::dxf_write
