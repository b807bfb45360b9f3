#include "io/dxf_raw_merge.hpp"

#include <set>
#include <unordered_set>

#include "doc/text_util.hpp"

namespace io::dxf_raw {

using quill_dxf::DxfTag;
using quill_dxf::TagSpan;

namespace {
std::string upper_trim(std::string_view s) { return doc::ascii_upper(doc::trim(s)); }
}  // namespace

std::optional<FoundExtras> entity_extras(const std::map<doc::Handle, doc::KeptExtras>& stored, const LiveXdata& live,
                                         doc::Handle handle) {
  auto it = stored.find(handle);
  auto lv = live.find(handle.value);
  if (lv != live.end()) {
    FoundExtras f;
    f.owned = it != stored.end() ? it->second : doc::KeptExtras{};
    f.owned->xdata = *lv->second;
    return f;
  }
  if (it == stored.end()) return std::nullopt;
  return FoundExtras{&it->second, std::nullopt};
}

std::optional<FoundExtras> find_kept_extras(const doc::RawDxf& raw, const LiveXdata& live, std::string_view section,
                                            std::string_view type, TagSpan tags, std::string_view block) {
  auto entry = [&](const doc::RecordIdentity& id) -> std::optional<FoundExtras> {
    auto it = raw.entry_extras.find(id);
    if (it == raw.entry_extras.end()) return std::nullopt;
    return FoundExtras{&it->second, std::nullopt};
  };
  if (section == "TABLES") {
    std::string name;
    for (const DxfTag& t : tags) {
      if (t.code > 999) break;
      if (t.code == 2) {
        name = upper_trim(t.value.to_text());
        break;
      }
    }
    return entry({std::string(type), name});
  }
  if (section == "BLOCKS" && type == "BLOCK") return entry({"BLOCK", std::string(block)});
  if (section == "BLOCKS" && type == "ENDBLK") return std::nullopt;
  if (section == "ENTITIES" || section == "BLOCKS") {
    auto h = record_info(tags).handle;
    if (!h) return std::nullopt;
    auto n = nonzero_handle(*h);
    if (!n) return std::nullopt;
    return entity_extras(raw.entity_extras, live, *n);
  }
  return std::nullopt;
}

void merge_record_extras(const RemapContext& ctx, const OutputRecord& record, TagSpan tags,
                         const doc::KeptExtras* extras, const std::vector<std::string>* generated, bool root,
                         quill_dxf::DxfTags& out) {
  RecordInfo info = record_info(tags);
  std::unordered_set<std::string> seen;
  for (const std::string& r : info.reactors) seen.insert(normalize_handle(r));
  // 2. Extra reactors.
  std::vector<std::string> reactors;
  if (extras && !(info.has_reactors_group && generated)) {
    for (doc::Handle h : extras->reactors) {
      auto r = remap_handle(ctx, h.to_hex());
      if (r && first_seen(seen, *r)) reactors.push_back(std::move(*r));
    }
  }
  if (generated)
    for (const std::string& g : *generated)
      if (first_seen(seen, g)) reactors.push_back(g);
  // 3. Positions.
  std::size_t n = tags.size();
  std::size_t x = n;
  for (std::size_t i = 0; i < n; ++i)
    if (tags[i].code == 1001) {
      x = i;
      break;
    }
  bool entity = record.section == "ENTITIES" || (record.section == "BLOCKS" && record.type_text != "BLOCK");
  std::size_t p = x;
  if (entity) {
    std::size_t i = 0;
    while (i < x && !(tags[i].code == 100 && doc::trim(tags[i].value.str()) == "AcDbEntity")) ++i;
    if (i < x) {
      std::size_t j = i + 1;
      while (j < x && tags[j].code != 100) ++j;
      p = j;
    }
  }
  std::optional<std::string> written_420;
  bool has_430 = false;
  for (std::size_t i = 0; i < x; ++i) {
    if (tags[i].code == 420 && !written_420) written_420 = tags[i].value.to_text();
    if (tags[i].code == 430) has_430 = true;
  }
  std::optional<std::size_t> h;
  for (std::size_t i = 0; i < n; ++i)
    if (tags[i].code == 5 || tags[i].code == 105) {
      h = i;
      break;
    }
  std::optional<std::size_t> xdict_pos = h;
  if (info.has_reactors_group) {
    std::optional<std::size_t> close;
    for (std::size_t i = 0; i < n && !close; ++i) {
      if (tags[i].code != 102 || doc::trim(tags[i].value.str()) != "{ACAD_REACTORS") continue;
      for (std::size_t j = i + 1; j < n; ++j)
        if (tags[j].code == 102 && doc::trim(tags[j].value.str()) == "}") {
          close = j;
          break;
        }
      break;
    }
    xdict_pos = close ? close : h;
  }
  bool may_add_xdict = info.has_reactors_group || h.has_value();
  std::set<std::string> written_apps;
  app_names_in_tags(tags, written_apps);
  auto at_p = [&] {
    if (extras->color_book && written_420 && !has_430 && extras->color_book->first == *written_420)
      out.push_back(DxfTag::text(430, extras->color_book->second));
    for (const doc::RawTag& t : extras->tags) out.push_back(remap_tag(ctx, t));
  };
  auto at_x = [&] { append_xdata(ctx, extras->xdata, written_apps, out); };
  // 4. The walk.
  bool reactors_open = false;
  bool first_330_done = false;
  for (std::size_t k = 0; k < n; ++k) {
    const DxfTag& t = tags[k];
    if (extras && k == p) at_p();
    if (extras && k == x) at_x();
    if (t.code == 102) {
      std::string_view v = doc::trim(t.value.str());
      if (v == "}" && reactors_open) {
        for (const std::string& r : reactors) out.push_back(DxfTag::text(330, r));
        reactors_open = false;
      } else if (v == "{ACAD_REACTORS") {
        reactors_open = true;
      }
    }
    if (generated && is_reference_code(t.code) && (k < x || t.code == 1005) && !(t.code == 330 && !first_330_done)) {
      // A reference the output cannot resolve keeps its value: the writer's handles start above every
      // handle of the input, so it never comes to name another record.
      std::string v = t.value.to_text();
      std::optional<std::string> m = remap_handle(ctx, v);
      out.push_back(DxfTag::text(t.code, m ? std::move(*m) : std::move(v)));
    } else {
      out.push_back(t);
    }
    if (t.code == 330) first_330_done = true;
    bool xdict_here =
        extras && xdict_pos && k == *xdict_pos && may_add_xdict && !info.xdictionary && extras->has_xdictionary;
    auto put_xdict = [&] { emit_handle_group(ctx, out, "ACAD_XDICTIONARY", {extras->xdictionary.to_hex()}, 360); };
    if (h && k == *h && !info.has_reactors_group && !reactors.empty()) {
      // Both groups go in after the handle, in the order the input had them.
      if (xdict_here && extras->xdictionary_first) {
        put_xdict();
        xdict_here = false;
      }
      out.push_back(DxfTag::text(102, "{ACAD_REACTORS"));
      for (const std::string& r : reactors) out.push_back(DxfTag::text(330, r));
      out.push_back(DxfTag::text(102, "}"));
    }
    if (xdict_here) put_xdict();
  }
  // 5. Positions at the end.
  if (extras && p == n) at_p();
  if (extras && x == n) at_x();
  // 6. The named object dictionary gets the kept entries written under new handles.
  if (root && ctx.raw) {
    std::set<std::string> names = upper_entry_names(dictionary_entries(tags));
    for (const auto& [name, handle] : ctx.raw->root_entries) {
      auto it = ctx.renumbered.find(handle.to_hex());
      if (it == ctx.renumbered.end() || names.contains(upper_trim(name))) continue;
      out.push_back(DxfTag::text(3, name));
      out.push_back(DxfTag::text(350, it->second));
    }
  }
}

namespace {

// Index of the class-number tag: the first 91 outside "{..." 102 groups, before the extended data.
std::optional<std::size_t> number_tag(TagSpan tags) {
  bool in_group = false;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    if (t.code >= 1000) return std::nullopt;
    if (t.code == 102) {
      in_group = doc::trim(t.value.to_text()).starts_with("{");
      continue;
    }
    if (t.code == 91 && !in_group) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> proxy_class_number(TagSpan tags) {
  auto i = number_tag(tags);
  if (!i) return std::nullopt;
  std::int64_t v = 0;
  if (!quill_dxf::parse_int64(doc::trim(tags[*i].value.to_text()), v)) return std::nullopt;
  return v;
}

std::optional<std::int64_t> map_class_number(const doc::RawDxf& raw, const ClassNumberMap& map,
                                             std::optional<std::int64_t> number) {
  if (!number) return std::nullopt;
  if (raw.all_classes_kept) {
    auto count = static_cast<std::int64_t>(raw.classes.size());
    if (*number >= 500 && *number - 500 < count) return number;
    return std::nullopt;
  }
  if (*number < 500) return std::nullopt;
  auto pos = static_cast<std::uint64_t>(*number - 500);
  if (pos >= raw.class_names.size()) return std::nullopt;
  auto it = map.find(raw.class_names[pos]);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

void set_proxy_class_number(quill_dxf::DxfTags& tags, std::int64_t number) {
  if (auto i = number_tag(tags)) tags[*i].value = quill_dxf::DxfValue::integer(number);
}

void renumber_proxy_classes(std::vector<quill_dxf::DxfTags>& records, const doc::RawDxf& raw,
                            const ClassNumberMap& map) {
  std::size_t w = 0;
  for (std::size_t r = 0; r < records.size(); ++r) {
    quill_dxf::DxfTags& tags = records[r];
    bool keep = true;
    if (!tags.empty() && is_proxy_type(tags.front().value.to_text())) {
      auto n = map_class_number(raw, map, proxy_class_number(tags));
      if (n) set_proxy_class_number(tags, *n);
      else keep = false;
    }
    if (keep) {
      if (w != r) records[w] = std::move(tags);
      ++w;
    }
  }
  records.resize(w);
}

}  // namespace io::dxf_raw
