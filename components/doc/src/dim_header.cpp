#include "doc/dim_header.hpp"

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"

namespace doc {

namespace {

using nlohmann::json;

bool is_name_key(std::string_view k) {
  return k == "textStyle" || k == "arrowBlock" || k == "arrowBlock1" || k == "arrowBlock2" ||
         k == "leaderArrowBlock" || k == "dimLinetype" || k == "extLinetype1" || k == "extLinetype2";
}

// Equal JSON type and value: an integer never equals a real.
bool strict_equal(const json& a, const json& b) {
  if (a.is_number() && b.is_number()) {
    if (a.is_number_float() != b.is_number_float()) return false;
    return a == b;
  }
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!strict_equal(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto other = b.find(it.key());
      if (other == b.end() || !strict_equal(*it, *other)) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace

const DimStyle* current_dim_style(const HeaderVars& header, std::span<const DimStyle> styles) {
  const HeaderValue* v = header.get("DIMSTYLE");
  const std::string name = (v && v->if_text()) ? *v->if_text() : std::string("Standard");
  for (const auto& s : styles) {
    if (iequals(s.name, name)) return &s;
  }
  return nullptr;
}

json header_dim_overrides(const HeaderVars& header, std::span<const DimStyle> styles) {
  json out = json::object();
  const DimStyle* s = current_dim_style(header, styles);
  if (!s) return out;
  const json base = dim_style_to_json(*s);
  for (const auto& row : dimstyle::dim_names()) {
    const HeaderValue* v = header.get(row.dim);
    if (!v) continue;
    DimStyle copy = *s;
    json patch = json::object();
    patch[row.key] = v->to_json();
    if (!copy.apply_json(patch).empty()) continue;
    const json a = dim_style_to_json(copy)[row.key];
    const json& b = base[row.key];
    const bool same = (is_name_key(row.key) && a.is_string() && b.is_string())
                          ? iequals(a.get_ref<const std::string&>(), b.get_ref<const std::string&>())
                          : strict_equal(a, b);
    if (!same) out[row.key] = a;
  }
  return out;
}

void sync_header_dim_vars(HeaderVars& header, std::span<const DimStyle> styles) {
  const DimStyle* s = current_dim_style(header, styles);
  if (!s) return;
  const json values = dim_style_to_json(*s);
  for (const auto& row : dimstyle::dim_names()) {
    const HeaderValue* v = header.get(row.dim);
    if (!v) continue;
    const json& e = values[row.key];
    std::optional<HeaderValue> next;
    switch (v->kind()) {
      case HeaderValue::Kind::Real:
        if (e.is_number()) next = HeaderValue(e.get<double>());
        break;
      case HeaderValue::Kind::Text:
        if (e.is_string()) next = HeaderValue(e.get<std::string>());
        break;
      case HeaderValue::Kind::Int:
        if (e.is_number_unsigned()) {
          if (e.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) next = HeaderValue(e.get<std::int64_t>());
        } else if (e.is_number_integer()) {
          next = HeaderValue(e.get<std::int64_t>());
        } else if (e.is_number_float()) {
          const double d = e.get<double>();
          if (std::trunc(d) == d && std::fabs(d) < 1e15) next = HeaderValue(static_cast<std::int64_t>(d));
        } else if (e.is_boolean()) {
          next = HeaderValue(e.get<bool>() ? 1 : 0);
        }
        break;
      case HeaderValue::Kind::Point: break;
    }
    if (next) {
      header.set(row.dim, std::move(*next));
    } else {
      header.remove(row.dim);
    }
  }
}

namespace {

// The frame of a linear or aligned dimension's text: the line direction, the side the text reads
// from, and the offset of the text midpoint from the dimension line under the style. None for other
// kinds or a line without a direction.
struct TextFrame {
  Vec2 dir;
  Vec2 offset;
};

std::optional<TextFrame> text_frame(const DimStyle& style, const Dimension& dim, double fallback_scale) {
  Vec2 d;
  if (dim.kind.type == DimKind::Type::Linear) {
    d = {std::cos(dim.kind.rotation), std::sin(dim.kind.rotation)};
  } else if (dim.kind.type == DimKind::Type::Aligned) {
    const Vec2 v = dim.p14.xy() - dim.p13.xy();
    const double len = v.length();
    d = len > 1e-9 ? v / len : Vec2{};
  } else {
    return std::nullopt;
  }
  if ((d.x == 0 && d.y == 0) || !d.is_finite()) return std::nullopt;
  auto positive = [](double x) { return std::isfinite(x) && x > 0; };
  const double s = positive(style.scale) ? style.scale : positive(fallback_scale) ? fallback_scale : 1.0;
  const bool up = std::fabs(d.x) > 1e-9 ? d.x > 0 : d.y > 0;
  const Vec2 n = up ? Vec2{-d.y, d.x} : Vec2{d.y, -d.x};
  const double h = style.text_height * s;
  const double g = std::fabs(style.text_gap) * s;
  Vec2 o;
  switch (style.text_above) {
    case 0: o = n * (h * style.text_vertical_pos); break;
    case 2: {
      // Away from the measured object: the side of the first point opposite the dimension line.
      const Vec2 rel = dim.defpt.xy() - dim.p13.xy();
      const Vec2 m = (d.x * rel.y - d.y * rel.x) >= 0 ? Vec2{-d.y, d.x} : Vec2{d.y, -d.x};
      o = m * (h / 2 + g);
      break;
    }
    case 4: o = -(n * (h / 2 + g)); break;
    default: o = n * (h / 2 + g); break;
  }
  return TextFrame{d, o};
}

}  // namespace

void relocate_dim_line(const DimStyle& style, Dimension& dim, double fallback_scale) {
  if (style.text_move != 0 || !dim.user_text_pos) return;
  const auto f = text_frame(style, dim, fallback_scale);
  if (!f) return;
  const Vec2 d = f->dir;
  const Vec2 rel = dim.text_mid.xy() - f->offset - dim.defpt.xy();
  const double t = d.x * rel.y - d.y * rel.x;
  const Vec2 move{-t * d.y, t * d.x};
  if (!move.is_finite()) return;
  dim.defpt.x += move.x;
  dim.defpt.y += move.y;
}

void DimStyle::place_text(Dimension& dim, double dimscale) const {
  if (text_move != 0 || dim.user_text_pos) return;
  const auto f = text_frame(*this, dim, dimscale);
  if (!f) return;
  // Midway between the two measured points as they project onto the dimension line.
  const Vec2 base = dim.defpt.xy();
  const Vec2 a = base + f->dir * (dim.p13.xy() - base).dot(f->dir);
  const Vec2 b = base + f->dir * (dim.p14.xy() - base).dot(f->dir);
  const Vec2 mid = (a + b) * 0.5 + f->offset;
  if (!mid.is_finite()) return;
  dim.text_mid = {mid.x, mid.y, dim.defpt.z};
}

}  // namespace doc
