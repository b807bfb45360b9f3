// The HEADER and CLASSES sections.
#include "corvenna/io/dxf/record_split.hpp"
#include "section_context.hpp"

namespace corvenna::section_reader {

namespace {

void apply_variable(DwgDocument& doc, DwgHeader::Variable var) {
  std::string first = var.values.empty() ? std::string() : var.values.front().value.to_text();
  if (quill_dxf::iequals_ascii(var.name, "$ACADVER")) {
    if (auto v = parse_version(first)) {
      doc.version = *v;
      doc.source_version = *v;
    }
    return;  // the writer puts the version it writes
  }
  if (quill_dxf::iequals_ascii(var.name, "$HANDSEED")) {
    if (auto h = parse_handle(first)) doc.header.handseed = *h;
    return;  // the writer puts the seed of the document it writes
  }
  if (quill_dxf::iequals_ascii(var.name, "$ACADMAINTVER")) {
    doc.maintenance_version = static_cast<std::uint8_t>(var.values.empty() ? 0 : var.values.front().value.as_int());
  }
  auto& s = doc.header.summary;
  // Custom properties repeat their pair of variables: each tag opens a property, its value follows.
  if (quill_dxf::iequals_ascii(var.name, "$CUSTOMPROPERTYTAG")) {
    s.custom_properties.emplace_back(first, "");
    return;
  }
  if (quill_dxf::iequals_ascii(var.name, "$CUSTOMPROPERTY")) {
    if (s.custom_properties.empty()) s.custom_properties.emplace_back("", "");
    s.custom_properties.back().second = first;
    return;
  }
  struct Field {
    const char* name;
    std::string* target;
  };
  for (const Field& f : {Field{"$TITLE", &s.title}, Field{"$SUBJECT", &s.subject}, Field{"$AUTHOR", &s.author},
                         Field{"$KEYWORDS", &s.keywords}, Field{"$COMMENTS", &s.comments},
                         Field{"$LASTSAVEDBY", &s.last_saved_by}, Field{"$REVISIONNUMBER", &s.revision_number},
                         Field{"$HYPERLINKBASE", &s.hyperlink_base}})
    if (quill_dxf::iequals_ascii(var.name, f.name)) *f.target = first;
  doc.header.set(var.name, std::move(var.values));
}

}  // namespace

std::expected<void, CadError> read_header(SectionContext& ctx, DwgDocument& doc) {
  std::optional<DwgHeader::Variable> current;
  while (const DxfTag* t = ctx.stream.next()) {
    if (t->code == 0) {
      if (current) apply_variable(doc, std::move(*current));
      if (t->value.str() == "ENDSEC") return {};
      ctx.stream.push_back();
      return std::unexpected(CadError::parse("HEADER section ended without ENDSEC"));
    }
    if (t->code == 9) {
      if (current) apply_variable(doc, std::move(*current));
      current = DwgHeader::Variable{std::string(t->value.to_text()), {}};
    } else if (current) {
      current->values.push_back(*t);
    }
  }
  if (current) apply_variable(doc, std::move(*current));
  return std::unexpected(CadError::parse("drawing stream ended inside the HEADER section"));
}

std::expected<void, CadError> read_classes(SectionContext& ctx, DwgDocument& doc) {
  while (const DxfTag* t = ctx.stream.next()) {
    if (t->code != 0) continue;
    if (t->value.str() == "ENDSEC") return {};
    bool is_class = t->value.str() == "CLASS";
    DxfTags body = dxf_records::read_body(ctx.stream);
    if (!is_class) continue;
    DxfClass c;
    for (const auto& g : body) {
      switch (g.code) {
        case 1: c.dxf_name = g.value.to_text(); break;
        case 2: c.class_name = g.value.to_text(); break;
        case 3: c.application_name = g.value.to_text(); break;
        case 90: c.proxy_flags = static_cast<std::uint16_t>(g.value.as_int()); break;
        case 91: c.instance_count = static_cast<std::int32_t>(g.value.as_int()); break;
        case 280: c.was_a_proxy = g.value.as_int() != 0; break;
        case 281: c.is_an_entity = g.value.as_int() != 0; break;
        default: break;
      }
    }
    c.item_class_id = c.is_an_entity ? 498 : 499;
    c.class_number = static_cast<std::int16_t>(500 + doc.classes.size());
    if (!c.dxf_name.empty()) doc.classes.insert(std::move(c));
    ++ctx.records_read;
  }
  return std::unexpected(CadError::parse("drawing stream ended inside the CLASSES section"));
}

}  // namespace corvenna::section_reader
