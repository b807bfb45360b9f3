// DIMENSION records. The drawing of a dimension lives in its block; the record names the block and
// carries the points, the measurement and the kind.
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/dim_style.hpp"
#include "doc/text_util.hpp"
#include "io/dimstyle_codes.hpp"
#include "io/dxf_write_text.hpp"

namespace io::dxf_write {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double norm(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  return r < kTwoPi ? r : 0.0;
}

std::int64_t type_flags(const doc::DimKind& k) {
  using T = doc::DimKind::Type;
  switch (k.type) {
    case T::Linear: return 32;
    case T::Aligned:
    case T::ArcLength: return 33;
    case T::Angular: return 34;
    case T::Diameter: return 35;
    case T::Radius: return 36;
    case T::Angular3P: return 37;
    case T::Ordinate: return 38 + (k.x_type ? 64 : 0);
  }
  return 32;
}

// The oblique angle of extension lines, relative to the dimension line's direction.
void push_oblique(TagWriter& w, const doc::Dimension& dim, double base) {
  if (!dim.marks.oblique || !std::isfinite(*dim.marks.oblique)) return;
  w.push_real(52, norm(*dim.marks.oblique - base) * 57.29577951308232);
}

constexpr std::size_t kMaxBreaks = 512;

void push_xpoint(TagWriter& w, geom::Vec3 p) { w.push_point3(1010, p); }

}  // namespace

quill_dxf::DxfTags arc_length_list(geom::Vec3 point) {
  TagWriter w;
  w.push_text(1000, "ARCLEN");
  w.push_text(1002, "{");
  push_xpoint(w, point);
  w.push_text(1002, "}");
  return std::move(w.tags);
}

quill_dxf::DxfTags dimension_marks_list(const doc::Dimension& dim) {
  TagWriter w;
  const doc::DimMarks& m = dim.marks;
  if (m.jog_line) {
    w.push_text(1000, "JOGLINE");
    push_xpoint(w, *m.jog_line);
  }
  if (m.jogged) {
    w.push_text(1000, "JOGGED");
    push_xpoint(w, m.jogged->center);
    push_xpoint(w, m.jogged->jog);
  }
  for (std::size_t i = 0; i < m.breaks.size() && i < kMaxBreaks; ++i) {
    w.push_text(1000, "BREAK");
    push_xpoint(w, m.breaks[i].at);
    w.push_real(1040, m.breaks[i].size);
    w.push_int(1070, m.breaks[i].auto_ ? 1 : 0);
  }
  if (m.inspect) {
    w.push_text(1000, "INSPECT");
    w.push_int(1070, m.inspect->shape);
    w.push_text(1000, m.inspect->label);
    w.push_text(1000, m.inspect->rate);
  }
  if (w.tags.empty()) return {};
  quill_dxf::DxfTags out{DxfTag::text(1000, "MARKS"), DxfTag::text(1002, "{")};
  out.insert(out.end(), std::make_move_iterator(w.tags.begin()), std::make_move_iterator(w.tags.end()));
  out.push_back(DxfTag::text(1002, "}"));
  return out;
}

