// Text records: TEXT, MTEXT, ATTDEF and the ATTRIB records of block references.
#include <cmath>
#include <numbers>

#include "io/dxf_write_text.hpp"

namespace io::dxf_write {

namespace {

constexpr std::size_t kPiece = 250;

double norm(double a) {
  constexpr double two_pi = 2.0 * std::numbers::pi;
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, two_pi);
  if (r < 0) r += two_pi;
  return r < two_pi ? r : 0.0;
}

// Pieces of at most 250 bytes that never split a UTF-8 character: all but the last as 3, the last as 1.
void push_pieces(TagWriter& w, std::string_view text) {
  while (text.size() > kPiece) {
    std::size_t cut = kPiece;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    if (cut == 0) cut = kPiece;
    w.push_text(3, text.substr(0, cut));
    text.remove_prefix(cut);
  }
  w.push_text(1, text);
}

void push_mtext_groups(TagWriter& w, const doc::MText& m, double rotation, bool direction) {
  w.push_point3(10, m.insert);
  if (direction) w.push_point3(11, {std::cos(m.rotation), std::sin(m.rotation), 0.0});
  w.push_real(40, m.height);
  w.push_real(41, m.width);
  w.push_int(71, m.attach >= 1 && m.attach <= 9 ? m.attach : 1);
  w.push_int(72, 1);
  push_pieces(w, caret_controls(m.contents));
  if (!direction && rotation != 0.0) w.push_real(50, degrees(rotation));
  w.push_int(73, m.line_spacing_exact ? 2 : 1);
  w.push_real(44, m.line_spacing);
}

}  // namespace

// Tabs and line feeds in caret form, and the caret itself as "^ " when asked; a bare line feed would end
// the tag's line in the file.
static std::string escape_controls(std::string_view text, bool caret) {
  if (text.find_first_of(caret ? "^\t\n" : "\t\n") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    if (c == '^' && caret) out += "^ ";
    else if (c == '\t') out += "^I";
    else if (c == '\n') out += "^J";
    else out += c;
  }
  return out;
}

std::string caret_controls(std::string_view text) { return escape_controls(text, false); }

std::string caret_escaped(std::string_view text) { return escape_controls(text, true); }

void write_text_body(TagWriter& w, const doc::Text& t, geom::Vec3 extrusion, TextRecord, const doc::Attrib*,
                     const WriteContext&) {
  w.push_point3(10, to_ocs(extrusion, t.insert));
  w.push_real(40, t.height);
  w.push_text(1, caret_escaped(t.value));
  double rotation = angle_to_ocs(extrusion, t.rotation);
  if (rotation != 0.0) w.push_real(50, degrees(rotation));
  if (std::fabs(t.width_factor - 1.0) > 1e-12) w.push_real(41, t.width_factor);
  if (t.oblique != 0.0) w.push_real(51, degrees(t.oblique));
  w.push_text(7, t.style);
  if (t.halign != doc::HAlign::Left) w.push_int(72, static_cast<std::int64_t>(t.halign));
  if (t.align_pt) w.push_point3(11, to_ocs(extrusion, *t.align_pt));
}

void write_mtext_body(TagWriter& w, const doc::MText& m, geom::Vec3 extrusion) {
  w.push_text(100, "AcDbMText");
  // The reader mirrors the direction of text with a downward extrusion; write the file's angle.
  double rotation = extrusion.z < 0 ? norm(std::numbers::pi - m.rotation) : m.rotation;
  push_mtext_groups(w, m, rotation, false);
  w.push_text(7, m.style);
  if (!(std::fabs(extrusion.x) < 1e-12 && std::fabs(extrusion.y) < 1e-12 && std::fabs(extrusion.z - 1.0) < 1e-12))
    w.push_point3(210, extrusion);
}

