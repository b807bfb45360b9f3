#include "io/dxf_raw_lookup.hpp"

#include <limits>

#include "doc/text_util.hpp"

namespace io::dxf_raw {

using quill_dxf::DxfTag;
using quill_dxf::TagSpan;

namespace {

std::string upper_trim(std::string_view s) { return doc::ascii_upper(doc::trim(s)); }

// The first code-1 value before the extended data, trimmed and upper-cased.
std::optional<std::string> first_code1(TagSpan tags) {
  for (const DxfTag& t : tags) {
    if (t.code >= 1000) break;
    if (t.code == 1) return upper_trim(t.value.to_text());
  }
  return std::nullopt;
}

std::optional<std::string> first_code1(const std::vector<doc::RawTag>& tags) {
  for (const doc::RawTag& t : tags)
    if (t.code == 1) return upper_trim(t.value);
  return std::nullopt;
}

template <class F>
void each_entity(const StoreWalk& stores, F&& f) {
  for (const doc::EntityStore* s : stores)
    for (const doc::EntityPtr& e : *s) f(*e);
}

}  // namespace

std::vector<OutputRecord> section_index(const quill_dxf::DxfTags& tags) {
  std::vector<OutputRecord> out;
  std::string section;
  std::size_t n = tags.size(), i = 0;
  while (i < n && tags[i].code != 0) ++i;
  while (i < n) {
    std::size_t j = i + 1;
    while (j < n && tags[j].code != 0) ++j;
    std::string type = tags[i].value.to_text();
    if (type == "SECTION") {
      section.clear();
      for (std::size_t k = i + 1; k < j; ++k)
        if (tags[k].code == 2) {
          section = tags[k].value.to_text();
          break;
        }
    }
    out.push_back({section, type, i, j});
    if (type == "ENDSEC") section.clear();
    i = j;
  }
  return out;
}

TagSpan record_tags(const OutputRecord& r, const quill_dxf::DxfTags& tags) {
  if (r.end < r.start + 1 || r.end > tags.size()) return {};
  return TagSpan(tags).subspan(r.start + 1, r.end - r.start - 1);
}

std::optional<std::size_t> find_handseed(const quill_dxf::DxfTags& tags) {
  for (std::size_t i = 0; i + 1 < tags.size(); ++i)
    if (tags[i].code == 9 && tags[i].value.is_text() && tags[i].value.str() == "$HANDSEED" && tags[i + 1].code == 5)
      return i + 1;
  return std::nullopt;
}

UsedHandles used_handles(const quill_dxf::DxfTags& tags) {
  UsedHandles u;
  // The $HANDSEED value is a code-5 tag too, but it names no record.
  std::optional<std::size_t> seed_at = find_handseed(tags);
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    if ((t.code == 5 || t.code == 105) && i != seed_at)
      if (auto h = doc::Handle::parse_hex(t.value.to_text())) u.used.insert(h->value);
  }
  if (!u.used.empty()) {
    std::uint64_t top = *u.used.rbegin();
    u.next = top == std::numeric_limits<std::uint64_t>::max() ? 0xFFFFFFFF00000000ULL : top + 1;
  }
  if (seed_at)
    if (auto h = doc::Handle::parse_hex(tags[*seed_at].value.to_text())) u.next = std::max(u.next, h->value);
  return u;
}

std::vector<IdentifiedRecord> written_record_directory(const quill_dxf::DxfTags& written) {
  std::vector<OutputRecord> index = section_index(written);
  std::vector<OwnedRecord> lists[3];
  std::vector<quill_dxf::DxfRecord> views[3];
  const char* names[3] = {"TABLES", "BLOCKS", "OBJECTS"};
  for (const OutputRecord& r : index) {
    for (int k = 0; k < 3; ++k) {
      if (r.section != names[k] || r.type_text == "SECTION" || r.type_text == "ENDSEC") continue;
      TagSpan t = record_tags(r, written);
      lists[k].push_back({r.type_text, quill_dxf::DxfTags(t.begin(), t.end())});
      views[k].push_back({r.type_text, t});
    }
  }
  RecordDirectory dir = record_directory(views[0], views[1], views[2]);
  return records_with_identity(lists[0], lists[1], lists[2], dir);
}

