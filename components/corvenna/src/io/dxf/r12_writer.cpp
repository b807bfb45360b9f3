#include "r12_writer.hpp"

#include <algorithm>
#include <cmath>

#include "typed_groups.hpp"

namespace corvenna::dxf_r12 {

namespace {

constexpr double kDegrees = 57.29577951308232;

bool is_bylayer_or_byblock(std::string_view name) {
  return quill_dxf::iequals_ascii(name, "BYLAYER") || quill_dxf::iequals_ascii(name, "BYBLOCK");
}

bool is_model_space(std::string_view name) { return quill_dxf::iequals_ascii(name, "*Model_Space"); }
bool is_paper_space(std::string_view name) {
  return name.size() >= 12 && quill_dxf::iequals_ascii(name.substr(0, 12), "*Paper_Space");
}

const DxfTags& raw_tags(const TableRecordBase& r) {
  static const DxfTags none;
  return r.raw_record ? r.raw_record->tags : none;
}

const DxfTag* first(const DxfTags& tags, int code) {
  auto it = std::ranges::find(tags, code, &DxfTag::code);
  return it == tags.end() ? nullptr : &*it;
}
double real_of(const DxfTags& tags, int code, double fallback = 0) {
  const DxfTag* t = first(tags, code);
  return t ? t->value.as_f64() : fallback;
}
std::int64_t int_of(const DxfTags& tags, int code, std::int64_t fallback = 0) {
  const DxfTag* t = first(tags, code);
  return t ? t->value.as_int() : fallback;
}
std::string text_of(const DxfTags& tags, int code) {
  const DxfTag* t = first(tags, code);
  return t ? t->value.to_text() : std::string();
}
double positive_or(double v, double fallback) { return v > 0 ? v : fallback; }

struct Context {
  ValueStream& out;
  const DwgDocument& doc;
  R12NameMap layers, linetypes, styles, blocks, dimstyles;
  double ray_length = 1e6;
  std::optional<CadError> error;

