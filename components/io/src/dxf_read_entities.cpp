// The entity section reader: walks the records of ENTITIES or of one block body in file order.
#include <algorithm>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include <tbb/parallel_for.h>

#include "doc/text_util.hpp"
#include "dxf_read_arms.hpp"
#include "io/dxf_read_entities.hpp"
#include "io/dxf_tags_read.hpp"

namespace io::dxf_read {

using quill_dxf::DxfTag;

namespace {

constexpr std::uint64_t kFirstReserved = 0xFFFFFFFF00000000ULL;

void count_one(std::uint64_t& n) {
  if (n != std::numeric_limits<std::uint64_t>::max()) ++n;
}

doc::Handle fresh_handle(HandleSource& handles) {
  doc::Handle h = handles.next_handle();
  handles.set_seed(h.value == std::numeric_limits<std::uint64_t>::max() ? kFirstReserved : h.value + 1);
  return h;
}

std::optional<doc::Handle> own_handle(TagSpan tags) {
  if (const DxfTag* t = first_tag(tags, 5))
    return doc::Handle::parse_hex(t->value.is_text() ? std::string_view(t->value.str()) : t->value.to_text());
  return std::nullopt;
}

// The record's own handle (its first 5) and paper-space flag (its first 67 reads 1), in one pass.
std::pair<std::optional<doc::Handle>, bool> handle_and_paper(TagSpan tags) {
  const DxfTag *t5 = nullptr, *t67 = nullptr;
  for (const DxfTag& t : tags) {
    if (t.code == 5 && !t5) t5 = &t;
    else if (t.code == 67 && !t67) t67 = &t;
  }
  std::optional<doc::Handle> own;
  if (t5) own = doc::Handle::parse_hex(t5->value.is_text() ? std::string_view(t5->value.str()) : t5->value.to_text());
  return {own, t67 && t67->value.as_int() == 1};
}

}  // namespace

std::optional<std::string> plot_style_name(TagSpan tags, const std::unordered_map<std::string, std::string>& names) {
  std::size_t i = 0;
  while (i < tags.size() && !(tags[i].code == 100 && tags[i].value.str() == "AcDbEntity")) ++i;
  if (i == tags.size()) return std::nullopt;
  bool by_block = false;
  for (++i; i < tags.size() && tags[i].code != 100; ++i) {
    const DxfTag& t = tags[i];
    if (t.code == 380) {
      by_block = t.value.as_int() == 1;
    } else if (t.code == 390) {
      auto it = names.find(doc::ascii_upper(doc::trim(t.value.to_text())));
      if (it == names.end()) return std::nullopt;
      return it->second;
    }
  }
  if (by_block) return std::string("ByBlock");
  return std::nullopt;
}

namespace {

doc::Handle handle_of(const ReadEntity& r) { return r.handle; }
doc::EntityKind& kind_of(ReadEntity& r) { return r.entity.kind; }
doc::EntityKind& kind_of(ReadEntityPtr& r) { return r.entity->kind; }
doc::Handle handle_of(const ReadEntityPtr& r) { return r.entity->handle; }
void set_handle(ReadEntity& r, doc::Handle h) {
  r.handle = h;
  r.entity.handle = h;
}
void set_handle(ReadEntityPtr& r, doc::Handle h) { r.entity->handle = h; }

ReadEntity make_read(std::optional<std::string> owner, bool paper, doc::Entity e) {
  doc::Handle h = e.handle;
  return ReadEntity{std::move(owner), paper, std::move(e), h};
}

ReadEntityPtr make_read_ptr(std::optional<std::string> owner, bool paper, doc::Entity e) {
  return ReadEntityPtr{std::move(owner), paper, std::make_shared<doc::Entity>(std::move(e))};
}

// Kinds whose conversion reads nothing but the record's own tags (and the read state's name tables,
// which nothing changes meanwhile): records of these kinds are converted ahead of the placing loop,
// many at once. Kinds that span records, spend a read budget or note something in the read state stay
// in the loop.
bool converts_alone(std::string_view type) {
  static constexpr std::string_view kKinds[] = {"LINE",  "POINT",  "CIRCLE", "ARC",        "ELLIPSE",
                                                "RAY",   "XLINE",  "SOLID",  "TRACE",      "3DFACE",
                                                "TEXT",  "MTEXT",  "LWPOLYLINE"};
  return std::ranges::find(kKinds, type) != std::end(kKinds);
}

// One record converted ahead: what the placing loop would have worked out for it, the entity already
// in its heap object (its handle is decided in the loop).
struct Ahead {
  bool ready = false;
  bool paper = false;
  std::optional<std::string> owner;
  std::optional<doc::Handle> own;
  std::shared_ptr<doc::Entity> entity;  // none for a record that gives no entity
};

// Below this many records a section is converted in the loop alone: the hand-over costs more.
constexpr std::size_t kAheadMin = 512;
// Records converted ahead at a time: bounds the memory of converted entities not yet placed.
constexpr std::size_t kAheadWindow = 4096;

// Converts the records of `records[begin, begin + out.size())` that convert alone.
void convert_ahead(std::span<const DxfRecord> records, std::size_t begin, std::span<Ahead> out,
                   DxfReadState& state) {
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, out.size(), 64), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t k = r.begin(); k != r.end(); ++k) {
      Ahead& a = out[k];
      a = Ahead{};
      const DxfRecord& rec = records[begin + k];
      if (!converts_alone(rec.kind)) continue;
      TagSpan tags = rec.tags;
      if (rec.kind == "LWPOLYLINE" && region_mark(tags) != RegionMark::None) continue;
      a.owner = owner_text(tags);
      std::tie(a.own, a.paper) = handle_and_paper(tags);
      std::uint64_t no_cells = 0;
      if (std::optional<ConvertedEntity> conv = convert_entity(rec.kind, tags, no_cells, state)) {
        if (auto ps = plot_style_name(tags, state.plot_style_names)) conv->props.plot_style = std::move(*ps);
        a.entity = std::make_shared<doc::Entity>(doc::Entity{{}, std::move(conv->props), std::move(conv->kind)});
      }
      a.ready = true;
    }
  });
}

