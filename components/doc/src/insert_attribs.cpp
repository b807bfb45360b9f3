// Value operations on block references and their attributes.
#include <cmath>

#include "doc/entity.hpp"

namespace doc {

Common AttribProps::resolve(const AttribProps& props, const Common& base) {
  Common out = base;
  if (props.layer) out.layer = *props.layer;
  if (props.color) out.color = *props.color;
  if (props.linetype) out.linetype = *props.linetype;
  if (props.lineweight) out.lineweight = *props.lineweight;
  return out;
}

std::string mtext_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\n': out += "\\P"; break;
      case '\r': break;
      case '\\': out += "\\\\"; break;
      case '{': out += "\\{"; break;
      case '}': out += "\\}"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<MText> Attrib::as_text(const Attrib& attrib) {
  if (!attrib.multiline) return std::nullopt;
  MText m = attrib.multiline->mtext;
  // A value edited since the multiline content was stored replaces it (its formatting is lost).
  if (attrib.text.value != attrib.multiline->read_as) m.contents = mtext_escape(attrib.text.value);
  return m;
}

geom::Affine2 Insert::matrix(const Insert& ins, Vec2 base) {
  const double c = std::cos(ins.rotation), s = std::sin(ins.rotation);
  const double sx = ins.scale.x, sy = ins.scale.y;
  geom::Affine2 m{sx * c, sx * s, -sy * s, sy * c, 0.0, 0.0};
  m.e = ins.insert.x - base.x * m.a - base.y * m.c;
  m.f = ins.insert.y - base.x * m.b - base.y * m.d;
  return m;
}

}  // namespace doc
