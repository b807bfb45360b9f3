#include "io/dxf_read_header.hpp"

#include <cmath>

#include "doc/text_util.hpp"
#include "io/char_code.hpp"

namespace io::dxf_read {

namespace {

// A real for a point component; one-byte integers are taken as signed.
double component(const DxfValue& v) { return value_real(v); }

std::string variable_name(const DxfValue& v) {
  std::string text = v.to_text();
  std::size_t i = 0;
  while (i < text.size() && text[i] == '$') ++i;
  return doc::ascii_upper(std::string_view(text).substr(i));
}

double round9(double x) { return std::round(x * 1e9) / 1e9; }

void read_unit_point(const std::string& name, Tags values, doc::HeaderVars& header) {
  const DxfTag* x = first_tag(values, 10);
  const DxfTag* y = first_tag(values, 20);
  if (!x || !y) return;
  double vx = component(x->value), vy = component(y->value);
  if (!std::isfinite(vx) || !std::isfinite(vy)) return;
  bool ok = name == "GRIDUNIT" ? (vx >= 0 && vy >= 0) : (vx > 0 && vy > 0);
  if (ok) header.set(name, doc::HeaderValue(geom::Vec3{vx, vy, 0.0}));
}

void read_single(const std::string& name, const DxfValue& v, doc::HeaderVars& header) {
  using V = DxfValue;
  if (const auto* r = std::get_if<V::Real>(&v.v)) {
    double d = r->value;
    if (name == "ANGBASE") {
      d *= 0.017453292519943295;
    } else if (name == "DIMJOGANG") {
      d = round9(d * 57.29577951308232);
    }
    header.set(name, doc::HeaderValue(d));
    return;
  }
  if (std::holds_alternative<V::Integer>(v.v) || std::holds_alternative<V::Flag>(v.v)) {
    std::int64_t n = v.as_int();
    if (name == "DIMDSEP") {
      if (auto text = char_text(n)) header.set(name, doc::HeaderValue(std::move(*text)));
      return;
    }
    header.set(name, doc::HeaderValue(n));
    return;
  }
  header.set(name, doc::HeaderValue(v.to_text()));
}

void read_variable(const DxfTag& name_tag, Tags values, doc::HeaderVars& header) {
  std::string name = variable_name(name_tag.value);
  if (name == "SNAPUNIT" || name == "GRIDUNIT") {
    read_unit_point(name, values, header);
    return;
  }
  if (values.size() == 1) {
    read_single(name, values[0].value, header);
  } else if (values.size() == 2 && values[0].code == 10) {
    header.set(name, doc::HeaderValue(geom::Vec3{component(values[0].value), component(values[1].value), 0.0}));
  } else if (values.size() == 3 && values[0].code == 10) {
    header.set(name, doc::HeaderValue(geom::Vec3{component(values[0].value), component(values[1].value),
                                                 component(values[2].value)}));
  }
}

}  // namespace

void read_header(Tags section, doc::HeaderVars& header) {
  std::size_t n = section.size();
  std::size_t i = 0;
  while (i < n && section[i].code != 9) ++i;
  while (i < n) {
    std::size_t end = i + 1;
    while (end < n && section[end].code != 9) ++end;
    read_variable(section[i], section.subspan(i + 1, end - i - 1), header);
    i = end;
  }
}

}  // namespace io::dxf_read