void write_attribute_part(TagWriter& w, const doc::Attrib& a, bool definition, const WriteContext& ctx) {
  w.push_text(100, definition ? "AcDbAttributeDefinition" : "AcDbAttribute");
  if (ctx.content_version >= DwgVersion::AC1024) w.push_int(280, 0);
  if (definition) w.push_text(3, caret_escaped(a.prompt));
  w.push_text(2, a.tag);
  w.push_int(70, (a.invisible ? 1 : 0) | (a.constant ? 2 : 0) | (a.modes.verify ? 4 : 0) | (a.modes.preset ? 8 : 0));
  if (a.text.valign != doc::VAlign::Baseline) w.push_int(74, static_cast<std::int64_t>(a.text.valign));
  if (ctx.content_version >= DwgVersion::AC1021) w.push_int(280, a.modes.lock_position ? 1 : 0);
}

void write_embedded_mtext(TagWriter& w, const doc::MultilineAttrib& m) {
  w.push_text(101, "Embedded Object");
  push_mtext_groups(w, m.mtext, m.mtext.rotation, true);
}

void write_insert(TagWriter& w, const doc::Drawing&, const doc::Entity& e, const doc::Insert& ins,
                  std::string_view owner, bool paper, const WriteContext& ctx) {
  bool array = ins.cols > 1 || ins.rows > 1;
  w.push_text(0, "INSERT");
  write_entity_head(w, e, owner, paper, array ? "AcDbMInsertBlock" : "AcDbBlockReference", ctx);
  if (!ins.attribs.empty()) w.push_int(66, 1);
  w.push_text(2, ins.block);
  const geom::Vec3 n = e.common.extrusion;
  // The reader keeps a reference seen from below as a mirrored one in world terms (negative X scale,
  // rotation and column spacing); any other extrusion keeps the file's own values. Undo exactly that.
  bool down = n.z < 0 && std::hypot(n.x, n.y) <= 0.001 * std::fabs(n.z);
  double sign = down ? -1.0 : 1.0;
  w.push_point3(10, down ? to_ocs(n, ins.insert) : ins.insert);
  if (ins.scale.x != 1.0 || down) w.push_real(41, sign * ins.scale.x);
  if (ins.scale.y != 1.0) w.push_real(42, ins.scale.y);
  if (ins.scale.z != 1.0) w.push_real(43, ins.scale.z);
  if (ins.rotation != 0.0) w.push_real(50, degrees(sign * ins.rotation));
  if (array) {
    w.push_int(70, ins.cols);
    w.push_int(71, ins.rows);
  }
  // Spacings are kept even on a single reference: an edit that makes it an array uses them.
  if (ins.col_spacing != 0.0) w.push_real(44, sign * ins.col_spacing);
  if (ins.row_spacing != 0.0) w.push_real(45, ins.row_spacing);
  if (e.common.extrusion.x != 0.0 || e.common.extrusion.y != 0.0 || e.common.extrusion.z != 1.0)
    w.push_point3(210, n);
  if (ins.attribs.empty()) return;
  for (const doc::Attrib& a : ins.attribs) {
    write_sub_record_head(w, "ATTRIB", e.handle, paper, {});
    doc::Common props;
    props.layer = a.props.layer.value_or(e.common.layer);
    props.color = a.props.color.value_or(e.common.color);
    props.linetype = a.props.linetype.value_or(e.common.linetype);
    props.lineweight = a.props.lineweight.value_or(e.common.lineweight);
    write_property_tags(w, props, ctx);
    w.push_text(100, "AcDbText");
    write_text_body(w, a.text, n, TextRecord::Attribute, &a, ctx);
    // The attribute's points are in its own object coordinate system: it carries the extrusion too.
    if (n.x != 0.0 || n.y != 0.0 || n.z != 1.0) w.push_point3(210, n);
    write_attribute_part(w, a, false, ctx);
    if (a.multiline && ctx.content_version >= DwgVersion::AC1021) write_embedded_mtext(w, *a.multiline);
  }
  write_sub_record_head(w, "SEQEND", e.handle, paper, e.common.layer);
}

}  // namespace io::dxf_write
