#pragma once
// Writing kept records back with their handles pointing at what the new output holds.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/raw_dxf.hpp"
#include "quill_dxf/tag.hpp"

namespace io::dxf_raw {

struct RemapContext {
  const doc::RawDxf* raw = nullptr;
  // A kept object's handle text -> the handle text it is written under.
  std::unordered_map<std::string, std::string> renumbered;
  std::unordered_set<std::string> kept_object_handles;
  // Identity of a written record -> its handle text.
  std::map<doc::RecordIdentity, std::string> identity_handles;
  // Handles that keep their value in the output (entities the output contains).
  std::unordered_set<std::string> kept_as_is;
};

// Group codes whose value is the handle of another record.
bool is_reference_code(std::int32_t code);

std::optional<std::string> remap_handle(const RemapContext& ctx, std::string_view handle);
quill_dxf::DxfTag remap_tag(const RemapContext& ctx, const doc::RawTag& tag);
void emit_record(const RemapContext& ctx, const doc::KeptObject& object, quill_dxf::DxfTags& out);
void emit_handle_group(const RemapContext& ctx, quill_dxf::DxfTags& out, std::string_view name,
                       const std::vector<std::string>& members, std::int32_t member_code);
// `excluded`: application names, trimmed and upper-cased.
void append_xdata(const RemapContext& ctx, const std::vector<doc::RawTag>& tags, const std::set<std::string>& excluded,
                  quill_dxf::DxfTags& out);
// False for "0"; otherwise whether the normalised handle was new to the set (it is added).
bool first_seen(std::unordered_set<std::string>& seen, std::string_view handle);

}  // namespace io::dxf_raw
