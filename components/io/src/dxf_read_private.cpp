// The records of the OBJECTS section that the drawing model holds: the handle seed, the current multileader
// style and UCS names, named layer states, stored plot-style tables, annotation scales and the named groups.
#include "io/dxf_read_dimassoc.hpp"
#include "io/dxf_read_groups.hpp"
#include "io/dxf_read_objects.hpp"
#include "io/payload_annotation.hpp"
#include "io/payload_records.hpp"

#include "doc/text_util.hpp"

namespace io::dxf_read {

namespace {

const std::string* entry_handle(const ObjectsResult& objects, std::string_view name) {
  for (const auto& [h, n] : objects.entry_names)
    if (n == name) return &h;
  return nullptr;
}

template <class T, class Read>
void take_record(doc::Drawing& d, const ObjectsResult& objects, std::string_view name, std::string_view what,
                 std::vector<T>& to, Read read, std::set<std::string>& taken) {
  const std::string* handle = entry_handle(objects, name);
  auto text = handle ? xrecord_text(objects, name) : std::nullopt;
  if (!text) return;
  if (auto items = read(*text)) {
    to = std::move(*items);
    taken.insert(*handle);
  } else {
    d.notes.push_back("DXF: the " + std::string(what) + " stored in record " + std::string(name) +
                      " cannot be read; the record is kept as it was.");
  }
}

// A record holding one name for a header variable: the trimmed text, when it is not empty.
void take_header_name(doc::Drawing& d, const ObjectsResult& objects, std::string_view name, std::string_view var,
                      std::set<std::string>& taken) {
  const std::string* handle = entry_handle(objects, name);
  auto text = handle ? xrecord_text(objects, name) : std::nullopt;
  if (!text) return;
  taken.insert(*handle);
  std::string_view value = doc::trim(*text);
  if (!value.empty()) d.header.set_text(var, value);
}

}  // namespace

std::set<std::string> read_private_records(doc::Drawing& d, const ObjectsResult& objects) {
  std::set<std::string> taken;
  // The seed record is weighed where the handles are counted; here it only stops being kept.
  if (const std::string* seed = entry_handle(objects, "VELLMORE_HANDSEED")) taken.insert(*seed);
  take_header_name(d, objects, "VELLMORE_MLEADERSTYLE", "CMLEADERSTYLE", taken);
  take_header_name(d, objects, "VELLMORE_UCSNAME", "UCSNAME", taken);
  take_record(d, objects, "VELLMORE_LAYERSTATES", "layer states", d.layer_states, payload::read_layer_states, taken);
  take_record(d, objects, "VELLMORE_PLOTSTYLES", "plot-style tables", d.plot_style_tables, payload::read_plot_styles,
              taken);
  read_groups(d, objects, taken);
  // Dimensions without the program's association list follow the geometry their DIMASSOC objects name.
  for (const auto& tags : objects.dim_assocs) apply_dim_assoc_object(d, tags);
  // Annotation scales name entities and blocks: read once those are in place.
  if (const std::string* handle = entry_handle(objects, "VELLMORE_ANNOTATION"))
    if (auto text = xrecord_text(objects, "VELLMORE_ANNOTATION")) {
      if (auto payload = payload::read_annotation(*text)) {
        payload::apply_annotation(d, *payload);
        taken.insert(*handle);
      } else {
        d.notes.push_back("DXF: the annotation scales stored in record VELLMORE_ANNOTATION cannot be read; the record "
                          "is kept as it was.");
      }
    }
  return taken;
}

}  // namespace io::dxf_read