void class_names_in_index(const std::vector<OutputRecord>& index, const quill_dxf::DxfTags& tags,
                          std::set<std::string>& names) {
  for (const OutputRecord& r : index) {
    if (r.type_text != "CLASS") continue;
    if (auto n = first_code1(record_tags(r, tags))) names.insert(*n);
  }
}

void kept_class_names(const std::vector<std::vector<doc::RawTag>>& classes, std::set<std::string>& names) {
  for (const auto& c : classes)
    if (auto n = first_code1(c)) names.insert(*n);
}

std::vector<std::string> missing_class_names(const std::vector<std::vector<doc::RawTag>>& classes,
                                             const std::set<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& c : classes)
    if (auto n = first_code1(c); n && !names.contains(*n)) out.push_back(*n);
  return out;
}

void handles_in_tags(TagSpan tags, std::set<std::string>& handles) {
  for (const DxfTag& t : tags)
    if (t.code == 5) handles.insert(normalize_handle(t.value.to_text()));
}

void app_names_in_tags(TagSpan tags, std::set<std::string>& names) {
  for (const DxfTag& t : tags)
    if (t.code == 1001) names.insert(upper_trim(t.value.to_text()));
}

std::uint64_t max_handle_in_tags(TagSpan tags, std::uint64_t start) {
  for (const DxfTag& t : tags)
    if (t.code == 5 || t.code == 105)
      if (auto h = doc::Handle::parse_hex(t.value.to_text())) start = std::max(start, h->value);
  return start;
}

void record_handles(const std::vector<OutputRecord>& index, const quill_dxf::DxfTags& tags,
                    std::unordered_set<std::string>& handles) {
  for (const OutputRecord& r : index)
    if (auto h = record_info(record_tags(r, tags)).handle) handles.insert(*h);
}

void object_type_names(const std::vector<doc::KeptObject>& objects, std::set<std::string>& names) {
  for (const doc::KeptObject& o : objects) names.insert(upper_trim(o.type_name));
}

void object_owners(const std::vector<doc::KeptObject>& objects,
                   std::unordered_map<std::string, std::optional<std::string>>& owners) {
  for (const doc::KeptObject& o : objects) {
    quill_dxf::DxfTags typed;
    typed.reserve(o.tags.size());
    for (const doc::RawTag& t : o.tags) typed.push_back(typed_tag(t));
    owners[o.handle.to_hex()] = record_info(typed).owner;
  }
}

std::unordered_map<std::string, std::string> root_entry_names(
    const std::vector<std::pair<std::string, doc::Handle>>& entries) {
  std::unordered_map<std::string, std::string> out;
  for (const auto& [name, h] : entries) out[h.to_hex()] = name;
  return out;
}

void root_dictionary_handles(const std::map<doc::Handle, doc::RecordIdentity>& referenced,
                             std::set<std::string>& handles) {
  for (const auto& [h, id] : referenced)
    if (id.type == "NOD" && id.name.empty()) handles.insert(h.to_hex());
}

std::optional<std::string> block_record_handle(const std::map<doc::RecordIdentity, std::string>& identity_handles,
                                               std::string_view block) {
  auto it = identity_handles.find({"BLOCK_RECORD", upper_trim(block)});
  if (it == identity_handles.end()) return std::nullopt;
  return it->second;
}

