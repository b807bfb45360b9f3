// The dimension variables of one DIMSTYLE record. Variables the file's version has no field for
// travel in the program's extended data when they differ from the built-in style, so they are not lost.
#include "doc/text_util.hpp"
#include "io/dimstyle_codes.hpp"
#include "io/dxf_write_doc.hpp"

namespace io::dxf_write {

namespace {

// The first version whose DIMSTYLE record has a field for the code.
DwgVersion field_since(std::uint32_t code) {
  switch (code) {
    case 69:
    case 70: return DwgVersion::AC1021;
    case 49:
    case 50:
    case 90:
    case 290:
    case 345:
    case 346:
    case 347: return DwgVersion::AC1018;
    default: return DwgVersion::AC1015;
  }
}

// The value as a record field (xdata clear) or as an extended-data item; an empty text and the
// handle "0" are left out of the record.
void push_value(TagWriter& w, std::int32_t code, const dimstyle::TagValue& v, bool xdata) {
  if (const double* r = std::get_if<double>(&v)) {
    w.push_real(xdata ? 1040 : code, *r);
  } else if (const std::int64_t* i = std::get_if<std::int64_t>(&v)) {
    w.push_int(xdata ? 1070 : code, *i);
  } else if (const std::string* t = std::get_if<std::string>(&v)) {
    if (xdata || !t->empty()) w.push_text(xdata ? 1000 : code, *t);
  } else if (const auto* h = std::get_if<dimstyle::HandleText>(&v)) {
    if (xdata || h->value != "0") w.push_text(xdata ? 1005 : code, h->value);
  }
}

bool same_as(const nlohmann::json& style, const nlohmann::json& reference, const char* key) {
  bool a = style.contains(key), b = reference.is_object() && reference.contains(key);
  return a == b && (!a || style[key] == reference[key]);
}

}  // namespace

void write_dimstyle_fields(TagWriter& w, const doc::DimStyle& s, const WriteContext& ctx) {
  const dimstyle::HandleLookup text_styles = dimstyle::upper_name_lookup(ctx.text_style_handles);
  const dimstyle::HandleLookup blocks = dimstyle::upper_name_lookup(ctx.block_handles);
  const dimstyle::HandleLookup linetypes = dimstyle::upper_name_lookup(ctx.linetype_handles);
  const nlohmann::json j = doc::dim_style_to_json(s);
  const nlohmann::json reference = doc::dim_style_to_json(doc::DimStyle::standard());
  TagWriter held;
  if (j.is_object()) {
    for (const dimstyle::CodeField& f : dimstyle::code_table()) {
      if (!j.contains(f.key)) continue;
      auto v = dimstyle::value_to_tag(f.kind, j[f.key], text_styles, blocks, linetypes);
      if (!v) continue;
      if (const std::int64_t* i = std::get_if<std::int64_t>(&*v); i && (*i < -32768 || *i > 32767)) continue;
      auto code = static_cast<std::int32_t>(f.code);
      if (code == 3) {
        // An empty suffix is written all the same: it differs from leaving the field out.
        if (const std::string* t = std::get_if<std::string>(&*v); t && t->empty()) {
          w.push_text(3, "");
          continue;
        }
      }
      DwgVersion since = field_since(f.code);
      if (since != DwgVersion::AC1015 && ctx.content_version < since) {
        if (!same_as(j, reference, f.key)) {
          held.push_int(1070, code);
          push_value(held, code, *v, true);
        }
        continue;
      }
      if ((code == 69 || code == 70) && same_as(j, reference, f.key)) continue;
      push_value(w, code, *v, false);
    }
  }
  if (!doc::trim(s.arrow_block1).empty() || !doc::trim(s.arrow_block2).empty()) w.push_int(173, 1);
  if (s.annotative) annotative_xdata(w);
  if (!held.tags.empty()) {
    w.push_text(1001, "VELLMORE");
    w.push_text(1000, "DIMVARS");
    w.push_text(1002, "{");
    for (auto& t : held.tags) w.tags.push_back(std::move(t));
    w.push_text(1002, "}");
  }
}

}  // namespace io::dxf_write