void write_dimension_xdata(TagWriter& w, const doc::Dimension& dim, const WriteContext& ctx) {
  const dimstyle::HandleLookup text_styles = dimstyle::upper_name_lookup(ctx.text_style_handles);
  const dimstyle::HandleLookup blocks = dimstyle::upper_name_lookup(ctx.block_handles);
  const dimstyle::HandleLookup linetypes = dimstyle::upper_name_lookup(ctx.linetype_handles);
  TagWriter list;
  bool arrow_block = false;
  for (const dimstyle::CodeField& f : dimstyle::code_table()) {
    for (const auto& [name, value] : dim.overrides) {
      auto key = doc::dimstyle::field_key(name);
      if (!key || *key != f.key) continue;
      auto v = dimstyle::value_to_tag(f.kind, value, text_styles, blocks, linetypes);
      if (!v) continue;
      if (const std::int64_t* i = std::get_if<std::int64_t>(&*v); i && (*i < -32768 || *i > 32767)) continue;
      list.push_int(1070, f.code);
      if (const double* r = std::get_if<double>(&*v)) list.push_real(1040, *r);
      else if (const std::int64_t* i = std::get_if<std::int64_t>(&*v)) list.push_int(1070, *i);
      else if (const std::string* t = std::get_if<std::string>(&*v)) list.push_text(1000, *t);
      else list.push_text(1005, std::get<dimstyle::HandleText>(*v).value);
      arrow_block = arrow_block || f.code == 343 || f.code == 344;
    }
  }
  if (!list.tags.empty()) {
    w.push_text(1001, "ACAD");
    w.push_text(1000, "DSTYLE");
    w.push_text(1002, "{");
    w.tags.insert(w.tags.end(), std::make_move_iterator(list.tags.begin()), std::make_move_iterator(list.tags.end()));
    if (arrow_block) {
      w.push_int(1070, 173);
      w.push_int(1070, 1);
    }
    w.push_text(1002, "}");
  }
  quill_dxf::DxfTags own;
  if (dim.kind.type == doc::DimKind::Type::ArcLength) own = arc_length_list(dim.p15);
  if (!dim.assoc.empty()) {
    quill_dxf::DxfTags assoc = assoc_list(dim.assoc);
    own.insert(own.end(), std::make_move_iterator(assoc.begin()), std::make_move_iterator(assoc.end()));
  }
  quill_dxf::DxfTags marks = dimension_marks_list(dim);
  own.insert(own.end(), std::make_move_iterator(marks.begin()), std::make_move_iterator(marks.end()));
  if (own.empty()) return;
  w.push_text(1001, "VELLMORE");
  w.tags.insert(w.tags.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
}

void write_dimension(TagWriter& w, const doc::Entity& e, const doc::Dimension& dim, std::string_view owner,
                     bool paper, const WriteContext& ctx) {
  using T = doc::DimKind::Type;
  w.push_text(0, "DIMENSION");
  write_entity_head(w, e, owner, paper, "AcDbDimension", ctx);
  w.push_text(2, dim.block.value_or(std::string()));
  w.push_point3(10, dim.defpt);
  // The text position and measurement as the dimension holds them: the dimension graphics builder,
  // which would compute them from the style, is not part of the program yet.
  // The reader takes the text position of a downward extrusion out of the object coordinate system.
  const geom::Vec3 n = e.common.extrusion;
  w.push_point3(11, n.z < 0 ? to_ocs(n, dim.text_mid) : dim.text_mid);
  if (dim.block && !(dim.insertion_point.x == 0.0 && dim.insertion_point.y == 0.0 && dim.insertion_point.z == 0.0))
    w.push_point3(12, dim.insertion_point);
  w.push_int(70, type_flags(dim.kind) + (dim.user_text_pos ? 128 : 0));
  w.push_real(42, dim.measurement);
  if (!dim.text.empty()) w.push_text(1, caret_escaped(dim.text));
  w.push_text(3, dim.style);
  if (dim.text_rotation != 0.0) w.push_real(53, dim.text_rotation * 57.29577951308232);
  if (!(n.x == 0.0 && n.y == 0.0 && n.z == 1.0)) w.push_point3(210, n);
  switch (dim.kind.type) {
    case T::Linear:
      w.push_text(100, "AcDbAlignedDimension");
      w.push_point3(13, dim.p13);
      w.push_point3(14, dim.p14);
      w.push_real(50, dim.kind.rotation * 57.29577951308232);
      push_oblique(w, dim, dim.kind.rotation);
      w.push_text(100, "AcDbRotatedDimension");
      break;
    case T::Aligned:
    case T::ArcLength:
      w.push_text(100, "AcDbAlignedDimension");
      w.push_point3(13, dim.p13);
      w.push_point3(14, dim.p14);
      if (dim.kind.type == T::Aligned) push_oblique(w, dim, norm(std::atan2(dim.p14.y - dim.p13.y, dim.p14.x - dim.p13.x)));
      break;
    case T::Angular:
      w.push_text(100, "AcDb2LineAngularDimension");
      for (int c : {13, 14, 15, 16}) w.push_point3(c, c == 13 ? dim.p13 : c == 14 ? dim.p14 : c == 15 ? dim.p15 : dim.p16);
      break;
    case T::Angular3P:
      w.push_text(100, "AcDb3PointAngularDimension");
      w.push_point3(13, dim.p13);
      w.push_point3(14, dim.p14);
      w.push_point3(15, dim.p15);
      break;
    case T::Diameter:
    case T::Radius:
      w.push_text(100, dim.kind.type == T::Diameter ? "AcDbDiametricDimension" : "AcDbRadialDimension");
      w.push_point3(15, dim.p15);
      w.push_real(40, 0.0);
      break;
    case T::Ordinate:
      w.push_text(100, "AcDbOrdinateDimension");
      w.push_point3(13, dim.p13);
      w.push_point3(14, dim.p14);
      break;
  }
  write_dimension_xdata(w, dim, ctx);
}

}  // namespace io::dxf_write