template <class Out, class Make>
std::vector<Out> read_run(std::span<const DxfRecord> records, HandleSource& handles, DxfReadState& state,
                          std::uint64_t& skipped, std::uint64_t& cell_budget, Make make) {
  std::vector<Out> out;
  out.reserve(records.size());
  std::size_t i = 0;
  std::unordered_map<std::uint64_t, std::vector<geom::PolyVertex>> region_parts;
  auto decide_handle = [&](std::optional<doc::Handle> own) {
    if (!own) return fresh_handle(handles);
    if (own->value < kFirstReserved && own->value >= handles.seed()) handles.set_seed(own->value + 1);
    return *own;
  };
  auto place = [&](std::optional<std::string> owner, bool paper, std::optional<doc::Handle> own, doc::Common props,
                   doc::EntityKind kind) {
    doc::Handle h = decide_handle(own);
    out.push_back(make(std::move(owner), paper, doc::Entity{h, std::move(props), std::move(kind)}));
  };
  // Only the list of heap entities takes the records converted ahead.
  constexpr bool kAheadFits = std::is_same_v<Out, ReadEntityPtr>;
  std::vector<Ahead> ahead(kAheadFits && records.size() >= kAheadMin ? kAheadWindow : 0);
  std::size_t ahead_begin = 0, ahead_end = 0;
  auto converted_ahead = [&](std::size_t at) -> Ahead* {
    if (ahead.empty()) return nullptr;
    if (at >= ahead_end) {
      ahead_begin = at;
      ahead_end = std::min(records.size(), at + kAheadWindow);
      convert_ahead(records, ahead_begin, std::span(ahead).first(ahead_end - ahead_begin), state);
    }
    Ahead& a = ahead[at - ahead_begin];
    return a.ready ? &a : nullptr;
  };
  while (i < records.size()) {
    if (Ahead* a = converted_ahead(i)) {
      ++i;
      if constexpr (kAheadFits) {
        if (a->entity) {
          a->entity->handle = decide_handle(a->own);
          out.push_back(ReadEntityPtr{std::move(a->owner), a->paper, std::move(a->entity)});
        }
      }
      continue;
    }
    const DxfRecord& rec = records[i];
    TagSpan tags = rec.tags;
    std::optional<std::string> owner = owner_text(tags);
    auto [own, paper] = handle_and_paper(tags);
    ++i;
    const std::string& type = rec.kind;
    if (type == "POLYLINE") {
      std::size_t header = i - 1;
      std::optional<PolylineSequence> seq = read_polyline_sequence(records, i, tags);
      if (!seq) {
        // A mesh without a usable face: its records stay as they were read, one unknown entity each,
        // so that saving loses nothing of it.
        count_one(skipped);
        for (std::size_t k = header; k < i; ++k) {
          TagSpan kt = records[k].tags;
          place(owner, paper, own_handle(kt), read_entity_props(kt),
                doc::Unknown{records[k].kind, raw_tags(kt)});
        }
        continue;
      }
      if (auto ps = plot_style_name(tags, state.plot_style_names)) seq->props.plot_style = *ps;
      // A polygon mesh gives quadrilaterals: the first keeps the record's handle, the others get new ones.
      place(owner, paper, own, seq->props, std::move(seq->kind));
      for (doc::EntityKind& more : seq->more) place(owner, paper, std::nullopt, seq->props, std::move(more));
      continue;
    }
    if (type == "VERTEX" || type == "ATTRIB") {
      // Outside a sequence these records have nothing to belong to.
      count_one(skipped);
      continue;
    }
    if (type == "SEQEND") continue;
    if (type == "LWPOLYLINE" && region_mark(tags) == RegionMark::Part) {
      // A further loop of a region: it joins the region instead of being an entity of its own.
      doc::Common props = read_entity_props(tags);
      if (own) region_parts[own->value] = convert_lwpolyline(tags, props).vertices;
      continue;
    }
    if (rec.kind == "VIEWPORT" && is_paper_view(tags)) state.paper_views.push_back({owner, paper, state.current_block});
    std::optional<ConvertedEntity> conv = convert_entity(rec.kind, tags, cell_budget, state);
    if (type == "INSERT") {
      auto* ins = conv ? std::get_if<doc::Insert>(&conv->kind) : nullptr;
      std::vector<doc::Attrib> attribs = read_insert_attribs(records, i, ins ? std::string_view(conv->props.layer) : "");
      if (ins) ins->attribs = std::move(attribs);
    }
    if (!conv) continue;
    if (auto ps = plot_style_name(tags, state.plot_style_names)) conv->props.plot_style = *ps;
    place(std::move(owner), paper, own, std::move(conv->props), std::move(conv->kind));
  }
  for (Out& re : out)
    if (auto* region = std::get_if<doc::Region>(&kind_of(re))) fill_region_parts(*region, region_parts);
  // Handles that rise from record to record are all different: only other runs need the set.
  bool rising = true;
  for (std::size_t k = 1; k < out.size() && rising; ++k) rising = handle_of(out[k - 1]).value < handle_of(out[k]).value;
  if (rising) return out;
  std::unordered_set<std::uint64_t> seen;
  seen.reserve(out.size());
  for (Out& re : out) {
    if (!seen.insert(handle_of(re).value).second) {
      set_handle(re, fresh_handle(handles));
      seen.insert(handle_of(re).value);
    }
  }
  return out;
}

}  // namespace

std::vector<ReadEntity> read_entities(std::span<const DxfRecord> records, HandleSource& handles,
                                      DxfReadState& state, std::uint64_t& skipped, std::uint64_t& cell_budget) {
  return read_run<ReadEntity>(records, handles, state, skipped, cell_budget, make_read);
}

std::vector<ReadEntityPtr> read_entity_ptrs(std::span<const DxfRecord> records, HandleSource& handles,
                                            DxfReadState& state, std::uint64_t& skipped, std::uint64_t& cell_budget) {
  return read_run<ReadEntityPtr>(records, handles, state, skipped, cell_budget, make_read_ptr);
}

}  // namespace io::dxf_read
