#pragma once
// Cutting a tag list into sections and a section into records; both are views into the one list.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quill_dxf/tag.hpp"

namespace quill_dxf {

using TagSpan = std::span<const DxfTag>;

struct DxfSection {
  std::string_view name;  // borrowed from the tag list; empty when the SECTION tag has no code-2 name
  TagSpan tags;           // after the name position, up to (not including) ENDSEC/EOF
};

struct DxfRecord {
  std::string kind;  // the value of the record's code-0 tag
  TagSpan tags;      // the tags after it, up to the next code-0 tag
};

std::vector<DxfSection> sections(TagSpan tags);
std::vector<DxfRecord> records(TagSpan tags);

}  // namespace quill_dxf
