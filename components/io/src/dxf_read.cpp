#include "io/dxf_read.hpp"

#include <limits>

#include <tbb/parallel_invoke.h>

#include "doc/text_util.hpp"
#include "io/dxf_raw_drawing.hpp"
#include "io/dxf_read_block_defs.hpp"
#include "io/dxf_read_blocks.hpp"
#include "io/entity_records.hpp"
#include "io/dxf_read_header.hpp"
#include "io/dxf_read_image.hpp"
#include "io/dxf_read_mline.hpp"
#include "io/dxf_read_layouts.hpp"
#include "io/dxf_read_mleader.hpp"
#include "io/dxf_read_objects.hpp"
#include "io/dxf_read_table.hpp"
#include "io/dxf_read_placement.hpp"
#include "io/dxf_read_plot_styles.hpp"
#include "io/dxf_read_tables.hpp"
#include "io/io.hpp"
#include "quill_dxf/read.hpp"
#include "quill_dxf/sections.hpp"

namespace io::dxf_read {

namespace {

constexpr std::uint64_t kHighestSeed = 0xFFFFFFFEFFFFFFFFull;
constexpr std::uint64_t kReservedHandles = 0xFFFFFFFF00000000ull;

struct SeedScan {
  std::uint64_t seed;
  std::set<doc::Handle>& taken;

  void apply(const DxfTag& tag, bool entity_section) {
    auto h = tag.value.is_text() ? doc::Handle::parse_hex(tag.value.str())
                                 : doc::Handle::parse_hex(tag.value.to_text());
    if (!h) return;
    std::uint64_t v = h->value;
    if (v <= kHighestSeed && v >= seed) {
      seed = v + 1;
    } else if (v >= kReservedHandles && entity_section) {
      taken.insert(doc::Handle{v});
    }
  }
};

// Appends the items of `more`; the usual single section hands its list over whole.
template <class T>
void append(std::vector<T>& to, std::vector<T>&& more) {
  if (to.empty()) {
    to = std::move(more);
  } else {
    to.reserve(to.size() + more.size());
    std::move(more.begin(), more.end(), std::back_inserter(to));
  }
}

bool is_entity_section(std::string_view name) { return name == "ENTITIES" || name == "BLOCKS"; }

bool has_own_seed_record(const std::vector<quill_dxf::DxfSection>& sections) {
  for (const auto& s : sections) {
    if (s.name != "OBJECTS") continue;
    for (const auto& t : s.tags) {
      if (t.code == 3 && t.value.is_text() && t.value.str() == "VELLMORE_HANDSEED") return true;
    }
  }
  return false;
}

std::uint64_t scan_seed(const std::vector<quill_dxf::DxfSection>& sections, std::uint64_t seed,
                        std::set<doc::Handle>& taken) {
  SeedScan scan{seed, taken};
  if (has_own_seed_record(sections)) {
    // The entities, table entries and objects: a save writes them again under the handles they have
    // (the writer gives its records back their handles by name), so a new entity must not take one.
    for (const auto& s : sections) {
      bool entities = is_entity_section(s.name);
      if (!entities && s.name != "OBJECTS" && s.name != "TABLES") continue;
      for (const auto& rec : quill_dxf::records(s.tags)) {
        if (rec.kind == "BLOCK" || rec.kind == "ENDBLK") continue;
        if (const DxfTag* t = first_tag(rec.tags, 5)) scan.apply(*t, entities);
      }
    }
  } else {
    for (const auto& s : sections) {
      // $HANDSEED is written with group code 5 too; it is no handle in use and is weighed later.
      if (s.name == "HEADER") continue;
      bool entities = is_entity_section(s.name);
      for (const auto& t : s.tags) {
        if (t.code == 5 || t.code == 105) scan.apply(t, entities);
      }
    }
  }
  return scan.seed;
}

std::optional<std::uint64_t> stored_seed(const ObjectsResult& objects) {
  auto text = xrecord_text(objects, "VELLMORE_HANDSEED");
  if (!text) return std::nullopt;
  auto h = doc::Handle::parse_hex(doc::trim(*text));
  if (!h) return std::nullopt;
  return h->value;
}

std::vector<std::size_t> kept_object_indexes(const std::vector<quill_dxf::DxfSection>& sections,
                                             const std::set<std::string>& taken_over) {
  std::vector<std::size_t> out;
  std::size_t index = 0;
  for (const auto& s : sections) {
    if (s.name != "OBJECTS") continue;
    for (const auto& rec : quill_dxf::records(s.tags)) {
      bool root = index == 0 && (rec.kind == "DICTIONARY" || rec.kind == "ACDBDICTIONARYWDFLT");
      bool taken = false;
      if (!taken_over.empty() && (rec.kind == "XRECORD" || rec.kind == "GROUP"))
        if (const DxfTag* h = first_tag(rec.tags, 5)) taken = taken_over.contains(doc::ascii_upper(h->value.to_text()));
      if (!root && !taken && rec.kind != "LAYOUT" && rec.kind != "SORTENTSTABLE") out.push_back(index);
      ++index;
    }
  }
  return out;
}

}  // namespace

std::uint64_t count_unsectioned_records(Tags tags) {
  bool inside = false;
  std::uint64_t n = 0;
  for (const auto& t : tags) {
    if (t.code != 0) continue;
    // A number never reads as one of the markers, so only text needs looking at.
    std::string_view type = t.value.is_text() || t.value.is_binary() ? t.value.str() : std::string_view("0");
    if (type == "SECTION") {
      inside = true;
    } else if (type == "ENDSEC") {
      inside = false;
    } else if (type != "EOF" && !inside) {
      n = saturating_add(n, 1);
    }
  }
  return n;
}

std::set<std::string> paper_view_layouts(const std::vector<PaperViewRecord>& viewports, const LayoutMapping& mapping,
                                         const ReaderContext& ctx) {
  std::set<std::string> out;
  for (const auto& vp : viewports) {
    if (!vp.block) {
      if (auto l = layout_of_owner(vp.owner, vp.paper, ctx, mapping.block_layouts, mapping.default_layout))
        out.insert(*l);
      continue;
    }
    std::string upper = doc::ascii_upper(*vp.block);
    if (upper.size() < 12 || upper.substr(0, 12) != "*PAPER_SPACE") continue;
    auto it = mapping.block_layouts.find(upper);
    out.insert(it != mapping.block_layouts.end() ? it->second : mapping.default_layout);
  }
  return out;
}

void number_viewports(doc::Drawing& d, const std::set<std::string>& marked) {
  for (auto& layout : d.layouts) {
    if (marked.contains(layout.name) || layout.entities.empty()) continue;
    std::vector<doc::EntityPtr> list(layout.entities.begin(), layout.entities.end());
    bool any_numbered = false, has_one = false;
    for (const auto& e : list) {
      if (const auto* vp = doc::kind_as<doc::Viewport>(*e)) {
        any_numbered |= vp->id != 0;
        has_one |= vp->id == 1;
      }
    }
    bool changed = false;
    if (!any_numbered) {
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (!doc::kind_as<doc::Viewport>(*list[i])) continue;
        doc::Entity copy = *list[i];
        std::get<doc::Viewport>(copy.kind).id = static_cast<std::uint32_t>(i + 1);
        list[i] = doc::make_entity(std::move(copy));
        changed = true;
      }
    } else if (!has_one) {
      const auto* vp = doc::kind_as<doc::Viewport>(*list.front());
      if (vp && vp->id == 0) {
        doc::Entity copy = *list.front();
        std::get<doc::Viewport>(copy.kind).id = 1;
        list.front() = doc::make_entity(std::move(copy));
        changed = true;
      }
    }
    if (changed) {
      for (auto& e : list) layout.entities.replace(std::move(e));
    }
  }
}

