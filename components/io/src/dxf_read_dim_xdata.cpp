// The program's own extended-data lists of dimensions: ASSOC, ARCLEN and MARKS.
#include <algorithm>

#include "doc/text_util.hpp"
#include "io/dxf_raw_lookup.hpp"
#include "io/dxf_read_dimension.hpp"
#include "io/dxf_tags_read.hpp"

namespace io::xdata {

using quill_dxf::DxfTag;
using quill_dxf::TagSpan;

namespace {

constexpr std::size_t kAssocLimit = 4096;
constexpr std::size_t kMarksWindow = 4096;

TagSpan own_list(TagSpan tags, std::string_view name) { return named_list(app_group(tags, "VELLMORE"), name); }

std::optional<doc::DimAssoc> assoc_entry(TagSpan e) {
  const DxfTag* name = dxf_read::first_tag(e, 1000);
  std::string point = name ? std::string(doc::trim(name->value.to_text())) : std::string();
  if (point != "defpt" && point != "p13" && point != "p14" && point != "p15" && point != "p16") return std::nullopt;
  std::vector<doc::Handle> handles;
  for (const DxfTag& t : e)
    if (t.code == 1005)
      if (auto h = doc::Handle::parse_hex(t.value.to_text())) handles.push_back(*h);
  if (handles.empty()) return std::nullopt;
  auto snap = dxf_read::tag_int(e, 1070);
  if (!snap || *snap < 0 || *snap > 6) return std::nullopt;
  doc::DimAssoc a{point, handles.front(), {}};
  a.snap.type = static_cast<doc::AssocSnap::Type>(*snap);
  if (*snap == 4) {
    auto angle = dxf_read::tag_f64(e, 1040);
    if (!angle) return std::nullopt;
    a.snap.angle = *angle;
  } else if (*snap == 5) {
    if (handles.size() < 2) return std::nullopt;
    a.snap.other = handles[1];
  } else if (*snap == 6) {
    auto index = dxf_read::tag_int(e, 1071);
    if (!index || *index < 0) return std::nullopt;
    a.snap.index = static_cast<std::uint64_t>(*index);
  }
  return a;
}

// The point at k+1..k+3 (1010, 1020, 1030), or none.
std::optional<geom::Vec3> point_at(TagSpan l, std::size_t k) {
  if (k + 3 >= l.size() || l[k + 1].code != 1010 || l[k + 2].code != 1020 || l[k + 3].code != 1030) return std::nullopt;
  return geom::Vec3{l[k + 1].value.as_f64(), l[k + 2].value.as_f64(), l[k + 3].value.as_f64()};
}

}  // namespace

std::vector<doc::DimAssoc> read_assoc_list(TagSpan tags) {
  TagSpan list = own_list(tags, "ASSOC");
  std::vector<doc::DimAssoc> out;
  for (std::size_t i = 0; i < list.size() && out.size() < kAssocLimit; ++i) {
    if (!(list[i].code == 1002 && doc::trim(list[i].value.to_text()) == "{")) continue;
    std::size_t end = i + 1;
    while (end < list.size() && list[end].code != 1002) ++end;
    if (auto a = assoc_entry(list.subspan(i + 1, end - i - 1))) out.push_back(std::move(*a));
    i = end - 1;
  }
  return out;
}

std::optional<geom::Vec3> read_arclen_list(TagSpan tags) {
  TagSpan list = own_list(tags, "ARCLEN");
  auto x = dxf_read::tag_f64(list, 1010), y = dxf_read::tag_f64(list, 1020);
  if (!dxf_read::first_tag(list, 1010) || !dxf_read::first_tag(list, 1020)) return std::nullopt;
  return geom::Vec3{x.value_or(0.0), y.value_or(0.0), dxf_read::tag_f64_or(list, 1030, 0.0)};
}

doc::DimMarks read_marks_list(TagSpan tags) {
  TagSpan list = own_list(tags, "MARKS");
  TagSpan l = list.subspan(0, std::min(list.size(), kMarksWindow));
  doc::DimMarks m;
  for (std::size_t k = 0; k < l.size(); ++k) {
    if (l[k].code != 1000) continue;
    std::string name = l[k].value.to_text();
    if (name == "JOGLINE") {
      if (auto p = point_at(l, k)) m.jog_line = *p;
    } else if (name == "JOGGED") {
      auto c = point_at(l, k), j = point_at(l, k + 3);
      if (c && j) m.jogged = doc::JoggedRadius{*c, *j};
    } else if (name == "BREAK") {
      auto p = point_at(l, k);
      if (p && k + 4 < l.size() && l[k + 4].code == 1040 && l[k + 4].value.as_f64() > 0) {
        bool automatic = k + 5 < l.size() && l[k + 5].code == 1070 && l[k + 5].value.as_int() != 0;
        m.breaks.push_back({*p, l[k + 4].value.as_f64(), automatic});
      }
    } else if (name == "INSPECT") {
      if (k + 3 < l.size() && l[k + 1].code == 1070 && l[k + 2].code == 1000 && l[k + 3].code == 1000) {
        std::int64_t shape = l[k + 1].value.as_int();
        if (shape >= 0 && shape <= 2)
          m.inspect = doc::Inspection{static_cast<std::uint8_t>(shape), l[k + 2].value.to_text(), l[k + 3].value.to_text()};
      }
    }
  }
  return m;
}

}  // namespace io::xdata