std::optional<std::size_t> block_end_in_index(const std::vector<OutputRecord>& index, const quill_dxf::DxfTags& tags,
                                              std::string_view block) {
  std::string want = upper_trim(block);
  for (std::size_t i = 0; i < index.size(); ++i) {
    const OutputRecord& r = index[i];
    if (r.section != "BLOCKS" || r.type_text != "BLOCK") continue;
    std::optional<std::string> name;
    for (const DxfTag& t : record_tags(r, tags)) {
      if (t.code >= 1000) break;
      if (t.code == 2) {
        name = upper_trim(t.value.to_text());
        break;
      }
    }
    if (name != want) continue;
    for (std::size_t j = i + 1; j < index.size(); ++j)
      if (index[j].type_text == "ENDBLK") return index[j].start;
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<IdentifiedRecord> records_with_identity(const std::vector<OwnedRecord>& tables,
                                                    const std::vector<OwnedRecord>& blocks,
                                                    const std::vector<OwnedRecord>& objects,
                                                    const RecordDirectory& directory) {
  std::vector<IdentifiedRecord> out;
  auto add = [&](const OwnedRecord& r) {
    std::optional<doc::RecordIdentity> id;
    if (auto h = record_info(r.tags).handle) {
      auto it = directory.find(*h);
      if (it != directory.end()) id = it->second;
    }
    out.push_back({r.type, r.tags, std::move(id)});
  };
  for (const auto& r : tables)
    if (r.type != "ENDTAB") add(r);
  for (const auto& r : blocks)
    if (r.type == "BLOCK") add(r);
  for (const auto& r : objects) add(r);
  return out;
}

std::vector<std::string> new_kept_handles(const std::vector<std::string>& handles,
                                          std::unordered_set<std::string>& emitted) {
  std::vector<std::string> out;
  for (const std::string& h : handles)
    if (h != "0" && emitted.insert(normalize_handle(h)).second) out.push_back(h);
  return out;
}

std::vector<std::string> new_remapped_handles(const std::vector<doc::Handle>& handles, const RemapContext& ctx,
                                              std::unordered_set<std::string>& emitted) {
  std::vector<std::string> out;
  for (doc::Handle h : handles) {
    auto r = remap_handle(ctx, h.to_hex());
    if (!r || *r == "0") continue;
    if (emitted.insert(normalize_handle(*r)).second) out.push_back(std::move(*r));
  }
  return out;
}

std::set<std::string> upper_entry_names(const std::vector<DictionaryEntry>& entries) {
  std::set<std::string> out;
  for (const auto& [name, h] : entries) out.insert(upper_trim(name));
  return out;
}

void unknown_entity_handles(const StoreWalk& stores, std::set<std::string>& out) {
  each_entity(stores, [&](const doc::Entity& e) {
    if (std::holds_alternative<doc::Unknown>(e.kind)) out.insert(e.handle.to_hex());
  });
}

void unknown_entity_types(const StoreWalk& stores, std::set<std::string>& out) {
  each_entity(stores, [&](const doc::Entity& e) {
    if (auto* u = std::get_if<doc::Unknown>(&e.kind)) out.insert(upper_trim(u->dxf_type));
  });
}

void entity_handles_in(const StoreWalk& stores, const std::set<std::string>& wanted, std::set<std::string>& out) {
  each_entity(stores, [&](const doc::Entity& e) {
    std::string h = e.handle.to_hex();
    if (wanted.contains(h)) out.insert(std::move(h));
  });
}

std::unordered_map<std::uint64_t, const std::vector<doc::RawTag>*> xdata_by_handle(const StoreWalk& stores) {
  std::unordered_map<std::uint64_t, const std::vector<doc::RawTag>*> out;
  each_entity(stores, [&](const doc::Entity& e) {
    if (!e.common.xdata.empty()) out[e.handle.value] = &e.common.xdata;
  });
  return out;
}

}  // namespace io::dxf_raw

namespace io::dxf_read {

std::vector<doc::EntityPtr> images_in_handle_set(const doc::EntityStore& store, const std::set<doc::Handle>& handles) {
  std::vector<doc::EntityPtr> out;
  for (const doc::EntityPtr& e : store)
    if (std::holds_alternative<doc::Image>(e->kind) && handles.contains(e->handle)) out.push_back(e);
  return out;
}

}  // namespace io::dxf_read

namespace io::xdata {

quill_dxf::TagSpan named_list(quill_dxf::TagSpan tags, std::string_view name) {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 1000 || !doc::iequals(doc::trim(tags[i].value.str()), doc::trim(name))) continue;
    if (i + 1 >= tags.size() || tags[i + 1].code != 1002 || doc::trim(tags[i + 1].value.str()) != "{") return {};
    std::size_t begin = i + 2, j = begin;
    int depth = 1;
    for (; j < tags.size(); ++j) {
      if (tags[j].code != 1002) continue;
      std::string_view v = doc::trim(tags[j].value.str());
      if (v == "{") ++depth;
      else if (v == "}" && --depth == 0) break;
    }
    return tags.subspan(begin, j - begin);
  }
  return {};
}

}  // namespace io::xdata
