// The TABLES section of an R12 file: the eight tables reduced to what R12 holds, each with the
// entry R12 readers expect.
#include <cmath>

#include "r12_context.hpp"

namespace corvenna::dxf_r12 {

namespace {

void table_head(Context& c, const char* name, std::size_t count) {
  c.out.text(0, "TABLE");
  c.out.text(2, name);
  c.out.integer(70, static_cast<std::int64_t>(std::min<std::size_t>(count, 0x7fff)));
}

void entry_head(Context& c, const char* table, std::string_view name, std::int64_t flags) {
  c.out.text(0, table);
  c.out.text(2, name);
  c.out.integer(70, flags);
}

void write_vport_table(Context& c) {
  table_head(c, "VPORT", 1);
  entry_head(c, "VPORT", "*ACTIVE", 0);
  const VPortRecord* active = nullptr;
  c.doc.vports.for_each([&](const VPortRecord& v) {
    if (!active && quill_dxf::iequals_ascii(v.name, "*Active")) active = &v;
  });
  auto& o = c.out;
  if (active) {
    const DxfTags& t = raw_tags(*active);
    for (int code : {10, 11, 12, 13, 14, 15}) o.point2(code, real_of(t, code), real_of(t, code + 10));
    o.point(16, {real_of(t, 16), real_of(t, 26), real_of(t, 36, 1)});
    o.point(17, {real_of(t, 17), real_of(t, 27), real_of(t, 37)});
    o.real(40, positive_or(real_of(t, 40, 1), 1.0));
    o.real(41, positive_or(real_of(t, 41, 1), 1.0));
    o.real(42, positive_or(real_of(t, 42, 50), 50.0));
    o.real(43, real_of(t, 43));
    o.real(44, real_of(t, 44));
    o.real(50, real_of(t, 50));
    o.real(51, real_of(t, 51));
    o.integer(71, 0);
    o.integer(72, std::max<std::int64_t>(int_of(t, 72, 100), 1));
    o.integer(73, int_of(t, 73, 1) != 0 ? 1 : 0);
    o.integer(74, 3);
    for (int code : {75, 76}) o.integer(code, int_of(t, code) != 0 ? 1 : 0);
    for (int code : {77, 78}) o.integer(code, int_of(t, code));
  } else {
    Vec3 lo = header_point(c.doc.header, "$EXTMIN"), hi = header_point(c.doc.header, "$EXTMAX");
    bool extents = lo[0] < hi[0] && lo[1] < hi[1];
    o.point2(10, 0, 0);
    o.point2(11, 1, 1);
    o.point2(12, extents ? (lo[0] + hi[0]) / 2 : 0.0, extents ? (lo[1] + hi[1]) / 2 : 0.0);
    o.point(16, {0, 0, 1});
    o.real(40, extents ? 1.1 * (hi[1] - lo[1]) : 100.0);
    o.real(41, 1.5);
    o.real(42, 50.0);
    o.integer(71, 0);
    o.integer(72, 100);
    o.integer(73, 1);
    o.integer(74, 3);
  }
  o.text(0, "ENDTAB");
}

void write_ltype_table(Context& c) {
  std::vector<const LineTypeRecord*> entries;
  c.doc.line_types.for_each([&](const LineTypeRecord& l) {
    if (!is_bylayer_or_byblock(l.name)) entries.push_back(&l);
  });
  bool has_continuous = std::ranges::any_of(
      entries, [](const LineTypeRecord* l) { return quill_dxf::iequals_ascii(l->name, "CONTINUOUS"); });
  table_head(c, "LTYPE", entries.size() + (has_continuous ? 0 : 1));
  auto& o = c.out;
  if (!has_continuous) {
    entry_head(c, "LTYPE", "CONTINUOUS", 0);
    o.text(3, "Solid line");
    o.integer(72, 65);
    o.integer(73, 0);
    o.real(40, 0.0);
  }
  for (const auto* l : entries) {
    const DxfTags& t = raw_tags(*l);
    std::vector<double> dashes;
    for (const auto& g : t)
      if (g.code == 49 && dashes.size() < 12) dashes.push_back(g.value.as_f64());
    double length = real_of(t, 40);
    if (!(length > 0)) {
      length = 0;
      for (double d : dashes) length += std::fabs(d);
    }
    entry_head(c, "LTYPE", c.linetypes.lookup(l->name).value_or("CONTINUOUS"), 0);
    o.text(3, text_of(t, 3));
    o.integer(72, 65);
    o.integer(73, static_cast<std::int64_t>(dashes.size()));
    o.real(40, length);
    for (double d : dashes) o.real(49, d);
  }
  o.text(0, "ENDTAB");
}

void write_layer_table(Context& c) {
  bool has_zero = false;
  c.doc.layers.for_each([&](const LayerRecord& l) { has_zero = has_zero || l.name == "0"; });
  table_head(c, "LAYER", c.doc.layers.size() + (has_zero ? 0 : 1));
  auto& o = c.out;
  if (!has_zero) {
    entry_head(c, "LAYER", "0", 0);
    o.integer(62, 7);
    o.text(6, "CONTINUOUS");
  }
  c.doc.layers.for_each([&](const LayerRecord& l) {
    entry_head(c, "LAYER", c.layers.lookup(l.name).value_or("0"), (l.flags & 1) | (l.flags & 4));
    std::int16_t index = static_cast<std::int16_t>(std::abs(l.color));
    if (index < 1 || index > 255) index = 7;
    o.integer(62, l.color < 0 ? -index : index);
    bool plain = l.linetype.empty() || is_bylayer_or_byblock(l.linetype);
    o.text(6, plain ? "CONTINUOUS" : c.linetypes.lookup(l.linetype).value_or("CONTINUOUS"));
  });
  o.text(0, "ENDTAB");
}

void write_style_table(Context& c) {
  std::vector<const TextStyleRecord*> entries;
  c.doc.text_styles.for_each([&](const TextStyleRecord& s) {
    if (!s.name.empty()) entries.push_back(&s);
  });
  bool has_standard = std::ranges::any_of(
      entries, [](const TextStyleRecord* s) { return quill_dxf::iequals_ascii(s->name, "STANDARD"); });
  table_head(c, "STYLE", entries.size() + (has_standard ? 0 : 1));
  auto& o = c.out;
  auto body = [&](double height, double width, double oblique, std::int64_t generation, double last,
                  std::string_view font, std::string_view big_font) {
    o.real(40, height);
    o.real(41, width);
    o.real(50, oblique);
    o.integer(71, generation);
    o.real(42, last);
    o.text(3, font);
    o.text(4, big_font);
  };
  if (!has_standard) {
    entry_head(c, "STYLE", "STANDARD", 0);
    body(0, 1, 0, 0, 2.5, "txt", "");
  }
  for (const auto* s : entries) {
    const DxfTags& t = raw_tags(*s);
    entry_head(c, "STYLE", c.styles.lookup(s->name).value_or("STANDARD"), s->flags & (1 | 4));
    std::string font = text_of(t, 3);
    // A TrueType font named only in the extended data stands in for an empty font file.
    if (font.empty())
      for (const auto& app : s->common.extended_data)
        if (app.app == "ACAD")
          if (const DxfTag* f = first(app.values, 1000)) font = f->value.to_text();
    body(real_of(t, 40), positive_or(real_of(t, 41, 1), 1.0), real_of(t, 50), int_of(t, 71) & (2 | 4),
         positive_or(real_of(t, 42, 2.5), 2.5), font.empty() ? "txt" : font, text_of(t, 4));
  }
  o.text(0, "ENDTAB");
}

void write_dimstyle_table(Context& c) {
  bool has_standard = false;
  c.doc.dim_styles.for_each(
      [&](const DimStyleRecord& d) { has_standard = has_standard || quill_dxf::iequals_ascii(d.name, "STANDARD"); });
  table_head(c, "DIMSTYLE", c.doc.dim_styles.size() + (has_standard ? 0 : 1));
  if (!has_standard) entry_head(c, "DIMSTYLE", "STANDARD", 0);
  auto& o = c.out;
  c.doc.dim_styles.for_each([&](const DimStyleRecord& d) {
    const DxfTags& t = raw_tags(d);
    entry_head(c, "DIMSTYLE", c.dimstyles.lookup(d.name).value_or("STANDARD"), 0);
    o.text(3, text_of(t, 3));
    o.text(4, text_of(t, 4));
    o.real(40, positive_or(real_of(t, 40, 1), 1.0));
    for (int code : {41, 42, 43, 44, 45, 46, 47, 48, 140, 141, 142, 143}) o.real(code, real_of(t, code));
    double lfac = real_of(t, 144, 1);
    o.real(144, lfac == 0.0 ? 1.0 : lfac);
    o.real(145, real_of(t, 145));
    o.real(146, positive_or(real_of(t, 146, 1), 1.0));
    o.real(147, real_of(t, 147));
    for (int code : {71, 72, 73, 74, 75, 76}) o.integer(code, int_of(t, code) != 0 ? 1 : 0);
    for (int code : {77, 78}) o.integer(code, int_of(t, code));
    o.integer(170, int_of(t, 170) != 0 ? 1 : 0);
    o.integer(171, int_of(t, 171, 2));
    for (int code : {172, 173, 174, 175}) o.integer(code, int_of(t, code) != 0 ? 1 : 0);
    for (int code : {176, 177, 178}) o.integer(code, int_of(t, code));
  });
  o.text(0, "ENDTAB");
}

}  // namespace

void write_tables(Context& c) {
  c.out.text(0, "SECTION");
  c.out.text(2, "TABLES");
  write_vport_table(c);
  write_ltype_table(c);
  write_layer_table(c);
  write_style_table(c);
  for (const char* empty : {"VIEW", "UCS"}) {
    table_head(c, empty, 0);
    c.out.text(0, "ENDTAB");
  }
  table_head(c, "APPID", 1);
  entry_head(c, "APPID", "ACAD", 0);
  c.out.text(0, "ENDTAB");
  write_dimstyle_table(c);
  c.out.text(0, "ENDSEC");
}

}  // namespace corvenna::dxf_r12
