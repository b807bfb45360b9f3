// Unknown entities back in their places: each one is written before the first written entity that
// followed it in its space, or at the end of its space.
#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "doc/text_util.hpp"
#include "io/dxf_raw_splice.hpp"

namespace io::dxf_raw {

using quill_dxf::DxfTag;
using quill_dxf::DxfTags;
using quill_dxf::TagSpan;

namespace {

bool is_sequence_member(std::string_view upper) { return upper == "VERTEX" || upper == "ATTRIB" || upper == "SEQEND"; }

bool refused_type(std::string_view upper) {
  static constexpr std::string_view kRefused[] = {"EOF",   "SECTION", "ENDSEC", "TABLE",  "ENDTAB", "BLOCK",
                                                  "ENDBLK", "CLASS",  "SEQEND", "VERTEX", "ATTRIB"};
  if (upper.empty()) return true;
  for (std::string_view r : kRefused)
    if (upper == r) return true;
  return false;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The owner handle of kept tags: the first 330 outside application groups, before any subclass marker.
std::optional<std::string> kept_owner(const doc::Unknown& u) {
  bool in_group = false;
  for (const doc::RawTag& t : u.tags) {
    if (t.code == 100 || t.code >= 1000) break;
    if (t.code == 102) in_group = doc::trim(t.value).starts_with("{");
    else if (t.code == 330 && !in_group) return normalize_handle(t.value);
  }
  return std::nullopt;
}

void append_own_xdata(const doc::Unknown& u, DxfTags& rec) {
  bool in_xdata = false;
  for (const doc::RawTag& t : u.tags) {
    in_xdata = in_xdata || t.code >= 1000;
    if (in_xdata) rec.push_back(typed_tag(t));
  }
}

}  // namespace

std::optional<DxfTags> unknown_entity_record(const doc::Entity& e, const doc::Unknown& u, std::string_view owner,
                                             bool paper, bool in_sequence) {
  const std::string& type = u.dxf_type;
  if (type.empty() || is_space(type.front()) || is_space(type.back())) return std::nullopt;
  std::string upper = doc::ascii_upper(type);
  if (!(in_sequence && is_sequence_member(upper)) && refused_type(upper)) return std::nullopt;
  DxfTags rec;
  rec.reserve(u.tags.size() + 6);
  rec.push_back(DxfTag::text(0, type));
  rec.push_back(DxfTag::text(5, e.handle.to_hex()));
  rec.push_back(DxfTag::text(330, std::string(owner)));
  bool added_67 = false, had_8 = false, seen_100 = false, owner_dropped = false, in_group = false;
  for (const doc::RawTag& t : u.tags) {
    if (t.code >= 1000) break;
    if (t.code == 102) {
      in_group = doc::trim(t.value).starts_with("{");
      continue;
    }
    if (in_group) continue;
    if (t.code == 5 || t.code == 67) continue;
    if (t.code == 8) {
      had_8 = true;
      rec.push_back(DxfTag::text(8, e.common.layer));
      continue;
    }
    if (t.code == 330 && !seen_100 && !owner_dropped) {
      owner_dropped = true;
      continue;
    }
    if (t.code == 100) seen_100 = true;
    rec.push_back(typed_tag(t));
    if (paper && !added_67 && t.code == 100 && doc::trim(t.value) == "AcDbEntity") {
      rec.push_back(DxfTag::integer(67, 1));
      added_67 = true;
    }
  }
  std::vector<DxfTag> head;
  if (paper && !added_67) head.push_back(DxfTag::integer(67, 1));
  if (!had_8) head.push_back(DxfTag::text(8, e.common.layer));
  rec.insert(rec.begin() + 3, head.begin(), head.end());
  return rec;
}

InsertionMap unknown_entity_insertions(const SpliceDrawing& drawing, const std::vector<OutputRecord>& index,
                                       const DxfTags& tags) {
  InsertionMap out;
  // Written entity positions and the written block-record handles.
  std::unordered_map<std::string, std::size_t> positions;
  std::map<std::string, std::string> block_records;  // upper-case name -> handle text
  std::optional<std::size_t> entities_end;
  for (const OutputRecord& r : index) {
    if (r.section == "ENTITIES" && r.type_text == "ENDSEC" && !entities_end) entities_end = r.start;
    if ((r.section == "ENTITIES" || r.section == "BLOCKS") && r.type_text != "BLOCK" && r.type_text != "ENDBLK" &&
        r.type_text != "SECTION" && r.type_text != "ENDSEC") {
      if (auto h = record_info(record_tags(r, tags)).handle) positions.emplace(normalize_handle(*h), r.start);
    }
    if (r.section == "TABLES" && r.type_text == "BLOCK_RECORD") {
      TagSpan t = record_tags(r, tags);
      std::optional<std::string> name, handle;
      for (const DxfTag& tag : t) {
        if (tag.code >= 1000) break;
        if (tag.code == 2 && !name) name = doc::ascii_upper(doc::trim(tag.value.to_text()));
        if (tag.code == 5 && !handle) handle = tag.value.to_text();
      }
      if (name && handle) block_records.emplace(*name, *handle);
    }
  }
  const SpliceSpace* first_paper = nullptr;
  for (const SpliceSpace& s : drawing.spaces)
    if (s.paper && s.in_entities) first_paper = &s;
  for (const SpliceSpace& space : drawing.spaces) {
    if (!space.store) continue;
    std::optional<std::size_t> at;
    if (space.in_entities && !space.paper) {
      if (first_paper)
        for (const doc::EntityPtr& e : *first_paper->store)
          if (auto it = positions.find(e->handle.to_hex()); it != positions.end()) {
            at = it->second;
            break;
          }
      if (!at) at = entities_end;
    } else if (space.in_entities) {
      at = entities_end;
    } else {
      at = block_end_in_index(index, tags, space.name);
    }
    auto owner = block_records.find(doc::ascii_upper(doc::trim(space.name)));
    if (!at || owner == block_records.end()) continue;
    std::vector<DxfTags> pending;
    auto flush = [&](std::size_t where) {
      for (DxfTags& r : pending) out[where].emplace_back(space.in_entities ? "ENTITIES" : "BLOCKS", std::move(r));
      pending.clear();
    };
    auto build = [&](const doc::Entity& e, const doc::Unknown& u, std::string_view owner_text, bool member) {
      auto rec = unknown_entity_record(e, u, owner_text, space.paper, member);
      if (!rec) return;
      // Extended data kept with the entity's tags goes back with it, in its order; the merge of kept
      // extras and live extended data adds only the applications it lacks.
      append_own_xdata(u, *rec);
      pending.push_back(std::move(*rec));
    };
    // The vertices, attributes and end of a kept polyline or block reference are kept entities of their
    // own, which a draw order may have moved: they go back right after their owner, the end last.
    std::unordered_map<std::string, std::vector<const doc::Entity*>> members;
    std::unordered_set<std::string> parents;
    for (const doc::EntityPtr& e : *space.store)
      if (const auto* u = doc::kind_as<doc::Unknown>(*e)) {
        std::string upper = doc::ascii_upper(u->dxf_type);
        if (upper == "POLYLINE" || upper == "INSERT") parents.insert(e->handle.to_hex());
      }
    // Files without owner handles (before R13), or whose members name another owner, give the owner
    // by position: the last kept polyline or block reference before the member.
    std::optional<std::string> last_parent;
    for (const doc::EntityPtr& e : *space.store) {
      const auto* u = doc::kind_as<doc::Unknown>(*e);
      std::string upper = u ? doc::ascii_upper(u->dxf_type) : std::string();
      if (upper == "POLYLINE" || upper == "INSERT") last_parent = e->handle.to_hex();
      if (!u || !is_sequence_member(upper)) {
        if (upper != "POLYLINE" && upper != "INSERT") last_parent.reset();
        continue;
      }
      std::optional<std::string> o = kept_owner(*u);
      if (o && parents.contains(*o)) {
        members[*o].push_back(e.get());
      } else if (last_parent) {
        members[*last_parent].push_back(e.get());
        if (upper == "SEQEND") last_parent.reset();
      }
    }
    for (auto& [p, list] : members)
      std::stable_partition(list.begin(), list.end(), [](const doc::Entity* e) {
        return doc::ascii_upper(std::get<doc::Unknown>(e->kind).dxf_type) != "SEQEND";
      });
    for (const doc::EntityPtr& e : *space.store) {
      if (const auto* u = doc::kind_as<doc::Unknown>(*e)) {
        if (is_sequence_member(doc::ascii_upper(u->dxf_type))) continue;
        build(*e, *u, owner->second, false);
        if (auto m = members.find(e->handle.to_hex()); m != members.end()) {
          for (const doc::Entity* x : m->second) build(*x, std::get<doc::Unknown>(x->kind), m->first, true);
          members.erase(m);
        }
        continue;
      }
      if (pending.empty()) continue;
      if (auto it = positions.find(e->handle.to_hex()); it != positions.end()) flush(it->second);
    }
    flush(*at);
  }
  return out;
}

void write_acds_data(DxfTags& tags, const doc::RawDxf& raw, bool is_modern_target) {
  if (!is_modern_target || raw.acds_data.empty()) return;
  std::set<std::string> written;
  handles_in_tags(tags, written);
  DxfTags section{DxfTag::text(0, "SECTION"), DxfTag::text(2, "ACDSDATA")};
  const std::vector<doc::RawTag>& kept = raw.acds_data;
  std::size_t i = 0;
  for (; i < kept.size() && kept[i].code != 0; ++i) section.push_back(typed_tag(kept[i]));
  bool any_data = false;
  while (i < kept.size()) {
    std::size_t end = i + 1;
    while (end < kept.size() && kept[end].code != 0) ++end;
    bool data = doc::iequals(doc::trim(kept[i].value), "ACDSRECORD");
    std::optional<std::string> key;
    for (std::size_t k = i; k < end && !key; ++k)
      if (kept[k].code == 320) key = normalize_handle(kept[k].value);
    if (!data || (key && written.contains(*key))) {
      any_data = any_data || data;
      for (std::size_t k = i; k < end; ++k) section.push_back(typed_tag(kept[k]));
    }
    i = end;
  }
  if (!any_data) return;
  section.push_back(DxfTag::text(0, "ENDSEC"));
  std::size_t at = tags.size();
  for (std::size_t k = tags.size(); k-- > 0;)
    if (tags[k].code == 0 && tags[k].value.is_text() && tags[k].value.str() == "EOF") {
      at = k;
      break;
    }
  tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(section.begin()),
              std::make_move_iterator(section.end()));
}

}  // namespace io::dxf_raw
