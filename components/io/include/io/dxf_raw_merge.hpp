#pragma once
// Putting what the input kept of a record back into the record as it was written again, and
// renumbering the classes of kept proxy records.
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/dxf_raw_lookup.hpp"
#include "io/dxf_raw_remap.hpp"

namespace io::dxf_raw {

using LiveXdata = std::unordered_map<std::uint64_t, const std::vector<doc::RawTag>*>;

// Borrowed from the store, or a private copy carrying the entity's live extended data.
struct FoundExtras {
  const doc::KeptExtras* borrowed = nullptr;
  std::optional<doc::KeptExtras> owned;
  const doc::KeptExtras& get() const { return owned ? *owned : *borrowed; }
};

std::optional<FoundExtras> entity_extras(const std::map<doc::Handle, doc::KeptExtras>& stored, const LiveXdata& live,
                                         doc::Handle handle);
std::optional<FoundExtras> find_kept_extras(const doc::RawDxf& raw, const LiveXdata& live, std::string_view section,
                                            std::string_view type, quill_dxf::TagSpan tags, std::string_view block);
// Appends the record's tags after its code-0 tag, with the kept extras merged in.
void merge_record_extras(const RemapContext& ctx, const OutputRecord& record, quill_dxf::TagSpan tags,
                         const doc::KeptExtras* extras, const std::vector<std::string>* generated, bool root,
                         quill_dxf::DxfTags& out);

// Class name -> class number in the written output.
using ClassNumberMap = std::unordered_map<std::string, std::int64_t>;

std::optional<std::int64_t> proxy_class_number(quill_dxf::TagSpan tags);
std::optional<std::int64_t> map_class_number(const doc::RawDxf& raw, const ClassNumberMap& map,
                                             std::optional<std::int64_t> number);
void set_proxy_class_number(quill_dxf::DxfTags& tags, std::int64_t number);
// Each record's tag list starts with its code-0 tag; proxies whose class cannot be mapped are removed.
void renumber_proxy_classes(std::vector<quill_dxf::DxfTags>& records, const doc::RawDxf& raw, const ClassNumberMap& map);

}  // namespace io::dxf_raw
