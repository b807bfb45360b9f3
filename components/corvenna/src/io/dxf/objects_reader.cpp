// The OBJECTS section: dictionaries and layouts typed, every other object kept with its groups.
#include "corvenna/io/dxf/record_split.hpp"
#include "section_context.hpp"

namespace corvenna::section_reader {

namespace {

using namespace dxf_records;

DwgObject build_object(std::string type, DxfTags body) {
  SplitRecord rec = split_head(std::move(body));
  DwgObject o;
  o.type_name = std::move(type);
  o.common = std::move(rec.common);
  auto raw = std::make_shared<RawRecord>();
  raw->subclassed = rec.subclassed;
  if (o.type_name == "DICTIONARY") {
    DwgDictionary d;
    std::optional<std::string> name;
    for (auto& t : rec.rest) {
      if (t.code == 3) {
        name = t.value.to_text();
      } else if ((t.code == 350 || t.code == 360) && name) {
        d.entries.emplace_back(*name, pair_handle(t));
        if (t.code == 360) d.hard_owned_names.push_back(*name);
        name.reset();
      } else if (t.code == 280) {
        d.hard_owner = t.value.as_int() != 0;
      } else if (t.code == 281) {
        d.cloning = static_cast<std::int16_t>(t.value.as_int());
      } else {
        raw->tags.push_back(std::move(t));
      }
    }
    o.kind = std::move(d);
  } else {
    if (o.type_name == "LAYOUT") {
      LayoutObject l;
      bool in_layout = false;
      for (const auto& t : rec.rest) {
        if (t.code == 100) in_layout = t.value.str() == "AcDbLayout";
        if (!in_layout) continue;
        if (t.code == 1) l.name = t.value.to_text();
        if (t.code == 71) l.tab_order = static_cast<std::int16_t>(t.value.as_int());
        if (t.code == 330 && !l.block_record) l.block_record = pair_handle(t);
      }
      o.kind = std::move(l);
    } else {
      o.kind = KeptObject{};
    }
    raw->tags = std::move(rec.rest);
  }
  o.raw_record = std::move(raw);
  return o;
}

}  // namespace

std::expected<void, CadError> read_objects(SectionContext& ctx, DwgDocument& doc) {
  bool first = true;
  for (;;) {
    auto next = next_record(ctx.stream, "OBJECTS");
    if (!next) return std::unexpected(next.error());
    if (next->done) return {};
    DwgObject o = build_object(std::move(next->type), read_body(ctx.stream));
    Handle h = o.common.handle;
    if (h == 0 || doc.objects.contains(h)) {
      h = doc.take_handle();
      o.common.handle = h;
    }
    // The first object of the section is the root dictionary.
    if (first && o.is_dictionary()) {
      doc.root_dictionary = h;
      ctx.objects_read = true;
    }
    first = false;
    if (o.common.xdictionary) doc.xdictionary_links[h] = *o.common.xdictionary;
    doc.objects.emplace(h, std::move(o));
    ++ctx.records_read;
  }
}

}  // namespace corvenna::section_reader
