// DIMENSION records. The drawing of a dimension lives in its block; the record names the block and
// carries the points, the measurement and the kind.
#include <cmath>
#include <numbers>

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

// A text override in DXF form: a caret becomes "^ ", then a tab "^I".
std::string caret_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '^') out += "^ ";
    else if (c == '\t') out += "^I";
    else out += c;
  }
  return out;
}

}  // namespace

void write_dimension(TagWriter& w, const doc::Entity& e, const doc::Dimension& dim, std::string_view owner,
                     bool paper, const WriteContext& ctx) {
  using T = doc::DimKind::Type;
  w.push_text(0, "DIMENSION");
  write_entity_head(w, e, owner, paper, "AcDbDimension", ctx);
  w.push_text(2, dim.block.value_or(std::string()));
  w.push_point3(10, dim.defpt);
  // The text position and measurement as the dimension holds them: the dimension graphics builder,
  // which would compute them from the style, is not part of the program yet.
  w.push_point3(11, dim.text_mid);
  if (dim.block && !(dim.insertion_point.x == 0.0 && dim.insertion_point.y == 0.0 && dim.insertion_point.z == 0.0))
    w.push_point3(12, dim.insertion_point);
  w.push_int(70, type_flags(dim.kind) + (dim.user_text_pos ? 128 : 0));
  w.push_real(42, dim.measurement);
  if (!dim.text.empty()) w.push_text(1, caret_escaped(dim.text));
  w.push_text(3, dim.style);
  if (dim.text_rotation != 0.0) w.push_real(53, dim.text_rotation * 57.29577951308232);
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
}

}  // namespace io::dxf_write
