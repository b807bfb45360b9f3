#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "doc/text_util.hpp"
#include "io/dxf_raw.hpp"
#include "io/dxf_raw_ident.hpp"
#include "io/dxf_raw_remap.hpp"
#include "io/dxf_read_entities.hpp"

namespace io::dxf_raw {

using quill_dxf::DxfRecord;
using quill_dxf::DxfSection;
using quill_dxf::DxfTag;
using quill_dxf::TagSpan;

namespace {

const DxfSection* section_named(const std::vector<DxfSection>& sections, std::string_view name, bool any_case) {
  for (const DxfSection& s : sections)
    if (any_case ? doc::iequals(s.name, name) : s.name == name) return &s;
  return nullptr;
}

std::vector<DxfRecord> records_of(const std::vector<DxfSection>& sections, std::string_view name) {
  const DxfSection* s = section_named(sections, name, false);
  return s ? quill_dxf::records(s->tags) : std::vector<DxfRecord>{};
}

bool is_dictionary(std::string_view type) { return type == "DICTIONARY" || type == "ACDBDICTIONARYWDFLT"; }

// The extended-data blocks of other applications that are kept with a converted record.
std::vector<doc::RawTag> kept_xdata(std::string_view type, TagSpan tags) {
  std::vector<doc::RawTag> out;
  std::size_t i = 0, n = tags.size();
  while (i < n && tags[i].code != 1001) ++i;
  while (i < n) {
    std::size_t j = i + 1;
    while (j < n && tags[j].code != 1001) ++j;
    TagSpan block = tags.subspan(i, j - i);
    std::string app = doc::ascii_upper(doc::trim(block[0].value.to_text()));
    bool keep = !app.empty() && app != "VELLMORE" && app != "ACADANNOTATIVE" && app != "ACCMTRANSPARENCY" &&
                app != "ACAECLAYERSTANDARD" && !(app == "ACAD" && (type == "DIMSTYLE" || type == "DIMENSION"));
    int depth = 0;
    for (std::size_t k = 1; keep && k < block.size(); ++k) {
      const DxfTag& t = block[k];
      if (t.code < 1000) keep = false;
      if (t.code == 1002) {
        std::string_view v = t.value.str();
        if (v == "{") ++depth;
        else if (v == "}" && --depth < 0) keep = false;
      }
    }
    if (depth != 0) keep = false;
    if (keep && out.size() + block.size() <= kMaxXdataTags) {
      auto raw = dxf_read::raw_tags(block);
      out.insert(out.end(), std::make_move_iterator(raw.begin()), std::make_move_iterator(raw.end()));
    }
    i = j;
  }
  return out;
}

// Whether a tag is one that extras_of keeps from an entity record: a 102 group (reactors, extension
// dictionary), extended data, the 284/347 properties or a colour-book name. Most records hold none,
// and for them the identity is not worked out at all.
bool may_carry_extras(const DxfTag& t) {
  return t.code == 102 || t.code == 1001 || t.code == 284 || t.code == 347 || t.code == 430;
}

// An INSERT or POLYLINE and the ATTRIB, VERTEX and SEQEND records that follow it.
bool is_sequence_record(std::string_view kind) {
  return doc::iequals(kind, "INSERT") || doc::iequals(kind, "POLYLINE") || doc::iequals(kind, "ATTRIB") ||
         doc::iequals(kind, "VERTEX") || doc::iequals(kind, "SEQEND");
}

// Calls visit(record) for each record of a section's tags that holds a tag extras_of keeps or is part
// of a sequence, walking
// the tags once without cutting the whole section into records.
template <class Visit>
void records_with_extras(TagSpan tags, Visit&& visit) {
  std::size_t n = tags.size(), i = 0;
  while (i < n && tags[i].code != 0) ++i;
  while (i < n) {
    std::size_t j = i + 1;
    bool carries = false;
    const quill_dxf::DxfValue& kind = tags[i].value;
    // Members of a sequence and their owners are always visited: the members' handles are kept.
    if (kind.is_text()) carries = is_sequence_record(kind.str());
    for (; j < n && tags[j].code != 0; ++j) carries = carries || may_carry_extras(tags[j]);
    if (carries) {
      const quill_dxf::DxfValue& v = tags[i].value;
      visit(DxfRecord{v.is_text() ? std::string(v.str()) : v.to_text(), tags.subspan(i + 1, j - i - 1)});
    }
    i = j;
  }
}

bool has_extras(const doc::KeptExtras& e, bool count_xdata) {
  return e.has_xdictionary || !e.reactors.empty() || !e.tags.empty() || e.color_book || (count_xdata && !e.xdata.empty());
}

}  // namespace

namespace {

// record_extras for a record whose identity was already read.
doc::KeptExtras extras_of(std::string_view type, TagSpan tags, const RecordInfo& info, bool entity_mode, bool suppress,
                          const std::set<std::string>& kept) {
  doc::KeptExtras x;
  if (info.xdictionary && kept.contains(*info.xdictionary)) {
    if (auto h = nonzero_handle(*info.xdictionary)) {
      x.has_xdictionary = true;
      x.xdictionary = *h;
    }
  }
  for (const std::string& r : info.reactors)
    if (kept.contains(r))
      if (auto h = doc::Handle::parse_hex(r)) x.reactors.push_back(*h);
  if (x.has_xdictionary && !x.reactors.empty())
    for (const DxfTag& t : tags) {
      if (t.code > 999) break;
      if (t.code != 102) continue;
      std::string_view group = doc::trim(t.value.str());
      if (group == "{ACAD_REACTORS") break;
      if (group == "{ACAD_XDICTIONARY") {
        x.xdictionary_first = true;
        break;
      }
    }
  x.xdata = kept_xdata(type, tags);
  if (suppress) return x;
  std::size_t begin = 0, end = 0;
  if (entity_mode) {
    std::size_t i = 0;
    while (i < tags.size() && !(tags[i].code == 100 && doc::trim(tags[i].value.str()) == "AcDbEntity")) ++i;
    if (i < tags.size()) {
      begin = i + 1;
      end = begin;
      while (end < tags.size() && tags[end].code != 100 && tags[end].code <= 999) ++end;
    }
  } else if (type == "LAYER") {
    while (end < tags.size() && tags[end].code <= 999) ++end;
  }
  const DxfTag *c420 = nullptr, *c430 = nullptr;
  for (std::size_t i = begin; i < end; ++i) {
    const DxfTag& t = tags[i];
    if (t.code == 284 || t.code == 347) x.tags.push_back({t.code, t.value.to_text()});
    if (t.code == 420 && !c420) c420 = &t;
    if (t.code == 430 && !c430) c430 = &t;
  }
  if (c420 && c430 && !doc::trim(c430->value.to_text()).empty())
    x.color_book = std::pair{c420->value.to_text(), c430->value.to_text()};
  return x;
}

}  // namespace

doc::KeptExtras record_extras(std::string_view type, TagSpan tags, bool entity_mode, bool suppress,
                              const std::set<std::string>& kept) {
  return extras_of(type, tags, record_info(tags), entity_mode, suppress, kept);
}

KeptBuild build(const std::vector<DxfSection>& sections, const std::vector<const doc::Entity*>& entities,
                const std::vector<std::size_t>& kept_objects) {
  KeptBuild out;
  doc::RawDxf& raw = out.raw;
  // 1. Entity handles. A record's handle text names an entity exactly when it reads as that
  // entity's handle, so the map is keyed by the number.
  // A sorted list rather than a hash map: one allocation however large the drawing. The first
  // entity of a handle wins.
  // Made when the first record that may carry extras is met: most drawings have few or none.
  std::vector<std::pair<std::uint64_t, const doc::Entity*>> entity_by_handle;
  auto by_number = [](const auto& a, const auto& b) { return a.first < b.first; };
  auto index_entities = [&] {
    entity_by_handle.reserve(entities.size());
    for (const doc::Entity* e : entities) entity_by_handle.emplace_back(e->handle.value, e);
    std::stable_sort(entity_by_handle.begin(), entity_by_handle.end(), by_number);
    entity_by_handle.erase(std::unique(entity_by_handle.begin(), entity_by_handle.end(),
                                       [](const auto& a, const auto& b) { return a.first == b.first; }),
                           entity_by_handle.end());
  };
  std::vector<DxfRecord> tables = records_of(sections, "TABLES");
  std::vector<DxfRecord> blocks = records_of(sections, "BLOCKS");
  std::vector<DxfRecord> objects = records_of(sections, "OBJECTS");
  // 2. Input directory.
  RecordDirectory dir = record_directory(tables, blocks, objects);
  // 3. Root entries.
  std::vector<DictionaryEntry> root;
  if (!objects.empty() && is_dictionary(objects.front().kind)) root = dictionary_entries(objects.front().tags);
  auto root_names = entry_names_by_handle(root);
  // 4. Kept objects.
  std::set<std::string> kept;
  for (std::size_t idx : kept_objects) {
    if (idx >= objects.size() || raw.objects.size() >= kMaxKeptObjects) continue;
    const DxfRecord& r = objects[idx];
    RecordInfo info = record_info(r.tags);
    if (!info.handle) continue;
    auto h = nonzero_handle(*info.handle);
    if (!h) continue;
    raw.objects.push_back({r.kind, dxf_read::raw_tags(r.tags), *h});
    if (auto it = root_names.find(*info.handle); it != root_names.end())
      raw.root_entries.emplace_back(std::string(it->second), *h);
    kept.insert(*info.handle);
  }
  // 6. Entity extras.
  bool indexed = false;
  auto next_entity = entity_by_handle.begin();
  std::optional<doc::Handle> sequence_owner;
  auto extras_of_entity = [&](const DxfRecord& r) {
    if (!indexed) {
      index_entities();
      indexed = true;
      next_entity = entity_by_handle.begin();
    }
    RecordInfo info = record_info(r.tags);
    if (!info.handle) return;
    auto number = doc::Handle::parse_hex(*info.handle);
    if (!number) return;
    // Records mostly come in handle order: the entry after the last one found is tried first.
    auto it = next_entity;
    if (it == entity_by_handle.end() || it->first != number->value)
      it = std::lower_bound(entity_by_handle.begin(), entity_by_handle.end(),
                            std::pair<std::uint64_t, const doc::Entity*>{number->value, nullptr}, by_number);
    if (it == entity_by_handle.end() || it->first != number->value) {
      // A member of a converted sequence: its handle and extras stay for the next save.
      bool member = doc::iequals(r.kind, "ATTRIB") || doc::iequals(r.kind, "VERTEX") || doc::iequals(r.kind, "SEQEND");
      if (!sequence_owner || !member || number->value == 0) return;
      raw.sequence_handles[*sequence_owner].push_back(*number);
      doc::KeptExtras x = extras_of(r.kind, r.tags, info, true, false, kept);
      if (has_extras(x, true)) raw.entity_extras.emplace(*number, std::move(x));
      if (doc::iequals(r.kind, "SEQEND")) sequence_owner.reset();
      return;
    }
    next_entity = std::next(it);
    sequence_owner.reset();
    if (doc::iequals(r.kind, "INSERT") || doc::iequals(r.kind, "POLYLINE")) sequence_owner = it->second->handle;
    bool unknown = std::holds_alternative<doc::Unknown>(it->second->kind);
    doc::KeptExtras x = extras_of(r.kind, r.tags, info, true, unknown, kept);
    doc::Handle h = it->second->handle;
    if (!x.xdata.empty()) out.pending_xdata.emplace(h, std::move(x.xdata));
    x.xdata.clear();
    if (has_extras(x, false)) raw.entity_extras.emplace(h, std::move(x));
  };
  for (const DxfRecord& r : blocks)
    if (r.kind != "BLOCK" && r.kind != "ENDBLK" &&
        (is_sequence_record(r.kind) || std::ranges::any_of(r.tags, may_carry_extras)))
      extras_of_entity(r);
  if (const DxfSection* s = section_named(sections, "ENTITIES", false)) records_with_extras(s->tags, extras_of_entity);
  // 7. Entry extras.
  auto entry = [&](const DxfRecord& r, bool entity_mode) {
    RecordInfo info = record_info(r.tags);
    if (!info.handle) return;
    auto it = dir.find(*info.handle);
    if (it == dir.end()) return;
    doc::KeptExtras x = extras_of(r.kind, r.tags, info, entity_mode, false, kept);
    if (has_extras(x, true)) raw.entry_extras.emplace(it->second, std::move(x));
  };
  for (const DxfRecord& r : tables) entry(r, false);
  for (const DxfRecord& r : blocks)
    if (r.kind == "BLOCK") entry(r, true);
  // 8. Classes.
  std::set<std::string> needed;
  bool any_proxy = false;
  for (const doc::KeptObject& o : raw.objects) {
    needed.insert(doc::ascii_upper(doc::trim(o.type_name)));
    any_proxy = any_proxy || is_proxy_type(o.type_name);
  }
  // Kept proxy entities name their class by number too: a save needs the class list to renumber them.
  for (const doc::Entity* e : entities)
    if (const auto* u = std::get_if<doc::Unknown>(&e->kind)) {
      needed.insert(doc::ascii_upper(doc::trim(u->dxf_type)));
      any_proxy = any_proxy || is_proxy_type(u->dxf_type);
    }
  std::vector<DxfRecord> classes = records_of(sections, "CLASSES");
  auto class_name = [](TagSpan tags) {
    for (const DxfTag& t : tags) {
      if (t.code > 999) break;
      if (t.code == 1) return doc::ascii_upper(doc::trim(t.value.to_text()));
    }
    return std::string();
  };
  if (any_proxy) {
    std::size_t n = 0;
    for (const DxfRecord& r : classes) n += r.kind == "CLASS";
    raw.all_classes_kept = n <= kMaxClasses;
    for (const DxfRecord& r : classes) {
      if (r.kind != "CLASS") continue;
      if (raw.class_names.size() >= kMaxClasses) break;
      raw.class_names.push_back(class_name(r.tags));
    }
  }
  for (const DxfRecord& r : classes) {
    if (r.kind != "CLASS" || raw.classes.size() >= kMaxClasses) continue;
    if (raw.all_classes_kept || needed.contains(class_name(r.tags))) raw.classes.push_back(dxf_read::raw_tags(r.tags));
  }
  // 9. Referenced entries.
  auto refer = [&](const std::vector<doc::RawTag>& tags) {
    for (const doc::RawTag& t : tags) {
      if (!is_reference_code(t.code)) continue;
      std::string h = normalize_handle(t.value);
      if (kept.contains(h)) continue;
      auto it = dir.find(h);
      if (it == dir.end()) continue;
      if (auto n = nonzero_handle(h)) raw.referenced_entries.emplace(*n, it->second);
    }
  };
  for (const doc::KeptObject& o : raw.objects) refer(o.tags);
  for (const auto& [h, x] : raw.entity_extras) refer(x.xdata);
  for (const auto& [id, x] : raw.entry_extras) refer(x.xdata);
  for (const auto& [h, list] : out.pending_xdata) refer(list);
  for (const doc::Entity* e : entities) {
    refer(e->common.xdata);
    if (auto* u = std::get_if<doc::Unknown>(&e->kind)) refer(u->tags);
  }
  // 10. ACDSDATA.
  if (const DxfSection* s = section_named(sections, "ACDSDATA", true)) {
    TagSpan t = s->tags.subspan(0, std::min(s->tags.size(), kMaxAcdsTags));
    raw.acds_data = dxf_read::raw_tags(t);
  }
  // 12. Directory (before the version: the version is only kept when something else is).
  std::size_t taken = 0;
  for (const auto& [h, id] : dir) {
    if (taken++ >= kMaxDirectory) break;
    if (auto e = directory_entry(h, id)) raw.directory.emplace(e->first, std::move(e->second));
  }
  // 11, 13. Version and replacement.
  out.replaces = !raw.objects.empty() || !raw.root_entries.empty() || !raw.entity_extras.empty() ||
                 !raw.sequence_handles.empty() ||
                 !raw.entry_extras.empty() || !raw.referenced_entries.empty() || !raw.classes.empty() ||
                 !raw.class_names.empty() || !raw.directory.empty() || !raw.acds_data.empty();
  bool any_before_version = !raw.objects.empty() || !raw.root_entries.empty() || !raw.entity_extras.empty() ||
                            !raw.entry_extras.empty() || !raw.referenced_entries.empty() || !raw.classes.empty() ||
                            !raw.class_names.empty() || !raw.acds_data.empty() || !out.pending_xdata.empty();
  if (any_before_version) {
    if (const DxfSection* hs = section_named(sections, "HEADER", true)) {
      TagSpan t = hs->tags;
      for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i].code != 9 || !doc::iequals(t[i].value.to_text(), "$ACADVER")) continue;
        if (t[i + 1].code != 9) {
          std::string v(doc::trim(t[i + 1].value.to_text()));
          if (!v.empty()) raw.source_version = std::move(v);
        }
        break;
      }
    }
  }
  return out;
}

void apply_kept_xdata(PendingXdata& pending, doc::EntityStore& store) {
  if (pending.empty()) return;
  std::vector<doc::Handle> handles;
  for (const doc::EntityPtr& e : store)
    if (pending.contains(e->handle)) handles.push_back(e->handle);
  for (doc::Handle h : handles) {
    auto it = pending.find(h);
    if (doc::Entity* e = store.get_mut(h)) e->common.xdata = std::move(it->second);
    pending.erase(it);
  }
}

}  // namespace io::dxf_raw
