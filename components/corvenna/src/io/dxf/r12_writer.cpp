// R12 output: the HEADER section, the name maps and the order of the sections.
#include "r12_writer.hpp"

#include <cmath>

#include "r12_context.hpp"

namespace corvenna::dxf_r12 {

namespace {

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