bool ends_with_eof(Tags tags) {
  if (tags.empty() || tags.back().code != 0) return false;
  const auto& v = tags.back().value;
  return (v.is_text() || v.is_binary()) && doc::trim(v.str()) == "EOF";
}

std::optional<std::string> coarse_hatch_note(std::uint64_t n) {
  if (n == 0) return std::nullopt;
  return "DXF: " + std::to_string(n) + (n == 1 ? " hatch has" : " hatches have") +
         " more boundary curve points than Vellmore reads from one file; past that, elliptic and spline edges "
         "were read coarsely.";
}

std::expected<doc::Drawing, LoadError> read_document(std::string_view bytes) {
  auto tags = quill_dxf::read_tags(bytes, quill_dxf::tag_limit());
  // A text file cut short right after a group code opens without that code (and with the note of a
  // file cut short) instead of not at all.
  if (!tags && tags.error().kind == quill_dxf::DxfReadError::Kind::UnexpectedEof && !bytes.starts_with("AutoCAD Binary")) {
    std::string_view whole = bytes;
    while (!whole.empty() && (whole.back() == '\n' || whole.back() == '\r')) whole.remove_suffix(1);
    const auto last_line = whole.find_last_of('\n');
    if (last_line != std::string_view::npos) {
      auto retry = quill_dxf::read_tags(whole.substr(0, last_line + 1), quill_dxf::tag_limit());
      if (retry) tags = std::move(retry);
    }
  }
  if (!tags) return std::unexpected(LoadError::message(tags.error().message()));
  auto sections = quill_dxf::sections(*tags);
  if (sections.empty()) return std::unexpected(LoadError::message("no sections found"));

  doc::Drawing d = doc::Drawing::new_();
  d.header = doc::HeaderVars::new_drawing();
  d.layouts.clear();
  d.header.set("INSUNITS", doc::HeaderValue(std::int64_t{0}));

  ReaderContext ctx;
  ObjectsResult objects;
  std::uint64_t table_cells = kTableCellBudget;
  SkipCounts skips;
  std::vector<DxfBlock> blocks;
  std::vector<ReadEntityPtr> entities;
  std::vector<LayoutRecord> layout_records;

  std::set<doc::Handle> taken;
  std::uint64_t seed = d.handle_seed, unsectioned = 0;
  // Passes that only read the tag list, side by side: with them the records of each ENTITIES section
  // are cut, ready for the conversion.
  std::vector<std::vector<quill_dxf::DxfRecord>> entity_records(sections.size());
  tbb::parallel_invoke([&] { ctx.plot_style_names = read_plot_style_names(sections); },
                       [&] { seed = scan_seed(sections, seed, taken); },
                       [&] { unsectioned = count_unsectioned_records(*tags); },
                       [&] {
                         for (std::size_t k = 0; k < sections.size(); ++k)
                           if (sections[k].name == "ENTITIES") entity_records[k] = quill_dxf::records(sections[k].tags);
                       });
  d.handle_seed = seed;
  // Handles in the wrap-around region stay taken while the blocks and entities are read.
  d.reserved_handles = std::move(taken);
  add_skip_count(skips, "(no section)", unsectioned);

  for (std::size_t k = 0; k < sections.size(); ++k) {
    const quill_dxf::DxfSection& section = sections[k];
    std::string_view name = section.name;
    if (name == "HEADER") {
      read_header(section.tags, d.header);
    } else if (name == "TABLES") {
      read_tables(section.tags, d, ctx);
    } else if (name == "BLOCKS") {
      append(blocks, read_blocks(section.tags, d, ctx, table_cells, skips));
    } else if (name == "OBJECTS") {
      read_layouts(section.tags, objects, layout_records);
    } else if (name == "ENTITIES") {
      std::uint64_t skipped = 0;
      append(entities, convert_entity_ptrs(entity_records[k], d, ctx, skipped, table_cells));
      entity_records[k] = {};
      add_skip_count(skips, "ENTITIES", skipped);
    }
  }

  std::optional<std::uint64_t> own_seed = stored_seed(objects);
  LayoutMapping mapping = build_layouts(d, std::move(layout_records), ctx);
  build_blocks(d, std::move(blocks), ctx, mapping);
  place_entities(d, std::move(entities), ctx, mapping);
  number_viewports(d, paper_view_layouts(ctx.paper_views, mapping, ctx));
  apply_draw_order(d, objects.sortents, ctx.block_record_names, mapping);
  // The file's scale list replaces the new drawing's; the writer writes it back from the model.
  if (!objects.scales.empty()) d.anno_scales = objects.scales;

  attach_image_defs(sections, d);
  read_mline_styles(sections, d);
  finish_mleaders(sections, ctx, d);
  finish_tables(sections, ctx, d);
  std::set<std::string> taken_records = read_private_records(d, objects);
  // Still to come here as their readers are written: the program's other private records and the
  // clips of block references.

  std::optional<std::uint64_t> g = own_seed;
  if (!g) {
    const doc::HeaderValue* hv = d.header.get("HANDSEED");
    const std::string* text = hv ? hv->if_text() : nullptr;
    if (auto h = doc::Handle::parse_hex(text ? std::string_view(*text) : std::string_view{})) g = h->value;
  }
  if (g) {
    std::uint64_t c = *g == 0 ? 0 : *g - 1;
    if (c <= kHighestSeed && c >= d.handle_seed) d.handle_seed = c + 1;
  }

  bool has_zero = false;
  for (const auto& l : d.layers) has_zero |= l.name == "0";
  if (!has_zero) d.layers.insert(d.layers.begin(), doc::Layer::default_());

  // What the model does not convert stays for the next save: every OBJECTS record but the named
  // object dictionary, the layouts and the draw-order tables, which the writer makes from the model.
  // A save writes again only the kept objects that something written still owns.
  dxf_raw::fill_kept_records(d, sections, kept_object_indexes(sections, taken_records));

  if (auto note = coarse_hatch_note(ctx.coarse_hatches)) d.notes.push_back(std::move(*note));
  if (!ends_with_eof(*tags)) d.notes.push_back(std::string(kCutShortNote));
  for (const std::string& name : ctx.refused_arrays)
    d.notes.push_back("DXF: the associative-array settings of block " + name +
                      " cannot be read or do not fit its contents; it is read as a plain block.");
  d.skip_counts = std::move(skips);
  d.reserved_handles.clear();
  return d;
}

}  // namespace io::dxf_read
