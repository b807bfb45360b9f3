// Repairs after the sections of a DXF file are read: text-style references of dimension and
// multileader styles, and block records of layouts whose reference names none.
#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <unordered_set>

#include "corvenna/io/dxf/pair_stream.hpp"
#include "section_context.hpp"

namespace corvenna::section_reader {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Gives the first kept group of a code a handle value (the record's own copy of its groups).
void set_kept_handle(RawRecordPtr& raw, int code, Handle h) {
  if (!raw) return;
  auto copy = std::make_shared<RawRecord>(*raw);
  for (auto& t : copy->tags)
    if (t.code == code) {
      t.value = quill_dxf::DxfValue::text(handle_text(h));
      raw = std::move(copy);
      return;
    }
}

const DxfTag* find_kept(const RawRecordPtr& raw, int code) {
  if (!raw) return nullptr;
  for (const auto& t : raw->tags)
    if (t.code == code) return &t;
  return nullptr;
}

}  // namespace

void repair_dimstyle_text_styles(DwgDocument& doc) {
  std::unordered_set<Handle> styles;
  doc.text_styles.for_each([&](const TextStyleRecord& s) { styles.insert(s.handle); });
  doc.dim_styles.for_each_mut([&](DimStyleRecord& d) {
    const DxfTag* ref = find_kept(d.raw_record, 340);
    Handle h = ref ? pair_handle(*ref) : 0;
    if (h == 0 || styles.contains(h)) return;
    const TextStyleRecord* by_name = doc.text_styles.get(d.name);
    if (!by_name) return;
    set_kept_handle(d.raw_record, 340, by_name->handle);
  });
}

void repair_mleaderstyle_text_styles(DwgDocument& doc) {
  std::unordered_set<Handle> styles;
  doc.text_styles.for_each([&](const TextStyleRecord& s) { styles.insert(s.handle); });
  for (auto& [h, o] : doc.objects) {
    if (o.type_name != "MLEADERSTYLE") continue;
    const DxfTag* ref = find_kept(o.raw_record, 342);
    Handle style = ref ? pair_handle(*ref) : 0;
    if (style == 0 || styles.contains(style)) continue;
    const DxfTag* description = find_kept(o.raw_record, 3);
    if (!description) continue;
    const TextStyleRecord* by_name = doc.text_styles.get(description->value.to_text());
    if (!by_name) continue;
    set_kept_handle(o.raw_record, 342, by_name->handle);
  }
}

void assign_layout_block_records(DwgDocument& doc) {
  std::map<Handle, std::string> names;
  doc.block_records.for_each([&](const BlockRecord& b) { names.emplace(b.handle, lower(b.name)); });
  std::set<Handle> used;
  struct Pending {
    std::int16_t tab;
    Handle handle;
    bool model;
  };
  std::vector<Pending> pending;
  for (const auto& [h, o] : doc.objects) {
    const auto* l = std::get_if<LayoutObject>(&o.kind);
    if (!l) continue;
    if (names.contains(l->block_record)) used.insert(l->block_record);
    else pending.push_back({l->tab_order, h, lower(l->name) == "model"});
  }
  if (pending.empty()) return;
  std::sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
    return std::tie(a.tab, a.handle, a.model) < std::tie(b.tab, b.handle, b.model);
  });
  struct Candidate {
    std::optional<std::uint64_t> key;
    Handle handle;
  };
  std::vector<Candidate> candidates;
  for (const auto& [h, name] : names) {
    if (used.contains(h) || !name.starts_with("*paper_space")) continue;
    std::string_view rest = std::string_view(name).substr(12);
    if (rest.empty()) {
      candidates.push_back({std::nullopt, h});
      continue;
    }
    if (rest.front() == '+') rest.remove_prefix(1);
    std::uint64_t n = 0;
    auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    if (rest.empty() || ec != std::errc{} || p != rest.data() + rest.size()) continue;
    candidates.push_back({n, h});
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return std::tie(a.key, a.handle) < std::tie(b.key, b.handle);
  });
  std::size_t next = 0;
  const BlockRecord* model = doc.block_records.get("*Model_Space");
  for (const auto& p : pending) {
    Handle target = 0;
    if (p.model) {
      if (model && names.contains(model->handle) && !used.contains(model->handle)) target = model->handle;
    } else {
      while (next < candidates.size() && used.contains(candidates[next].handle)) ++next;
      if (next < candidates.size()) target = candidates[next++].handle;
    }
    if (!target) continue;
    used.insert(target);
    doc.set_layout_block_record(p.handle, target);
  }
}

}  // namespace corvenna::section_reader
