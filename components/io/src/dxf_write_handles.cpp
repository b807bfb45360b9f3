// The writer's own records (tables, table entries, block records, dictionaries, layouts, styles) get
// back the handles they had in the input: what refers to them from outside the file stays valid, and
// a save followed by an open changes no handle that did not have to.
#include <map>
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
  // Handles the output holds whatever happens: every record handle written outside the entities, and
  // the drawing's entities (kept unknown ones are put back later), asked of the stores when needed.
  std::unordered_set<std::uint64_t> taken;
  dxf_raw::StoreWalk stores = dxf_raw::all_entity_stores(d);
  auto entity_holds = [&](std::uint64_t h) {
    for (const doc::EntityStore* s : stores)
      if (s->contains(doc::Handle(h))) return true;
    return false;
  };
  // One walk over the tags that looks only at the records of TABLES and OBJECTS and at BLOCK/ENDBLK:
  // the entity records, nearly all of the file, are passed over without making anything of them.
  std::vector<quill_dxf::DxfRecord> lists[3];
  int section = -1;
  for (std::size_t i = 0; i < tags.size();) {
    std::size_t end = i + 1;
    while (end < tags.size() && tags[end].code != 0) ++end;
    std::string_view type = tags[i].code == 0 && tags[i].value.is_text() ? tags[i].value.str() : std::string_view();
    if (type == "SECTION") {
      std::string_view name = end > i + 1 && tags[i + 1].value.is_text() ? tags[i + 1].value.str() : "";
      section = name == "TABLES" ? 0 : name == "BLOCKS" ? 1 : name == "OBJECTS" ? 2 : -1;
    } else if (type == "ENDSEC") {
      section = -1;
    } else if (section >= 0 && (section != 1 || type == "BLOCK" || type == "ENDBLK")) {
      quill_dxf::TagSpan t(tags.data() + i + 1, end - i - 1);
      lists[section].push_back({std::string(type), t});
      if (auto h = dxf_raw::record_info(t).handle)
        if (auto v = doc::Handle::parse_hex(*h)) taken.insert(v->value);
    }
    i = end;
  }
  // The writer's own handles start above every input handle, so a written handle and the input handle
  // it takes never meet.
  auto take = [&](std::string_view written, std::uint64_t input_handle) {
    auto from = doc::Handle::parse_hex(written);
    if (!from || from->value == input_handle || input_handle == 0 || taken.contains(input_handle) ||
        entity_holds(input_handle))
      return;
    if (rename.emplace(from->value, input_handle).second) taken.insert(input_handle);
  };
  dxf_raw::RecordDirectory written_dir = dxf_raw::record_directory(lists[0], lists[1], lists[2]);
  for (const auto& [written, id] : written_dir)
    if (auto to = input.find(id); to != input.end()) take(written, to->second);
  // Extension dictionaries of table entries (the draw order of a block record, say), and the entries
  // of those that the input's dictionary names alike.
  std::unordered_map<std::string, quill_dxf::TagSpan> objects;
  for (const quill_dxf::DxfRecord& r : lists[2])
    if (auto h = dxf_raw::record_info(r.tags).handle) objects.emplace(*h, r.tags);
  for (const quill_dxf::DxfRecord& r : lists[0]) {
    dxf_raw::RecordInfo info = dxf_raw::record_info(r.tags);
    if (!info.handle || !info.xdictionary) continue;
    auto id = written_dir.find(*info.handle);
    if (id == written_dir.end()) continue;
    auto extras = d.raw->entry_extras.find(id->second);
    if (extras == d.raw->entry_extras.end() || !extras->second.has_xdictionary) continue;
    const doc::Handle kept = extras->second.xdictionary;
    take(*info.xdictionary, kept.value);
    auto written_dict = objects.find(*info.xdictionary);
    if (written_dict == objects.end()) continue;
    for (const doc::KeptObject& o : d.raw->objects) {
      if (o.handle != kept) continue;
      quill_dxf::DxfTags typed;
      for (const doc::RawTag& t : o.tags) typed.push_back(dxf_raw::typed_tag(t));
      std::map<std::string, std::string> kept_entries;
      for (auto& [name, h] : dxf_raw::dictionary_entries(typed)) kept_entries.emplace(std::move(name), std::move(h));
      for (const auto& [name, h] : dxf_raw::dictionary_entries(written_dict->second))
        if (auto k = kept_entries.find(name); k != kept_entries.end())
          if (auto v = doc::Handle::parse_hex(k->second)) take(h, v->value);
      break;
    }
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
