// The entity section reader: walks the records of ENTITIES or of one block body in file order.
#include <limits>
#include <unordered_map>
#include <unordered_set>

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

template <class Out, class Make>
std::vector<Out> read_run(std::span<const DxfRecord> records, HandleSource& handles, DxfReadState& state,
                          std::uint64_t& skipped, std::uint64_t& cell_budget, Make make) {
  std::vector<Out> out;
  out.reserve(records.size());
  std::size_t i = 0;
  std::unordered_map<std::uint64_t, std::vector<geom::PolyVertex>> region_parts;
  auto place = [&](std::optional<std::string> owner, bool paper, std::optional<doc::Handle> own, doc::Common props,
                   doc::EntityKind kind) {
    doc::Handle h;
    if (own) {
      h = *own;
      if (h.value < kFirstReserved && h.value >= handles.seed()) handles.set_seed(h.value + 1);
    } else {
      h = fresh_handle(handles);
    }
    out.push_back(make(std::move(owner), paper, doc::Entity{h, std::move(props), std::move(kind)}));
  };
  while (i < records.size()) {
    const DxfRecord& rec = records[i];
    TagSpan tags = rec.tags;
    std::optional<std::string> owner = owner_text(tags);
    const DxfTag* t67 = first_tag(tags, 67);
    bool paper = t67 && t67->value.as_int() == 1;
    std::optional<doc::Handle> own = own_handle(tags);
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
