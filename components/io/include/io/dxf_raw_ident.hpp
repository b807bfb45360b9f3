#pragma once
// Recognising records of a tag list again: handles, owners, extension dictionaries, reactors,
// dictionary entries and the (type, NAME) identity of table records, blocks and dictionary entries.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/raw_dxf.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_raw {

using quill_dxf::TagSpan;

struct RecordInfo {
  std::vector<std::string> reactors;  // normalised handle texts
  std::optional<std::string> handle;
  std::optional<std::string> owner;
  std::optional<std::string> xdictionary;
  bool has_reactors_group = false;
  friend bool operator==(const RecordInfo&, const RecordInfo&) = default;
};

using DictionaryEntry = std::pair<std::string, std::string>;  // (name as read, normalised handle text)
using RecordDirectory = std::map<std::string, doc::RecordIdentity>;

// Upper-case hexadecimal without leading zeros when the text is a handle; else trimmed and upper-cased.
std::string normalize_handle(std::string_view text);
RecordInfo record_info(TagSpan tags);
std::vector<DictionaryEntry> dictionary_entries(TagSpan tags);
// Handle text -> entry name; the first entry of a handle wins.
std::unordered_map<std::string_view, std::string_view> entry_names_by_handle(const std::vector<DictionaryEntry>& entries);
RecordDirectory record_directory(const std::vector<quill_dxf::DxfRecord>& tables,
                                 const std::vector<quill_dxf::DxfRecord>& blocks,
                                 const std::vector<quill_dxf::DxfRecord>& objects);
std::optional<std::pair<doc::Handle, doc::RecordIdentity>> directory_entry(std::string_view handle,
                                                                           const doc::RecordIdentity& identity);
// A kept tag typed again by its group code; a value that does not parse stays text.
quill_dxf::DxfTag typed_tag(const doc::RawTag& tag);
bool is_proxy_type(std::string_view type);

// A nonzero handle, or none.
std::optional<doc::Handle> nonzero_handle(std::string_view text);

}  // namespace io::dxf_raw
