// The drawing's annotation scale list written as SCALE objects under ACAD_SCALELIST.
#include "io/dxf_write_scales.hpp"

#include <set>

#include "doc/text_util.hpp"
#include "io/dxf_write.hpp"
#include "io/dxf_write_image.hpp"

namespace io::dxf_write {

std::vector<std::string> scale_entry_names(const doc::Drawing& d) {
  // Input scale name (upper case) -> its entry name, from the kept SCALE objects and the directory.
  std::map<std::string, std::string> input;
  if (d.raw)
    for (const doc::KeptObject& o : d.raw->objects) {
      if (o.type_name != "SCALE") continue;
      auto id = d.raw->directory.find(o.handle);
      if (id == d.raw->directory.end() || id->second.type != "NOD/ACAD_SCALELIST") continue;
      for (const doc::RawTag& t : o.tags)
        if (t.code == 300) {
          input.emplace(doc::ascii_upper(doc::trim(t.value)), id->second.name);
          break;
        }
    }
  std::vector<std::string> out(d.anno_scales.size());
  std::set<std::string> used;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (auto it = input.find(doc::ascii_upper(doc::trim(d.anno_scales[i].name)));
        it != input.end() && used.insert(it->second).second)
      out[i] = it->second;
  std::size_t next = 0;
  for (std::string& name : out) {
    while (name.empty()) {
      std::string candidate = "A" + std::to_string(next++);
      if (used.insert(candidate).second) name = std::move(candidate);
    }
  }
  return out;
}

quill_dxf::DxfTags write_scale_objects(std::span<const doc::AnnoScale> scales, const ScaleObjects& objects,
                                       std::string_view owner) {
  TagWriter w;
  const std::size_t n = std::min({scales.size(), objects.handles.size(), objects.entries.size()});
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::size_t i = 0; i < n; ++i) entries.emplace_back(objects.entries[i], objects.handles[i]);
  push_object_dictionary(w, objects.dictionary, owner, entries);
  for (std::size_t i = 0; i < n; ++i) {
    const doc::AnnoScale& s = scales[i];
    push_dictionary_member(w, "SCALE", objects.handles[i], objects.dictionary, "AcDbScale");
    w.push_int(70, 0);
    w.push_text(300, doc::trim(s.name));
    w.push_real(140, s.paper_units);
    w.push_real(141, s.drawing_units);
    w.push_int(290, s.paper_units == s.drawing_units ? 1 : 0);
  }
  return std::move(w.tags);
}

}  // namespace io::dxf_write
