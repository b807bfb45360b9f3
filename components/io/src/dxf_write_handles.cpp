// The writer's own records (tables, table entries, block records, dictionaries, layouts, styles) get
// back the handles they had in the input: what refers to them from outside the file stays valid, and
// a save followed by an open changes no handle that did not have to.
#include <unordered_map>

#include "io/dxf_raw_drawing.hpp"
#include "io/dxf_raw_ident.hpp"
#include "io/dxf_raw_lookup.hpp"
#include "io/dxf_raw_remap.hpp"
#include "io/dxf_write_doc.hpp"

namespace io::dxf_write {

namespace {

std::optional<std::uint64_t> handle_value(const DxfTag& t) {
  if (!t.value.is_text()) return std::nullopt;
  auto h = doc::Handle::parse_hex(t.value.str());
  if (!h) return std::nullopt;
  return h->value;
}

}  // namespace

std::unordered_map<std::uint64_t, std::uint64_t> reuse_input_handles(DxfTags& tags, const doc::Drawing& d) {
  std::unordered_map<std::uint64_t, std::uint64_t> rename;
  if (d.raw->directory.empty()) return rename;
  std::map<doc::RecordIdentity, std::uint64_t> input;
  for (const auto& [h, id] : d.raw->directory) input.emplace(id, h.value);
  // Handles the output holds whatever happens: the drawing's entities (kept unknown ones are put back
  // later) and every record handle written.
  std::unordered_set<std::uint64_t> taken;
  for (const doc::EntityStore* s : dxf_raw::all_entity_stores(d))
    for (const doc::EntityPtr& e : *s) taken.insert(e->handle.value);
  std::vector<dxf_raw::OutputRecord> index = dxf_raw::section_index(tags);
  std::vector<quill_dxf::DxfRecord> lists[3];
  const char* names[3] = {"TABLES", "BLOCKS", "OBJECTS"};
  for (const dxf_raw::OutputRecord& r : index) {
    // Entities are in `taken` already; the records the writer makes for them have handles of its own.
    if (r.section == "ENTITIES" || r.type_text == "SECTION" || r.type_text == "ENDSEC") continue;
    quill_dxf::TagSpan t = dxf_raw::record_tags(r, tags);
    for (int k = 0; k < 3; ++k)
      if (r.section == names[k]) lists[k].push_back({r.type_text, t});
    if (auto h = dxf_raw::record_info(t).handle)
      if (auto v = doc::Handle::parse_hex(*h)) taken.insert(v->value);
  }
  for (const auto& [written, id] : dxf_raw::record_directory(lists[0], lists[1], lists[2])) {
    auto from = doc::Handle::parse_hex(written);
    auto to = input.find(id);
    if (!from || to == input.end() || to->second == from->value || taken.contains(to->second)) continue;
    // The writer's own handles start above every input handle, so the two sets never meet.
    if (!rename.emplace(from->value, to->second).second) continue;
    taken.insert(to->second);
  }
  if (rename.empty()) return rename;
  std::optional<std::size_t> seed_at = dxf_raw::find_handseed(tags);
  for (std::size_t i = 0; i < tags.size(); ++i) {
    DxfTag& t = tags[i];
    if (!(t.code == 5 || t.code == 105 || dxf_raw::is_reference_code(t.code)) || i == seed_at) continue;
    auto v = handle_value(t);
    if (!v) continue;
    if (auto it = rename.find(*v); it != rename.end()) t = DxfTag::text(t.code, hex(it->second));
  }
  return rename;
}

}  // namespace io::dxf_write
