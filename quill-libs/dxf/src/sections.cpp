#include "quill_dxf/sections.hpp"

#include <algorithm>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace quill_dxf {

namespace {

// The text of a Text or Binary tag with trailing white space removed, when its code is `code`.
bool text_is(const DxfTag& t, std::int32_t code, std::string_view want) {
  if (t.code != code || !(t.value.is_text() || t.value.is_binary())) return false;
  return trim_end_ws(t.value.str()) == want;
}

}  // namespace

namespace {

// A code-0 tag that opens a section, or one that ends it (ENDSEC or EOF), by its place in the list.
struct Marker {
  std::size_t at;
  bool opens;
};

void find_markers(TagSpan tags, std::size_t offset, std::vector<Marker>& out) {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    if (t.code != 0) continue;  // only code-0 tags are markers: the rest are passed over unread
    if (text_is(t, 0, "SECTION")) out.push_back({offset + i, true});
    else if (text_is(t, 0, "ENDSEC") || text_is(t, 0, "EOF")) out.push_back({offset + i, false});
  }
}

// Lists of at least twice this many tags are searched for markers in stretches at once.
constexpr std::size_t kMarkerStretch = std::size_t{1} << 18;

std::vector<Marker> markers(TagSpan tags) {
  std::vector<Marker> out;
  if (tags.size() < 2 * kMarkerStretch) {
    find_markers(tags, 0, out);
    return out;
  }
  const std::size_t n = (tags.size() + kMarkerStretch - 1) / kMarkerStretch;
  std::vector<std::vector<Marker>> found(n);
  tbb::parallel_for(std::size_t{0}, n, [&](std::size_t k) {
    TagSpan stretch = tags.subspan(k * kMarkerStretch);
    find_markers(stretch.first(std::min(stretch.size(), kMarkerStretch)), k * kMarkerStretch, found[k]);
  });
  for (const auto& f : found) out.insert(out.end(), f.begin(), f.end());
  return out;
}

}  // namespace

std::vector<DxfSection> sections(TagSpan tags) {
  std::vector<DxfSection> out;
  const std::vector<Marker> marks = markers(tags);
  std::size_t i = 0, m = 0, n = tags.size();
  // The first marker at or after `from` that opens (or ends) a section; marks.size() when none.
  auto next_mark = [&](std::size_t from, bool opens) {
    while (m < marks.size() && (marks[m].at < from || marks[m].opens != opens)) ++m;
    return m;
  };
  while (i < n) {
    if (next_mark(i, true) == marks.size()) break;
    i = marks[m].at;
    DxfSection s;
    std::size_t name_pos = i + 1;
    if (name_pos < n && tags[name_pos].code == 2 && (tags[name_pos].value.is_text() || tags[name_pos].value.is_binary()))
      s.name = trim_end_ws(tags[name_pos].value.str());
    std::size_t begin = std::min(name_pos + 1, n);
    std::size_t end = next_mark(begin, false) < marks.size() ? marks[m].at : n;
    s.tags = tags.subspan(begin, end - begin);
    out.push_back(s);
    i = end + 1;
  }
  return out;
}

namespace {

DxfRecord record_at(TagSpan tags, std::size_t at, std::size_t next) {
  const DxfValue& v = tags[at].value;
  return DxfRecord{v.is_text() ? std::string(v.str()) : v.to_text(), tags.subspan(at + 1, next - at - 1)};
}

}  // namespace

std::vector<DxfRecord> records(TagSpan tags) {
  std::vector<DxfRecord> out;
  std::size_t n = tags.size();
  if (n >= 2 * kMarkerStretch) {
    // Long lists: the code-0 places found in stretches side by side, then each record made in its place.
    const std::size_t parts = (n + kMarkerStretch - 1) / kMarkerStretch;
    std::vector<std::vector<std::size_t>> found(parts);
    tbb::parallel_for(std::size_t{0}, parts, [&](std::size_t k) {
      for (std::size_t i = k * kMarkerStretch, end = std::min(n, i + kMarkerStretch); i < end; ++i)
        if (tags[i].code == 0) found[k].push_back(i);
    });
    std::vector<std::size_t> starts;
    for (const auto& f : found) starts.insert(starts.end(), f.begin(), f.end());
    found.clear();
    out.resize(starts.size());
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, starts.size(), 4096), [&](const auto& r) {
      for (std::size_t k = r.begin(); k != r.end(); ++k)
        out[k] = record_at(tags, starts[k], k + 1 < starts.size() ? starts[k + 1] : n);
    });
    return out;
  }
  std::size_t i = 0;
  while (i < n && tags[i].code != 0) ++i;
  while (i < n) {
    std::size_t j = i + 1;
    while (j < n && tags[j].code != 0) ++j;
    out.push_back(record_at(tags, i, j));
    i = j;
  }
  return out;
}

}  // namespace quill_dxf
