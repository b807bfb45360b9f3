#include "io/xdata.hpp"

#include "doc/text_util.hpp"

namespace io::xdata {

Tags named_list(Tags group, std::string_view name) {
  std::size_t n = group.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (group[i].code != 1000) continue;
    std::string text = group[i].value.to_text();
    if (!doc::iequals(doc::trim(text), name)) continue;
    if (i + 1 >= n || group[i + 1].code != 1002 || doc::trim(group[i + 1].value.to_text()) != "{") return {};
    std::size_t start = i + 2;
    int depth = 0;
    for (std::size_t k = start; k < n; ++k) {
      if (group[k].code != 1002) continue;
      std::string b = group[k].value.to_text();
      std::string_view bt = doc::trim(b);
      if (bt == "{") {
        ++depth;
      } else if (bt == "}") {
        if (depth == 0) return group.subspan(start, k - start);
        --depth;
      }
    }
    return group.subspan(start);
  }
  return {};
}

}  // namespace io::xdata

namespace io::dxf_read {

namespace {

std::optional<std::string> owner_walk(Tags tags, bool object) {
  bool in_group = false;
  for (const auto& t : tags) {
    if (t.code == 102) {
      std::string s = t.value.to_text();
      in_group = !s.empty() && s.front() == '{';
    } else if (t.code == 330) {
      if (!in_group) return t.value.to_text();
    } else if (object ? t.code == 100 : t.code > 999) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> entity_owner(Tags tags) { return owner_walk(tags, false); }

std::optional<std::string> object_owner(Tags tags) {
  auto h = owner_walk(tags, true);
  if (h) *h = doc::ascii_upper(*h);
  return h;
}

}  // namespace io::dxf_read
