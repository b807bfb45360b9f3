#include "doc/entity/tolerance.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "doc/text_util.hpp"
#include "../utf8_cut.hpp"

namespace doc {

namespace {

constexpr std::array<std::pair<char, std::string_view>, 19> kSymbols = {{
    {'j', "position"},       {'r', "concentricity"}, {'i', "symmetry"},     {'f', "parallelism"},
    {'b', "perpendicularity"}, {'a', "angularity"},  {'g', "cylindricity"}, {'c', "flatness"},
    {'e', "circularity"},    {'u', "straightness"},  {'d', "surfaceprofile"}, {'k', "lineprofile"},
    {'h', "circularrunout"}, {'t', "totalrunout"},   {'n', "diameter"},     {'m', "mmc"},
    {'l', "lmc"},            {'s', "rfs"},           {'p', "projected"},
}};

constexpr std::size_t kMaxRows = 8;
constexpr std::size_t kMaxCompartments = 12;
constexpr std::size_t kMaxFontStack = 64;

std::size_t utf8_len(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

char ascii_lower_char(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

class FrameParser {
 public:
  std::vector<FrameRow> rows{FrameRow{FrameCompartment{}}};

  void text(std::string_view s) {
    auto& comp = rows.back().back();
    if (!comp.empty() && !comp.back().symbol) {
      comp.back().text += s;
    } else {
      comp.push_back({false, std::string(s), 0});
    }
  }
  void symbol(GdtSymbol code) { rows.back().back().push_back({true, {}, code}); }
  void compartment() {
    if (rows.back().size() < kMaxCompartments) rows.back().emplace_back();
  }
  // False when the row limit ends the parse.
  bool row_break() {
    if (rows.size() >= kMaxRows) return false;
    rows.push_back(FrameRow{FrameCompartment{}});
    return true;
  }
};

Vec2 rotate(Vec2 v, double c, double s) { return {v.x * c - v.y * s, v.x * s + v.y * c}; }

SymbolShape line(Vec2 a, Vec2 b) { return {SymbolShape::Kind::Polyline, {a, b}, {}, 0, 0, 0}; }
SymbolShape poly(std::vector<Vec2> pts) { return {SymbolShape::Kind::Polyline, std::move(pts), {}, 0, 0, 0}; }
SymbolShape circle(Vec2 c, double r) { return {SymbolShape::Kind::Circle, {}, c, r, 0, 0}; }
SymbolShape arc(Vec2 c, double r, double start_deg, double end_deg) {
  constexpr double k = std::numbers::pi / 180.0;
  return {SymbolShape::Kind::Arc, {}, c, r, start_deg * k, end_deg * k};
}
SymbolShape arrowhead(Vec2 from, Vec2 tip) {
  Vec2 d = tip - from;
  d = d / d.length();
  const Vec2 back = tip - d * 0.3;
  const Vec2 n{-d.y, d.x};
  return {SymbolShape::Kind::Triangle, {tip, back + n * 0.1, back - n * 0.1}, {}, 0, 0, 0};
}

}  // namespace

namespace gdt {

char glyph(GdtSymbol code) { return code < kSymbols.size() ? kSymbols[code].first : 'p'; }
std::string_view name(GdtSymbol code) { return code < kSymbols.size() ? kSymbols[code].second : std::string_view{}; }
std::optional<GdtSymbol> from_glyph(char c) {
  for (std::size_t i = 0; i < kSymbols.size(); ++i) {
    if (kSymbols[i].first == c) return static_cast<GdtSymbol>(i);
  }
  return std::nullopt;
}

}  // namespace gdt

std::vector<FrameRow> parse_tolerance_text(std::string_view input) {
  const std::string limited = cut_chars(input, 4096);
  const std::string_view s = limited;
  FrameParser p;
  bool gdt_font = false;
  std::vector<bool> stack;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '%' && i + 1 < s.size() && s[i + 1] == '%') {
      if (i + 2 >= s.size()) break;
      const char k = ascii_lower_char(s[i + 2]);
      const std::size_t len = utf8_len(static_cast<unsigned char>(s[i + 2]));
      if (k == '%') {
        p.text("%");
      } else if (k == 'c') {
        p.symbol(gdt::kDiameter);
      } else if (k == 'd') {
        p.text("\u00B0");
      } else if (k == 'p') {
        p.text("\u00B1");
      } else if (k == 'v') {
        p.compartment();
      } else {
        p.text("%%" + std::string(1, k) + std::string(s.substr(i + 3, len - 1)));
      }
      i += 2 + len;
      continue;
    }
    if (c == '\\') {
      if (i + 1 >= s.size()) break;
      const char k = s[i + 1];
      if (std::string_view("ACHQSTWc").find(k) != std::string_view::npos) {
        const std::size_t semi = s.find(';', i + 2);
        if (semi == std::string_view::npos) break;
        i = semi + 1;
      } else if (k == 'F' || k == 'f') {
        const std::size_t semi = s.find(';', i + 2);
        if (semi == std::string_view::npos) break;
        std::string_view font = s.substr(i + 2, semi - (i + 2));
        font = font.substr(0, font.find('|'));
        const std::string f = ascii_lower(trim(font));
        gdt_font = f.size() >= 3 && f.starts_with("gdt");
        i = semi + 1;
      } else if (std::string_view("KLOklo").find(k) != std::string_view::npos) {
        i += 2;
      } else if (k == 'P') {
        if (!p.row_break()) break;
        i += 2;
      } else if (k == '\\' || k == '{' || k == '}') {
        p.text(std::string_view(&s[i + 1], 1));
        i += 2;
      } else if (k == '~') {
        p.text(" ");
        i += 2;
      } else {
        p.text("\\");
        i += 1;
      }
      continue;
    }
    if (c == '\n' || (c == '^' && i + 1 < s.size() && (s[i + 1] == 'J' || s[i + 1] == 'j'))) {
      if (!p.row_break()) break;
      i += c == '\n' ? 1 : 2;
      continue;
    }
    if (c == '{') {
      if (stack.size() < kMaxFontStack) stack.push_back(gdt_font);
      ++i;
      continue;
    }
    if (c == '}') {
      gdt_font = stack.empty() ? false : stack.back();
      if (!stack.empty()) stack.pop_back();
      ++i;
      continue;
    }
    if (c == '\r') {
      ++i;
      continue;
    }
    if (gdt_font && c >= 'a' && c <= 'z') {
      if (auto code = gdt::from_glyph(c)) {
        p.symbol(*code);
        ++i;
        continue;
      }
    }
    const std::size_t len = utf8_len(static_cast<unsigned char>(c));
    p.text(s.substr(i, len));
    i += len;
  }
  return std::move(p.rows);
}

std::vector<SymbolShape> gdt_symbol_shapes(GdtSymbol code) {
  const Vec2 mid{0.5, 0.5};
  switch (code) {
    case 1: return {circle(mid, 0.45), circle(mid, 0.25)};
    case 2: return {line({0, 0.5}, {1, 0.5}), line({0.2, 0.2}, {0.8, 0.2}), line({0.2, 0.8}, {0.8, 0.8})};
    case 3: return {line({0.1, 0.05}, {0.5, 0.95}), line({0.5, 0.05}, {0.9, 0.95})};
    case 4: return {line({0.05, 0.05}, {0.95, 0.05}), line({0.5, 0.05}, {0.5, 0.95})};
    case 5: return {poly({{0.95, 0.05}, {0.05, 0.05}, {0.85, 0.75}})};
    case 6:
      return {circle(mid, 0.3), line({0.01679853301865533, 0.17363158500388481}, {0.4394167947593548, 1.0799393720405348}),
              line({0.5605832052406452, -0.0799393720405348}, {0.9832014669813447, 0.8263684149961151})};
    case 7: return {poly({{0, 0.25}, {0.7, 0.25}, {1, 0.75}, {0.3, 0.75}, {0, 0.25}})};
    case 8: return {circle(mid, 0.45)};
    case 9: return {line({0, 0.5}, {1, 0.5})};
    case 10: return {arc({0.5, 0.2}, 0.45, 0, 180), line({0.05, 0.2}, {0.95, 0.2})};
    case 11: return {arc({0.5, 0.2}, 0.45, 0, 180)};
    case 12: return {line({0.2, 0.05}, {0.7, 0.95}), arrowhead({0.2, 0.05}, {0.7, 0.95})};
    case 13:
      return {line({0.05, 0.05}, {0.5, 0.05}), line({0.05, 0.05}, {0.45, 0.95}), line({0.5, 0.05}, {0.9, 0.95}),
              arrowhead({0.05, 0.05}, {0.45, 0.95}), arrowhead({0.5, 0.05}, {0.9, 0.95})};
    case 14: return {circle(mid, 0.35), line({0.1, 0}, {0.9, 1})};
    case 15: return {circle(mid, 0.5), poly({{0.3, 0.25}, {0.3, 0.75}, {0.5, 0.45}, {0.7, 0.75}, {0.7, 0.25}})};
    case 16: return {circle(mid, 0.5), poly({{0.38, 0.75}, {0.38, 0.25}, {0.65, 0.25}})};
    case 17: return {circle(mid, 0.5), arc({0.5, 0.625}, 0.125, 20, 270), arc({0.5, 0.375}, 0.125, 200, 90)};
    case 18:
      return {circle(mid, 0.5), poly({{0.5, 0.5}, {0.38, 0.5}, {0.38, 0.75}, {0.5, 0.75}}),
              arc({0.5, 0.625}, 0.125, -90, 90), line({0.38, 0.5}, {0.38, 0.25})};
    default: break;
  }
  return {circle(mid, 0.3), line({0, 0.5}, {1, 0.5}), line({0.5, 0}, {0.5, 1})};
}

FrameLayout layout_tolerance_frame(std::string_view text, Vec2 insert, double rotation, double height, double gap,
                                   const TextMeasure& measure) {
  if (!insert.is_finite()) insert = {0, 0};
  const double theta = std::isfinite(rotation) ? rotation : 0.0;
  const double h = (std::isfinite(height) && height > 0) ? std::min(height, 1e12) : 0.18;
  const double g = std::isfinite(gap) ? std::min(2 * h, std::max(h / 4, std::fabs(gap))) : h / 2;
  const double cs = std::cos(theta), sn = std::sin(theta);
  auto world = [&](Vec2 local) { return insert + rotate(local, cs, sn); };

  std::vector<FrameRow> rows = parse_tolerance_text(text);
  for (auto& row : rows) {
    std::erase_if(row, [](const FrameCompartment& comp) {
      return std::none_of(comp.begin(), comp.end(),
                          [](const FrameItem& it) { return it.symbol || !trim(it.text).empty(); });
    });
  }
  std::erase_if(rows, [](const FrameRow& r) { return r.empty(); });

  FrameLayout out;
  if (rows.empty()) {
    out.bounds.include_point(insert);
    return out;
  }
  auto add_line = [&](Vec2 a, Vec2 b) { out.lines.push_back({world(a), world(b)}); };
  auto item_width = [&](const FrameItem& it) {
    if (it.symbol) return h;
    const double w = measure ? measure(it.text, h) : 0.0;
    return std::isfinite(w) ? std::clamp(w, 0.0, 4096 * h) : 0.0;
  };

  double prev_w = 0.0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const double t = h - 2 * h * static_cast<double>(r);
    double x0 = 0.0;
    for (const auto& comp : rows[r]) {
      double c = 0.0;
      for (const auto& it : comp) c += item_width(it);
      if (comp.size() > 1) c += h / 4 * static_cast<double>(comp.size() - 1);
      const double width = std::max(c + 2 * g, 2 * h);
      add_line({x0, t}, {x0, t - 2 * h});
      double u = x0 + (width - c) / 2;
      for (const auto& it : comp) {
        if (it.symbol) {
          for (SymbolShape sh : gdt_symbol_shapes(it.code)) {
            auto place = [&](Vec2 p) { return world({u + p.x * h, t - 1.5 * h + p.y * h}); };
            for (auto& pt : sh.points) pt = place(pt);
            sh.center = place(sh.center);
            sh.radius *= h;
            if (sh.kind == SymbolShape::Kind::Arc) {
              sh.start += theta;
              sh.end += theta;
            }
            if (sh.kind == SymbolShape::Kind::Polyline || sh.kind == SymbolShape::Kind::Triangle) sh.center = {};
            out.shapes.push_back(std::move(sh));
          }
        } else {
          out.texts.push_back({it.text, world({u, t - 1.5 * h}), h, theta});
        }
        u += item_width(it) + h / 4;
      }
      x0 += width;
    }
    const double w = x0;
    add_line({w, t}, {w, t - 2 * h});
    if (r == 0) {
      add_line({0, t}, {w, t});
    } else if (prev_w < w) {
      add_line({prev_w, t}, {w, t});
    }
    add_line({0, t - 2 * h}, {w, t - 2 * h});
    for (Vec2 corner : {Vec2{0, t}, Vec2{w, t}, Vec2{0, t - 2 * h}, Vec2{w, t - 2 * h}}) {
      out.bounds.include_point(world(corner));
    }
    prev_w = w;
  }
  return out;
}

}  // namespace doc
