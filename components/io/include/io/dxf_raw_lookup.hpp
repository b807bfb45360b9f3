#pragma once
// The index of a written tag list and the small questions the splice asks of kept records, written
// records and tag lists.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/raw_dxf.hpp"
#include "doc/store.hpp"
#include "io/dxf_raw_ident.hpp"
#include "io/dxf_raw_remap.hpp"

namespace io::dxf_raw {

// One record of a written tag list.
struct OutputRecord {
  std::string section;
  std::string type_text;
  std::size_t start = 0;  // index of the code-0 tag
  std::size_t end = 0;    // one past the record's last tag
  friend bool operator==(const OutputRecord&, const OutputRecord&) = default;
};

// A record with its own tags, as the written-record directory holds them.
struct OwnedRecord {
  std::string type;
  quill_dxf::DxfTags tags;
};

struct IdentifiedRecord {
  std::string type;
  quill_dxf::DxfTags tags;
  std::optional<doc::RecordIdentity> identity;
};

std::vector<OutputRecord> section_index(const quill_dxf::DxfTags& tags);
// The tags after a record's code-0 tag; empty when its range does not fit the list.
quill_dxf::TagSpan record_tags(const OutputRecord& r, const quill_dxf::DxfTags& tags);

struct UsedHandles {
  std::set<std::uint64_t> used;
  std::uint64_t next = 0;
};
UsedHandles used_handles(const quill_dxf::DxfTags& tags);
// Index of the $HANDSEED value tag (code 5 after the code-9 "$HANDSEED"), or none.
std::optional<std::size_t> find_handseed(const quill_dxf::DxfTags& tags);
// What a written tag list's TABLES, BLOCKS and OBJECTS records stand for (the hook's steps after writing).
std::vector<IdentifiedRecord> written_record_directory(const quill_dxf::DxfTags& written);

void class_names_in_index(const std::vector<OutputRecord>& index, const quill_dxf::DxfTags& tags,
                          std::set<std::string>& names);
void kept_class_names(const std::vector<std::vector<doc::RawTag>>& classes, std::set<std::string>& names);
std::vector<std::string> missing_class_names(const std::vector<std::vector<doc::RawTag>>& classes,
                                             const std::set<std::string>& names);
void handles_in_tags(quill_dxf::TagSpan tags, std::set<std::string>& handles);
void app_names_in_tags(quill_dxf::TagSpan tags, std::set<std::string>& names);
std::uint64_t max_handle_in_tags(quill_dxf::TagSpan tags, std::uint64_t start);
void record_handles(const std::vector<OutputRecord>& index, const quill_dxf::DxfTags& tags,
                    std::unordered_set<std::string>& handles);
void object_type_names(const std::vector<doc::KeptObject>& objects, std::set<std::string>& names);
void object_owners(const std::vector<doc::KeptObject>& objects,
                   std::unordered_map<std::string, std::optional<std::string>>& owners);
std::unordered_map<std::string, std::string> root_entry_names(
    const std::vector<std::pair<std::string, doc::Handle>>& entries);
void root_dictionary_handles(const std::map<doc::Handle, doc::RecordIdentity>& referenced,
                             std::set<std::string>& handles);
template <class Map>
std::optional<typename Map::mapped_type> lookup_entity_handle(const Map& map, const doc::Entity& e) {
  auto it = map.find(e.handle.to_hex());
  if (it == map.end()) return std::nullopt;
  return it->second;
}
std::optional<std::string> block_record_handle(const std::map<doc::RecordIdentity, std::string>& identity_handles,
                                               std::string_view block);
std::optional<std::size_t> block_end_in_index(const std::vector<OutputRecord>& index, const quill_dxf::DxfTags& tags,
                                              std::string_view block);
std::vector<IdentifiedRecord> records_with_identity(const std::vector<OwnedRecord>& tables,
                                                    const std::vector<OwnedRecord>& blocks,
                                                    const std::vector<OwnedRecord>& objects,
                                                    const RecordDirectory& directory);
std::vector<std::string> new_kept_handles(const std::vector<std::string>& handles,
                                          std::unordered_set<std::string>& emitted);
std::vector<std::string> new_remapped_handles(const std::vector<doc::Handle>& handles, const RemapContext& ctx,
                                              std::unordered_set<std::string>& emitted);

// Dictionary entry names, trimmed and upper-cased.
std::set<std::string> upper_entry_names(const std::vector<DictionaryEntry>& entries);

// Walks over the entities of a drawing. `stores` are the drawing's stores in walk order: model space,
// each paper layout in layout order, then each block definition in block-name order.
using StoreWalk = std::vector<const doc::EntityStore*>;
void unknown_entity_handles(const StoreWalk& stores, std::set<std::string>& out);
void unknown_entity_types(const StoreWalk& stores, std::set<std::string>& out);
void entity_handles_in(const StoreWalk& stores, const std::set<std::string>& wanted, std::set<std::string>& out);
// Handle -> a view of the entity's extended data; a later entity with the same handle wins.
std::unordered_map<std::uint64_t, const std::vector<doc::RawTag>*> xdata_by_handle(const StoreWalk& stores);

}  // namespace io::dxf_raw

namespace io::dxf_read {
// The image entities of one store whose handles are in the set, in store order.
std::vector<doc::EntityPtr> images_in_handle_set(const doc::EntityStore& store, const std::set<doc::Handle>& handles);
}  // namespace io::dxf_read

namespace io::xdata {
// The tags inside the named list: 1000 name, 1002 "{" ... the matching 1002 "}".
quill_dxf::TagSpan named_list(quill_dxf::TagSpan tags, std::string_view name);
}  // namespace io::xdata