  // Layers named by entities but missing from the table are written sanitized.
  std::string unlisted_layer;
  std::string_view layer_name(std::string_view name) {
    if (name.empty()) return "0";
    if (const std::string* n = layers.find(name)) return *n;
    unlisted_layer = sanitize_name(name);
    return unlisted_layer;
  }
  std::string_view style_name(std::string_view name) const { return or_else(styles.find(name), "STANDARD"); }
  std::string_view block_name(std::string_view name) const { return or_else(blocks.find(name), name); }
  std::string_view dimstyle_name(std::string_view name) const { return or_else(dimstyles.find(name), "STANDARD"); }
  static std::string_view or_else(const std::string* found, std::string_view fallback) {
    return found ? std::string_view(*found) : fallback;
  }
};

// ---- HEADER ----

Vec3 header_point(const DwgHeader& h, std::string_view name) {
  const auto* v = h.find(name);
  if (!v) return {};
  return {real_of(v->values, 10), real_of(v->values, 20), real_of(v->values, 30)};
}
double header_real(const DwgHeader& h, std::string_view name, double fallback = 0) {
  const auto* v = h.find(name);
  return v && !v->values.empty() ? v->values.front().value.as_f64() : fallback;
}
std::int64_t header_int(const DwgHeader& h, std::string_view name, std::int64_t fallback = 0) {
  const auto* v = h.find(name);
  return v && !v->values.empty() ? v->values.front().value.as_int() : fallback;
}

void write_header(Context& c) {
  const DwgHeader& h = c.doc.header;
  auto& o = c.out;
  auto var = [&](std::string_view name) { o.text(9, name); };
  o.text(0, "SECTION");
  o.text(2, "HEADER");
  var("$ACADVER");
  o.text(1, "AC1009");
  if (auto cp = h.code_page(); !cp.empty()) {
    var("$DWGCODEPAGE");
    o.text(3, cp);
  }
  for (const char* name : {"$INSBASE", "$EXTMIN", "$EXTMAX"}) {
    var(name);
    o.point(10, header_point(h, name));
  }
  for (const char* name : {"$LIMMIN", "$LIMMAX"}) {
    var(name);
    Vec3 p = header_point(h, name);
    o.point2(10, p[0], p[1]);
  }
  var("$ORTHOMODE");
  o.integer(70, header_int(h, "$ORTHOMODE") != 0 ? 1 : 0);
  var("$FILLMODE");
  o.integer(70, header_int(h, "$FILLMODE", 1) != 0 ? 1 : 0);
  var("$LTSCALE");
  o.real(40, positive_or(header_real(h, "$LTSCALE", 1.0), 1.0));
  var("$TEXTSIZE");
  o.real(40, positive_or(header_real(h, "$TEXTSIZE", 2.5), 2.5));
  var("$CLAYER");
  std::string clayer = h.text("$CLAYER").value_or("0");
  o.text(8, c.doc.layers.get(clayer) ? c.layer_name(clayer) : "0");
  var("$TEXTSTYLE");
  o.text(7, c.style_name(h.text("$TEXTSTYLE").value_or("")));
  var("$DIMSTYLE");
  o.text(2, c.dimstyle_name(h.text("$DIMSTYLE").value_or("")));
  var("$DIMSCALE");
  o.real(40, positive_or(header_real(h, "$DIMSCALE", 1.0), 1.0));
  struct Clamped {
    const char* name;
    std::int64_t low, high, fallback;
  };
  for (const auto& v : {Clamped{"$LUNITS", 1, 5, 2}, Clamped{"$LUPREC", 0, 8, 4}, Clamped{"$AUNITS", 0, 4, 0},
                        Clamped{"$AUPREC", 0, 8, 0}}) {
    var(v.name);
    o.integer(70, std::clamp(header_int(h, v.name, v.fallback), v.low, v.high));
  }
  // The document keeps the angle in degrees, as files hold it.
  var("$ANGBASE");
  o.real(50, header_real(h, "$ANGBASE"));
  var("$ANGDIR");
  o.integer(70, header_int(h, "$ANGDIR"));
  var("$PDMODE");
  o.integer(70, header_int(h, "$PDMODE"));
  var("$PDSIZE");
  o.real(40, header_real(h, "$PDSIZE"));
  var("$HANDLING");
  o.integer(70, 0);
  o.text(0, "ENDSEC");
}

// ---- TABLES ----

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

// ---- ENTITIES ----

void write_common(Context& c, std::string_view type, const DwgEntityCommon& e, bool paper) {
  auto& o = c.out;
  o.text(0, type);
  o.text(8, c.layer_name(e.layer));
  if (!e.linetype.empty() && e.linetype != "ByLayer") {
    if (quill_dxf::iequals_ascii(e.linetype, "BYBLOCK"))
      o.text(6, "BYBLOCK");
    else if (auto lt = c.linetypes.lookup(e.linetype))
      o.text(6, *lt);
  }
  if (e.color.index != 256 && e.color.index != 257) o.integer(62, e.color.index);
  if (paper) o.integer(67, 1);
}

void write_extrusion(Context& c, const Vec3& v) {
  if (std::fabs(v[0]) > 1e-12 || std::fabs(v[1]) > 1e-12 || std::fabs(v[2] - 1) > 1e-12) c.out.point(210, v);
}

void write_thickness_extrusion(Context& c, double thickness, const Vec3& extrusion) {
  if (thickness != 0) c.out.real(39, thickness);
  write_extrusion(c, extrusion);
}

// The groups of a kept record that R12 knows: texts and names, coordinates, reals, 16-bit
// integers and the extrusion; names of blocks, styles and dimension styles through the name maps.
void write_r12_groups(Context& c, std::string_view type, const DxfTags& tags) {
  bool dimension = type == "DIMENSION";
  for (const auto& g : tags) {
    int code = g.code;
    bool keep = (code >= 1 && code <= 4) || code == 7 || (code >= 10 && code <= 59 && code != 48) ||
                (code >= 66 && code <= 79) || code == 210 || code == 220 || code == 230;
    if (!keep) continue;
    if (code == 7)
      c.out.text(7, c.style_name(g.value.str()));
    else if (code == 2 && (type == "INSERT" || dimension))
      c.out.text(2, c.block_name(g.value.str()));
    else if (code == 3 && dimension)
      c.out.text(3, c.dimstyle_name(g.value.str()));
    else
      c.out.tag(g);
  }
}

void write_seqend(Context& c, std::string_view layer, bool paper) {
  c.out.text(0, "SEQEND");
  c.out.text(8, c.layer_name(layer));
  if (paper) c.out.integer(67, 1);
}

void write_subs(Context& c, const std::vector<SubRecord>& subs, std::string_view layer, bool paper) {
  for (const auto& s : subs) {
    write_common(c, s.type_name, s.common, paper);
    write_r12_groups(c, s.type_name, s.tags);
  }
  write_seqend(c, layer, paper);
}

bool has_r12_record(std::string_view type) {
  static constexpr std::string_view kKinds[] = {"ATTDEF", "SHAPE", "TRACE"};
  return std::ranges::find(kKinds, type) != std::end(kKinds);
}

void refuse(Context& c, std::string_view type, Handle h) {
  c.error = CadError::not_implemented("R12 (AC1009) DXF output of " + std::string(type) + " " + handle_text(h) +
                                      ": exploding it into R12 entities");
}

Vec3 unit(const Vec3& v) {
  double n = std::hypot(v[0], v[1], v[2]);
  return n > 0 ? Vec3{v[0] / n, v[1] / n, v[2] / n} : Vec3{1, 0, 0};
}

template <class... Ts>
struct overloaded : Ts... {
  using Ts::operator()...;
};

void write_entity(Context& c, const DwgEntity& e, bool paper) {
  if (c.error) return;
  auto& o = c.out;
  const auto& k = e.common;
  thread_local DxfTags scratch;
  std::visit(
      overloaded{
          [&](const PointEntity& p) {
            write_common(c, "POINT", k, paper);
            o.point(10, p.location);
            write_thickness_extrusion(c, p.thickness, p.extrusion);
            if (p.x_axis_angle != 0) o.real(50, p.x_axis_angle);
          },
          [&](const LineEntity& l) {
            write_common(c, "LINE", k, paper);
            o.point(10, l.start);
            o.point(11, l.end);
            write_thickness_extrusion(c, l.thickness, l.extrusion);
          },
          [&](const CircleEntity& ci) {
            write_common(c, "CIRCLE", k, paper);
            o.point(10, ci.center);
            o.real(40, ci.radius);
            write_thickness_extrusion(c, ci.thickness, ci.extrusion);
          },
          [&](const ArcEntity& a) {
            write_common(c, "ARC", k, paper);
            o.point(10, a.center);
            o.real(40, a.radius);
            o.real(50, a.start_angle);
            o.real(51, a.end_angle);
            write_thickness_extrusion(c, a.thickness, a.extrusion);
          },
          [&](const SolidEntity& s) {
            write_common(c, "SOLID", k, paper);
            for (std::size_t i = 0; i < 4; ++i) o.point(10 + static_cast<int>(i), s.corners[i]);
            write_thickness_extrusion(c, s.thickness, s.extrusion);
          },
          [&](const Face3dEntity& f) {
            write_common(c, "3DFACE", k, paper);
            for (std::size_t i = 0; i < 4; ++i) o.point(10 + static_cast<int>(i), f.corners[i]);
            if (f.invisible_edges != 0) o.integer(70, f.invisible_edges);
          },
          [&](const RayEntity& r) {
            Vec3 u = unit(r.direction);
            write_common(c, "LINE", k, paper);
            o.point(10, r.start);
            o.point(11, {r.start[0] + u[0] * c.ray_length, r.start[1] + u[1] * c.ray_length,
                         r.start[2] + u[2] * c.ray_length});
          },
          [&](const XLineEntity& x) {
            Vec3 u = unit(x.direction);
            double d = c.ray_length;
            write_common(c, "LINE", k, paper);
            o.point(10, {x.start[0] - u[0] * d, x.start[1] - u[1] * d, x.start[2] - u[2] * d});
            o.point(11, {x.start[0] + u[0] * d, x.start[1] + u[1] * d, x.start[2] + u[2] * d});
          },
          [&](const LwPolylineEntity& p) {
            // The same shape as a 2D polyline, so widths and bulges are kept.
            write_common(c, "POLYLINE", k, paper);
            o.integer(66, 1);
            o.point(10, {0, 0, p.elevation});
            if (p.thickness != 0) o.real(39, p.thickness);
            o.integer(70, p.flags & (1 | 128));
            if (p.constant_width != 0) {
              o.real(40, p.constant_width);
              o.real(41, p.constant_width);
            }
            write_extrusion(c, p.extrusion);
            for (const auto& v : p.vertices) {
              o.text(0, "VERTEX");
              o.text(8, c.layer_name(k.layer));
              if (paper) o.integer(67, 1);
              o.point(10, {v.x, v.y, p.elevation});
              if (v.start_width != 0) o.real(40, v.start_width);
              if (v.end_width != 0) o.real(41, v.end_width);
              if (v.bulge != 0) o.real(42, v.bulge);
              o.integer(70, 0);
            }
            write_seqend(c, k.layer, paper);
          },
          [&](const TextEntity& t) {
            write_common(c, "TEXT", k, paper);
            write_r12_groups(c, "TEXT", section_writer::typed_groups(t, scratch));
          },
          [&](const InsertEntity& i) {
            write_common(c, "INSERT", k, paper);
            write_r12_groups(c, "INSERT", section_writer::typed_groups(i, scratch));
            if (!i.attribs.empty()) write_subs(c, i.attribs, k.layer, paper);
          },
          [&](const PolylineEntity& p) {
            write_common(c, "POLYLINE", k, paper);
            write_r12_groups(c, "POLYLINE", section_writer::typed_groups(p, scratch));
            write_subs(c, p.vertices, k.layer, paper);
          },
          [&](const DimensionEntity& d) {
            if (d.dim_kind > 6) return refuse(c, e.entity_type(), k.handle);
            write_common(c, "DIMENSION", k, paper);
            write_r12_groups(c, "DIMENSION", section_writer::typed_groups(d, scratch));
          },
          [&](const BlockEntity&) {},
          [&](const EndBlockEntity&) {},
          [&](const ModelerEntity&) { refuse(c, e.entity_type(), k.handle); },
          [&](const UnknownEntity& u) {
            if (!has_r12_record(u.type_name)) return refuse(c, u.type_name, k.handle);
            write_common(c, u.type_name, k, paper);
            write_r12_groups(c, u.type_name, u.tags);
          },
      },
      e.kind);
}

void write_block_header(Context& c, std::string_view name, std::int64_t flags, const Vec3& base) {
  c.out.text(0, "BLOCK");
  c.out.text(8, "0");
  c.out.text(2, name);
  c.out.integer(70, flags);
  c.out.point(10, base);
  c.out.text(3, name);
}

void write_block_end(Context& c) {
  c.out.text(0, "ENDBLK");
  c.out.text(8, "0");
}

bool is_xref(const DwgDocument& doc, const BlockRecord& b) {
  std::int64_t flags = b.flags;
  if (const DwgEntity* e = doc.entity(b.block_entity_handle))
    if (const auto* be = std::get_if<BlockEntity>(&e->kind)) flags |= be->flags;
  return (flags & (4 | 8)) != 0;
}

void write_blocks(Context& c) {
  c.out.text(0, "SECTION");
  c.out.text(2, "BLOCKS");
  for (const char* space : {"$MODEL_SPACE", "$PAPER_SPACE"}) {
    write_block_header(c, space, 0, {});
    write_block_end(c);
  }
  c.doc.block_records.for_each([&](const BlockRecord& b) {
    if (is_model_space(b.name) || is_paper_space(b.name) || is_xref(c.doc, b)) return;
    Vec3 base = b.base_point;
    if (const DwgEntity* e = c.doc.entity(b.block_entity_handle))
      if (const auto* be = std::get_if<BlockEntity>(&e->kind)) base = be->base_point;
    std::int64_t flags = b.name.starts_with("*") ? 1 : 0;
    for (Handle h : b.entity_handles)
      if (const DwgEntity* e = c.doc.entity(h))
        if (const auto* u = std::get_if<UnknownEntity>(&e->kind); u && u->type_name == "ATTDEF") flags |= 2;
    write_block_header(c, c.block_name(b.name), flags, base);
    for (Handle h : b.entity_handles)
      if (const DwgEntity* e = c.doc.entity(h)) write_entity(c, *e, false);
    write_block_end(c);
  });
  c.out.text(0, "ENDSEC");
}

void write_entities(Context& c) {
  c.out.text(0, "SECTION");
  c.out.text(2, "ENTITIES");
  for (bool paper : {false, true}) {
    const BlockRecord* b = c.doc.block_records.get(paper ? "*Paper_Space" : "*Model_Space");
    if (!b) continue;
    for (Handle h : b->entity_handles) {
      const DwgEntity* e = c.doc.entity(h);
      if (!e || e->is_block_marker()) continue;
      // Paper-space viewports have no R12 record.
      if (const auto* u = std::get_if<UnknownEntity>(&e->kind); paper && u && u->type_name == "VIEWPORT") continue;
      write_entity(c, *e, paper);
    }
  }
  c.out.text(0, "ENDSEC");
}

void fill_name_maps(Context& c) {
  const DwgDocument& d = c.doc;
  c.layers.register_name("0");
  d.layers.for_each([&](const LayerRecord& l) { c.layers.register_name(l.name); });
  c.linetypes.register_name("CONTINUOUS");
  d.line_types.for_each([&](const LineTypeRecord& l) {
    if (!is_bylayer_or_byblock(l.name)) c.linetypes.register_name(l.name);
  });
  c.styles.register_name("STANDARD");
  d.text_styles.for_each([&](const TextStyleRecord& s) {
    if (!s.name.empty()) c.styles.register_name(s.name);
  });
  d.block_records.for_each([&](const BlockRecord& b) {
    if (is_model_space(b.name) || is_paper_space(b.name)) return;
    if (b.name.starts_with("*"))
      c.blocks.register_anonymous(b.name);
    else
      c.blocks.register_name(b.name);
  });
  c.dimstyles.register_name("STANDARD");
  d.dim_styles.for_each([&](const DimStyleRecord& s) { c.dimstyles.register_name(s.name); });
}

double ray_length(const DwgHeader& h) {
  Vec3 lo = header_point(h, "$EXTMIN"), hi = header_point(h, "$EXTMAX");
  if (!(hi[0] >= lo[0] && hi[1] >= lo[1])) return 1e6;
  double diagonal = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
  double reach = std::max({std::fabs(lo[0]), std::fabs(lo[1]), std::fabs(hi[0]), std::fabs(hi[1])});
  return std::max(1000.0, 2 * diagonal + reach);
}

}  // namespace

std::string sanitize_name(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    auto ch = static_cast<unsigned char>(name[i]);
    bool keep = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '$' ||
                ch == '-' || ch == '_';
    out += keep ? static_cast<char>(ch) : '_';
    // One "_" for a whole UTF-8 sequence.
    if (ch >= 0xC0)
      while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
  }
  if (out.empty()) out = "_";
  if (out.size() > 31) out.resize(31);
  return out;
}

