#pragma once
// The kept records of a DXF read: what the drawing model does not convert, kept for the next save.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/entity.hpp"
#include "doc/raw_dxf.hpp"
#include "doc/store.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_raw {

inline constexpr std::size_t kMaxKeptObjects = 1'000'000;
inline constexpr std::size_t kMaxClasses = 1'000'000;
inline constexpr std::size_t kMaxDirectory = 1'000'000;
inline constexpr std::size_t kMaxAcdsTags = 67'108'864;
inline constexpr std::size_t kMaxXdataTags = 16'384;

// Extended data read from the file, waiting to be put on the entity with that handle.
using PendingXdata = std::map<doc::Handle, std::vector<doc::RawTag>>;

struct KeptBuild {
  doc::RawDxf raw;
  PendingXdata pending_xdata;
  // False when nothing was kept: the drawing then keeps the empty store it was created with.
  bool replaces = false;
};

// Builds the kept records from the file's sections after the drawing was filled.
// `entities`: every entity of the new drawing (model space, each layout, each block definition).
// `kept_objects`: indexes, into the records of the OBJECTS section, of the records the OBJECTS
// reader did not turn into model data, in input order.
KeptBuild build(const std::vector<quill_dxf::DxfSection>& sections, const std::vector<const doc::Entity*>& entities,
                const std::vector<std::size_t>& kept_objects);

// Puts each pending list on the entity of the store with that handle and removes it from `pending`.
void apply_kept_xdata(PendingXdata& pending, doc::EntityStore& store);

// What is kept of one converted record (entity mode for entities and BLOCK records, else table mode).
doc::KeptExtras record_extras(std::string_view type, quill_dxf::TagSpan tags, bool entity_mode, bool suppress,
                              const std::set<std::string>& kept_object_handles);

// Each kept object by its handle text (upper-case hexadecimal); a later object with a handle wins.
std::unordered_map<std::string, const doc::KeptObject*> kept_objects_by_handle(const doc::RawDxf& raw);
// Target handle -> (set of referrers, referrers in order) reduced to the ordered lists.
std::map<std::string, std::vector<std::string>> referrer_lists(
    const std::map<std::string, std::pair<std::set<std::string>, std::vector<std::string>>>& referrers);
// Written handle text -> the kept dictionary written under it, for pairs (kept handle, written handle).
std::unordered_map<std::string, const doc::KeptObject*> kept_dictionaries_by_written_handle(
    const std::vector<std::pair<std::string, std::string>>& pairs,
    const std::unordered_map<std::string, const doc::KeptObject*>& kept);

}  // namespace io::dxf_raw
