#include "quill_dxf/sections.hpp"

namespace quill_dxf {

namespace {

// The text of a Text or Binary tag with trailing white space removed, when its code is `code`.
bool text_is(const DxfTag& t, std::int32_t code, std::string_view want) {
  if (t.code != code || !(t.value.is_text() || t.value.is_binary())) return false;
  return trim_end_ws(t.value.str()) == want;
}

}  // namespace

std::vector<DxfSection> sections(TagSpan tags) {
  std::vector<DxfSection> out;
  std::size_t i = 0, n = tags.size();
  while (i < n) {
    if (tags[i].code != 0 || !text_is(tags[i], 0, "SECTION")) {
      ++i;
      continue;
    }
    DxfSection s;
    std::size_t name_pos = i + 1;
    if (name_pos < n && tags[name_pos].code == 2 && (tags[name_pos].value.is_text() || tags[name_pos].value.is_binary()))
      s.name = trim_end_ws(tags[name_pos].value.str());
    std::size_t begin = std::min(name_pos + 1, n);
    std::size_t end = begin;
    // Only code-0 tags can end a section: the rest are passed over without looking at their values.
    while (end < n && (tags[end].code != 0 || (!text_is(tags[end], 0, "ENDSEC") && !text_is(tags[end], 0, "EOF"))))
      ++end;
    s.tags = tags.subspan(begin, end - begin);
    out.push_back(s);
    i = end + 1;
  }
  return out;
}

std::vector<DxfRecord> records(TagSpan tags) {
  std::vector<DxfRecord> out;
  std::size_t n = tags.size();
  std::size_t i = 0;
  while (i < n && tags[i].code != 0) ++i;
  while (i < n) {
    std::size_t j = i + 1;
    while (j < n && tags[j].code != 0) ++j;
    const DxfValue& v = tags[i].value;
    out.push_back(DxfRecord{v.is_text() ? std::string(v.str()) : v.to_text(), tags.subspan(i + 1, j - i - 1)});
    i = j;
  }
  return out;
}

}  // namespace quill_dxf
