#include "io/dxf_raw_splice.hpp"

#include <limits>
#include <set>

#include "doc/text_util.hpp"
#include "io/dxf_raw.hpp"
#include "io/dxf_raw_objects.hpp"

namespace io::dxf_raw {

using quill_dxf::DxfTag;
using quill_dxf::DxfTags;
using quill_dxf::TagSpan;

namespace {

std::string upper_trim(std::string_view s) { return doc::ascii_upper(doc::trim(s)); }

bool raw_is_empty(const doc::RawDxf& r) {
  return r.classes.empty() && r.objects.empty() && r.root_entries.empty() && r.class_names.empty() &&
         r.acds_data.empty() && r.entity_extras.empty() && r.entry_extras.empty() && r.referenced_entries.empty();
}

std::optional<std::string> first_code1(TagSpan tags) {
  for (const DxfTag& t : tags) {
    if (t.code >= 1000) break;
    if (t.code == 1) return upper_trim(t.value.to_text());
  }
  return std::nullopt;
}

// A BLOCK record's first code-2 value before the extended data, trimmed and upper-cased.
std::string block_name(TagSpan tags) {
  for (const DxfTag& t : tags) {
    if (t.code >= 1000) break;
    if (t.code == 2) return upper_trim(t.value.to_text());
  }
  return {};
}

// A plot-style reference (390) of a written record that names a kept placeholder object follows it to
// the handle it is written under; one whose placeholder is not written again is left out. So does the
// style reference (`style_code`) of a written record whose style object is kept.
void follow_kept_plot_styles(const RemapContext& ctx, DxfTags& out, std::size_t from, std::int32_t style_code = 390) {
  if (ctx.kept_object_handles.empty()) return;
  for (std::size_t i = from; i < out.size(); ++i) {
    if (out[i].code != 390 && out[i].code != style_code) continue;
    std::string h = normalize_handle(out[i].value.to_text());
    if (!ctx.kept_object_handles.contains(h)) continue;
    if (auto to = remap_handle(ctx, h); to && *to != "0") {
      out[i] = DxfTag::text(out[i].code, *to);
    } else {
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
      --i;
    }
  }
}

}  // namespace

ClassNumberMap class_number_map(const std::vector<OutputRecord>& index, const DxfTags& tags,
                                const std::vector<std::vector<doc::RawTag>>& kept_classes) {
  std::vector<std::string> chain;
  std::set<std::string> written;
  for (const OutputRecord& r : index) {
    if (r.type_text != "CLASS") continue;
    if (auto n = first_code1(record_tags(r, tags))) {
      chain.push_back(*n);
      written.insert(*n);
    }
  }
  for (std::string& n : missing_class_names(kept_classes, written)) chain.push_back(std::move(n));
  ClassNumberMap map;
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  for (std::size_t i = 0; i < chain.size(); ++i) {
    std::int64_t number = i > static_cast<std::uint64_t>(kMax - 500) ? kMax : 500 + static_cast<std::int64_t>(i);
    map.emplace(chain[i], number);
  }
  return map;
}

void raise_handseed(DxfTags& tags) {
  std::optional<std::size_t> seed_at = find_handseed(tags);
  // The $HANDSEED value itself names no record and does not count among the handles.
  std::uint64_t top = 0;
  for (std::size_t i = 0; i < tags.size(); ++i)
    if ((tags[i].code == 5 || tags[i].code == 105) && i != seed_at)
      if (auto h = doc::Handle::parse_hex(tags[i].value.to_text())) top = std::max(top, h->value);
  std::uint64_t seed = top == std::numeric_limits<std::uint64_t>::max() ? top : top + 1;
  if (!seed_at) return;
  auto current = doc::Handle::parse_hex(tags[*seed_at].value.to_text());
  if (!current || current->value < seed) tags[*seed_at] = DxfTag::text(5, doc::Handle(seed).to_hex());
}

void splice(DxfTags& tags, const SpliceDrawing& drawing, const GeneratedHandles& generated, bool is_modern_target) {
  (void)is_modern_target;
  static const doc::RawDxf kEmpty;
  const doc::RawDxf& raw = drawing.raw ? *drawing.raw : kEmpty;
  // 1. Unknown handles and live extended data.
  std::set<std::string> unknown;
  unknown_entity_handles(drawing.stores, unknown);
  LiveXdata live = xdata_by_handle(drawing.stores);
  if (raw_is_empty(raw) && unknown.empty() && live.empty()) return;
  // 2. Written index, record lists, directory.
  std::vector<OutputRecord> index = section_index(tags);
  std::vector<quill_dxf::DxfRecord> lists[3];
  const char* names[3] = {"TABLES", "BLOCKS", "OBJECTS"};
  for (const OutputRecord& r : index)
    for (int k = 0; k < 3; ++k)
      if (r.section == names[k] && r.type_text != "SECTION" && r.type_text != "ENDSEC")
        lists[k].push_back({r.type_text, record_tags(r, tags)});
  RecordDirectory written_dir = record_directory(lists[0], lists[1], lists[2]);
  // 3. Written handles, class names, class numbers.
  std::unordered_set<std::string> written_handles;
  record_handles(index, tags, written_handles);
  ClassNumberMap classes = class_number_map(index, tags, raw.classes);
  // 4. Unknown entities to insert, with their proxy classes renumbered.
  InsertionMap insertions = unknown_entity_insertions(drawing, index, tags);
  for (auto& [at, recs] : insertions) {
    std::vector<std::pair<std::string, DxfTags>> kept;
    for (auto& [section, rec] : recs) {
      std::vector<DxfTags> one{std::move(rec)};
      renumber_proxy_classes(one, raw, classes);
      if (one.empty()) continue;
      if (auto h = record_info(TagSpan(one[0]).subspan(std::min<std::size_t>(1, one[0].size()))).handle)
        written_handles.insert(*h);
      kept.emplace_back(std::move(section), std::move(one[0]));
    }
    recs = std::move(kept);
  }
  // 5. Root dictionary.
  std::optional<std::size_t> root_at;
  for (const OutputRecord& r : index) {
    if (r.section != "OBJECTS" || r.type_text == "SECTION") continue;
    if (r.type_text == "DICTIONARY" || r.type_text == "ACDBDICTIONARYWDFLT") root_at = r.start;
    break;
  }
  // 6. Matching walk: which kept extension dictionaries the output takes over.
  std::set<std::string> adopted;
  std::map<std::string, std::string> xdict_map;
  std::string block;
  for (const OutputRecord& r : index) {
    TagSpan t = record_tags(r, tags);
    if (r.type_text == "BLOCK") block = block_name(t);
    auto found = find_kept_extras(raw, live, r.section, r.type_text, t, block);
    if (!found || !found->get().has_xdictionary) continue;
    RecordInfo info = record_info(t);
    std::string kept_dict = found->get().xdictionary.to_hex();
    if (!info.xdictionary) adopted.insert(kept_dict);
    else if (r.section == "TABLES") xdict_map[kept_dict] = *info.xdictionary;
  }
  // 6b. Kept dictionaries under a root entry that the writer writes itself (ACAD_GROUP...): the written
  // dictionary takes over their entries, so what hangs below them is still owned.
  std::unordered_map<std::string, const doc::KeptObject*> kept_by_handle = kept_objects_by_handle(raw);
  if (root_at)
    for (const OutputRecord& r : index) {
      if (r.start != *root_at) continue;
      std::map<std::string, std::string> written_entries;
      for (const auto& [name, h] : dictionary_entries(record_tags(r, tags))) written_entries[upper_trim(name)] = h;
      for (const auto& [name, h] : raw.root_entries) {
        auto w = written_entries.find(upper_trim(name));
        auto k = kept_by_handle.find(h.to_hex());
        // The image, multiline-style and scale dictionaries are written whole from the model: the input's
        // definitions, styles and scales go.
        if (upper_trim(name) == "ACAD_IMAGE_DICT" || upper_trim(name) == "ACAD_MLINESTYLE" ||
            upper_trim(name) == "ACAD_SCALELIST")
          continue;
        if (w != written_entries.end() && k != kept_by_handle.end() && k->second->type_name == "DICTIONARY")
          xdict_map[h.to_hex()] = w->second;
      }
    }
  // 7. Extension dictionaries of inserted records.
  for (const auto& [at, recs] : insertions)
    for (const auto& r : recs) {
      auto h = record_info(TagSpan(r.second).subspan(std::min<std::size_t>(1, r.second.size()))).handle;
      auto n = h ? nonzero_handle(*h) : std::nullopt;
      if (!n) continue;
      if (auto f = entity_extras(raw.entity_extras, live, *n); f && f->get().has_xdictionary)
        adopted.insert(f->get().xdictionary.to_hex());
    }
  // 8. Kept objects to write again: those something written still owns, under new handles.
  RemapContext ctx;
  ctx.raw = &raw;
  for (const auto& [h, id] : written_dir) ctx.identity_handles.emplace(id, h);
  for (const doc::KeptObject& o : raw.objects) ctx.kept_object_handles.insert(o.handle.to_hex());
  if (!raw.objects.empty()) {
    KeepInputs in;
    in.raw = &raw;
    in.classes = &classes;
    object_owners(raw.objects, in.owners);
    in.referrers = owner_referrers(raw.objects);
    in.kept.insert(ctx.kept_object_handles.begin(), ctx.kept_object_handles.end());
    root_dictionary_handles(raw.referenced_entries, in.root_dictionaries);
    in.root_entry_names = root_entry_names(raw.root_entries);
    for (const OutputRecord& r : index)
      if (root_at && r.start == *root_at) in.written_root_names = upper_entry_names(dictionary_entries(record_tags(r, tags)));
    in.has_written_root = root_at.has_value();
    in.adopted_xdictionaries = adopted;
    in.xdictionary_map = xdict_map;
    in.unknown_handles = unknown;
    in.written_handles = written_handles;
    for (const auto& [h, id] : raw.referenced_entries)
      if (ctx.identity_handles.contains(id)) in.rewritten_owners.insert(h.to_hex());
    ctx.renumbered = renumber_kept_objects(raw, select_kept_objects(in), tags, xdict_map, written_handles);
  }
  std::set<std::string> drawing_handles;
  for (const doc::EntityStore* s : drawing.stores)
    for (const doc::EntityPtr& e : *s) drawing_handles.insert(e->handle.to_hex());
  // The attributes and vertices written under their input handles are referred to under them.
  for (const auto& [owner, members] : raw.sequence_handles)
    for (doc::Handle h : members) drawing_handles.insert(h.to_hex());
  for (const std::string& h : written_handles)
    if (drawing_handles.contains(h)) ctx.kept_as_is.insert(h);
  // 9. The new list: each written record merged with what the input kept for it.
  std::size_t room = tags.size();
  for (const doc::KeptObject& o : raw.objects) room += o.tags.size() + 1;
  DxfTags out;
  out.reserve(room);
  std::vector<std::pair<std::string, std::string>> pairs(xdict_map.begin(), xdict_map.end());
  auto kept_dicts = kept_dictionaries_by_written_handle(pairs, kept_by_handle);
  // Records the splice leaves as they are move over: the written list is dropped at the end.
  for (std::size_t i = 0; i < (index.empty() ? tags.size() : index.front().start); ++i) out.push_back(std::move(tags[i]));
  block.clear();
  for (const OutputRecord& r : index) {
    TagSpan t = record_tags(r, tags);
    if (r.type_text == "BLOCK") block = block_name(t);
    if (r.section == "OBJECTS" && r.type_text == "ENDSEC") write_kept_objects(ctx, classes, xdict_map, out);
    if (auto it = insertions.find(r.start); it != insertions.end()) {
      for (const auto& [section, rec] : it->second) {
        if (rec.empty()) continue;
        out.push_back(rec.front());
        TagSpan rest = TagSpan(rec).subspan(1);
        auto h = record_info(rest).handle;
        auto n = h ? nonzero_handle(*h) : std::nullopt;
        std::optional<FoundExtras> ex = n ? entity_extras(raw.entity_extras, live, *n) : std::nullopt;
        // Inserted records always have their references rewritten to what the output holds.
        static const std::vector<std::string> kNone;
        const std::vector<std::string>* gen = &kNone;
        if (n)
          if (auto g = generated.find(n->value); g != generated.end()) gen = &g->second;
        OutputRecord as{section, rec.front().value.to_text(), 0, rec.size()};
        merge_record_extras(ctx, as, rest, ex ? &ex->get() : nullptr, gen, false, out);
      }
    }
    auto found = find_kept_extras(raw, live, r.section, r.type_text, t, block);
    bool root = root_at && *root_at == r.start;
    const doc::KeptObject* taken_over = nullptr;
    if (r.section == "OBJECTS" && !xdict_map.empty())
      if (auto h = record_info(t).handle)
        if (auto k = kept_dicts.find(normalize_handle(*h)); k != kept_dicts.end()) taken_over = k->second;
    std::set<std::string> names;
    if (taken_over) names = upper_entry_names(dictionary_entries(t));
    std::size_t written_at = out.size();
    if (!found && !root) {
      out.insert(out.end(), std::make_move_iterator(tags.begin() + static_cast<std::ptrdiff_t>(r.start)),
                 std::make_move_iterator(tags.begin() + static_cast<std::ptrdiff_t>(r.start + 1 + t.size())));
    } else {
      out.push_back(tags[r.start]);
      merge_record_extras(ctx, r, t, found ? &found->get() : nullptr, nullptr, root, out);
    }
    // A multileader names its style object in 340, a table in 342.
    follow_kept_plot_styles(ctx, out, written_at,
                            r.type_text == "MULTILEADER" ? 340 : r.type_text == "ACAD_TABLE" ? 342 : 390);
    if (!taken_over) continue;
    // The entries of the kept dictionary that the written one lacks, pointing at the kept objects.
    quill_dxf::DxfTags typed;
    for (const doc::RawTag& tag : taken_over->tags) typed.push_back(typed_tag(tag));
    for (const auto& [name, h] : dictionary_entries(typed)) {
      auto to = remap_handle(ctx, h);
      if (!to || *to == "0" || !names.insert(upper_trim(name)).second) continue;
      out.push_back(DxfTag::text(3, name));
      out.push_back(DxfTag::text(350, *to));
    }
  }
  // 11. Raise the handle seed and take the new list.
  raise_handseed(out);
  tags = std::move(out);
}

}  // namespace io::dxf_raw
