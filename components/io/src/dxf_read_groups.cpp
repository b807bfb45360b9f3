// Named groups from the GROUP objects of the OBJECTS section.
#include "io/dxf_read_groups.hpp"

#include <unordered_map>

#include "doc/text_util.hpp"
#include "io/dxf_tags_read.hpp"

namespace io::dxf_read {

namespace {

constexpr std::size_t kMemberTags = 1'000'000;

bool in_model_or_paper(const doc::Drawing& d, doc::Handle h) {
  if (d.model.contains(h)) return true;
  for (const doc::PaperLayout& l : d.layouts)
    if (l.entities.contains(h)) return true;
  return false;
}

}  // namespace

void read_groups(doc::Drawing& d, const ObjectsResult& objects, std::set<std::string>& taken) {
  std::unordered_map<std::string, std::size_t> by_name;
  for (std::size_t i = 0; i < d.groups.size(); ++i) by_name.emplace(doc::ascii_lower(d.groups[i].name), i);
  if (objects.entry_names.empty()) return;
  for (const auto& [handle, tags] : objects.groups) {
    auto entry = objects.entry_names.find(handle);
    if (entry == objects.entry_names.end() || entry->second.empty()) continue;
    doc::ObjectGroup g;
    g.name = entry->second;
    for (std::size_t i = 0; i < tags.size() && i < kMemberTags; ++i) {
      if (tags[i].code != 340) continue;
      if (auto h = doc::Handle::parse_hex(tags[i].value.to_text()); h && in_model_or_paper(d, *h)) g.members.push_back(*h);
    }
    g.description = tag_text(tags, 300).value_or("");
    if (auto s = tag_int(tags, 71)) g.selectable = *s != 0;
    std::string key = doc::ascii_lower(g.name);
    if (auto at = by_name.find(key); at != by_name.end() && at->second < d.groups.size()) {
      d.groups[at->second] = std::move(g);
    } else {
      by_name[key] = d.groups.size();
      d.groups.push_back(std::move(g));
    }
    taken.insert(handle);
  }
}

}  // namespace io::dxf_read