std::size_t R12NameMap::FoldedHash::operator()(std::string_view s) const {
  std::size_t h = 1469598103934665603ull;
  for (char c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return h;
}

bool R12NameMap::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  return quill_dxf::iequals_ascii(a, b);
}

std::string R12NameMap::register_name(std::string_view source) {
  if (const std::string* known = find(source)) return *known;
  std::string base = sanitize_name(source);
  std::string name = base;
  for (int n = 1; used_.contains(name); ++n) {
    std::string suffix = "_" + std::to_string(n);
    name = base.substr(0, 31 - suffix.size()) + suffix;
  }
  used_.insert(name);
  by_key_.emplace(std::string(source), name);
  return name;
}

void R12NameMap::register_anonymous(std::string_view source) {
  std::string name = "*" + sanitize_name(source.substr(1));
  used_.insert(name);
  by_key_.emplace(std::string(source), std::move(name));
}

const std::string* R12NameMap::find(std::string_view source) const {
  auto it = by_key_.find(source);
  return it == by_key_.end() ? nullptr : &it->second;
}

std::expected<void, CadError> write_document(ValueStream& out, const DwgDocument& doc) {
  Context c{out, doc, {}, {}, {}, {}, {}, ray_length(doc.header), std::nullopt, {}};
  fill_name_maps(c);
  write_header(c);
  write_tables(c);
  write_blocks(c);
  write_entities(c);
  if (c.error) return std::unexpected(*c.error);
  out.text(0, "EOF");
  return {};
}

}  // namespace corvenna::dxf_r12
