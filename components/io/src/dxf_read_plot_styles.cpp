#include "io/dxf_read_plot_styles.hpp"

#include "doc/text_util.hpp"
#include "io/dxf_values.hpp"

namespace io::dxf_read {

namespace {

bool is_dictionary(std::string_view kind) { return kind == "DICTIONARY" || kind == "ACDBDICTIONARYWDFLT"; }

// (entry name, upper-case handle) pairs of a dictionary, up to its extended data.
std::vector<std::pair<std::string, std::string>> entries(Tags tags) {
  std::vector<std::pair<std::string, std::string>> out;
  std::optional<std::string> pending;
  for (const auto& t : tags) {
    if (t.code >= 1000) break;
    if (t.code == 3) {
      pending = t.value.to_text();
    } else if ((t.code == 350 || t.code == 360) && pending) {
      out.emplace_back(std::move(*pending), doc::ascii_upper(doc::trim(t.value.to_text())));
      pending.reset();
    }
  }
  return out;
}

}  // namespace

std::unordered_map<std::string, std::string> read_plot_style_names(
    const std::vector<quill_dxf::DxfSection>& sections) {
  std::unordered_map<std::string, std::string> out;
  for (const auto& section : sections) {
    if (section.name != "OBJECTS") continue;
    auto records = quill_dxf::records(section.tags);
    if (records.empty() || !is_dictionary(records.front().kind)) continue;
    std::optional<std::string> target;
    for (const auto& [name, handle] : entries(records.front().tags)) {
      if (doc::iequals(doc::trim(name), "ACAD_PLOTSTYLENAME")) {
        target = handle;
        break;
      }
    }
    if (!target) continue;
    for (const auto& rec : records) {
      if (!is_dictionary(rec.kind)) continue;
      if (doc::ascii_upper(doc::trim(text_or_empty(rec.tags, 5))) != *target) continue;
      for (auto& [name, handle] : entries(rec.tags)) out[handle] = name;
      return out;
    }
  }
  return out;
}

}  // namespace io::dxf_read
