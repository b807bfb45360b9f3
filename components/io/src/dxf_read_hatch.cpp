// HATCH records: boundary loops as bulge polylines, pattern lines, gradients and the program's own
// hatch data, within the read's point budget for curved edges.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "doc/text_util.hpp"
#include "dxf_read_arms.hpp"
#include "geom/ellipse.hpp"
#include "geom/spline_fit.hpp"
#include "io/dxf_read_entities.hpp"
#include "io/dxf_read_ocs.hpp"
#include "io/dxf_tags_read.hpp"

namespace io::dxf_read {

using quill_dxf::DxfTag;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDeg = kPi / 180.0;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr std::uint64_t kHatchShare = 4'000'000;

std::uint64_t clamp_count(std::int64_t v, std::int64_t hi) { return static_cast<std::uint64_t>(std::clamp<std::int64_t>(v, 0, hi)); }

double reduce(double a) {
  if (!std::isfinite(a)) return a;
  double r = std::fmod(a, kTwoPi);
  return r < 0 ? r + kTwoPi : r;
}

bool near_point(geom::Vec2 a, geom::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y) <= 1e-9; }

// Reads one record's boundary, pattern and fill; `fail` is set when the boundary is cut short.
struct HatchReader {
  TagSpan tags;
  std::uint64_t budget;  // curve points this hatch may still use
  std::uint64_t used = 0;
  bool coarse = false;

  std::size_t find(std::int32_t code, std::size_t from) const {
    for (std::size_t i = from; i < tags.size(); ++i)
      if (tags[i].code == code) return i;
    return kNone;
  }
  double num(std::size_t i) const { return i < tags.size() ? tags[i].value.as_f64() : 0.0; }
  void spend(std::size_t n) {
    used += n;
    budget = n >= budget ? 0 : budget - n;
  }

  static void append(std::vector<geom::PolyVertex>& out, geom::Vec2 p, bool skip_repeat) {
    if (skip_repeat && !out.empty() && near_point(out.back().p, p)) return;
    out.push_back({p, 0.0, 0.0, 0.0});
  }

  // Edge values are taken by position after the type tag at `t` (number 1 is t + 1).
  void line_edge(std::size_t t, std::vector<geom::PolyVertex>& out) const {
    append(out, {num(t + 1), num(t + 2)}, true);
    out.push_back({{num(t + 3), num(t + 4)}, 0.0, 0.0, 0.0});
  }

  void arc_edge(std::size_t t, std::vector<geom::PolyVertex>& out) const {
    geom::Vec2 c{num(t + 1), num(t + 2)};
    double r = num(t + 3), a0 = num(t + 4) * kDeg, a1 = num(t + 5) * kDeg;
    bool ccw = t + 6 >= tags.size() || tags[t + 6].value.as_int() != 0;
    double sign = ccw ? 1.0 : -1.0;
    // Clockwise edges measure their angles clockwise.
    auto at = [&](double a) { return geom::Vec2{c.x + r * std::cos(a), c.y + sign * r * std::sin(a)}; };
    geom::Vec2 end = at(a1);
    double d = reduce(a1 - a0);
    double sweep;
    if (ccw) sweep = (!std::isfinite(d) || d >= kTwoPi || d <= 1e-9) ? kTwoPi : d;
    else sweep = (!std::isfinite(d) || d <= 1e-9) ? -kTwoPi : -d;
    append(out, at(a0), true);
    if (std::fabs(std::fabs(sweep) - kTwoPi) < 1e-9) {
      double b = std::tan(sweep / 8.0);
      out.back().bulge = b;
      out.push_back({at(a0 + std::fabs(sweep) / 2.0), b, 0.0, 0.0});
    } else {
      out.back().bulge = std::tan(sweep / 4.0);
    }
    out.push_back({end, 0.0, 0.0, 0.0});
  }

  void ellipse_edge(std::size_t t, std::vector<geom::PolyVertex>& out) {
    geom::Ellipse e{{num(t + 1), num(t + 2)}, {num(t + 3), num(t + 4)}, num(t + 5), num(t + 6) * kDeg, num(t + 7) * kDeg};
    bool cw = t + 8 < tags.size() && tags[t + 8].code == 73 && tags[t + 8].value.as_int() == 0;
    if (cw) std::tie(e.start, e.end) = std::pair{-e.end, -e.start};
    std::vector<geom::Vec2> pts;
    if (budget > 0) {
      geom::Ellipse::tessellate(e, 0.001 * std::hypot(e.major.x, e.major.y), pts);
      spend(pts.size());
    } else {
      double sweep = reduce(e.end - e.start);
      if (!(sweep > 1e-9)) sweep = kTwoPi;
      elliptic_arc_points({e.center, e.major, e.ratio, e.start, sweep}, 0, 8, pts);
      coarse = true;
    }
    if (cw) std::reverse(pts.begin(), pts.end());
    for (geom::Vec2 p : pts) out.push_back({p, 0.0, 0.0, 0.0});
  }

  // Returns the position after the edge.
  std::size_t spline_edge(std::size_t t, std::vector<geom::PolyVertex>& out) {
    std::size_t p = t + 1;
    std::int64_t degree = 3;
    std::uint64_t nknots = 0, ncontrol = 0;
    for (; p < tags.size(); ++p) {
      std::int32_t c = tags[p].code;
      if (c == 94) degree = std::clamp<std::int64_t>(tags[p].value.as_int(), 1, 10);
      else if (c == 95) nknots = clamp_count(tags[p].value.as_int(), 100'000);
      else if (c == 96) ncontrol = clamp_count(tags[p].value.as_int(), 100'000);
      else if (c != 73 && c != 74) break;
    }
    geom::Spline s;
    s.degree = static_cast<std::uint64_t>(degree);
    for (; p < tags.size() && tags[p].code == 40 && s.knots.size() < nknots; ++p) s.knots.push_back(num(p));
    while (p < tags.size() && tags[p].code == 10 && s.control.size() < ncontrol) {
      s.control.push_back({num(p), num(p + 1)});
      p += 2;
      if (p < tags.size() && tags[p].code == 42) s.weights.push_back(num(p++));
    }
    if (p < tags.size() && tags[p].code == 97) {
      std::uint64_t nfit = clamp_count(tags[p].value.as_int(), 100'000);
      ++p;
      while (s.fit.size() < nfit && p < tags.size() && tags[p].code == 11) {
        s.fit.push_back({num(p), num(p + 1)});
        p += 2;
      }
    }
    if (s.weights.size() != s.control.size()) s.weights.clear();
    if (budget == 0) {
      coarse = true;
      const auto& pts = s.control.empty() ? s.fit : s.control;
      for (std::size_t i = 0; i < pts.size(); ++i) append(out, pts[i], i == 0);
      return p;
    }
    if (!geom::Spline::is_valid(s)) {
      if (!s.control.empty() || s.fit.size() < 2) s = geom::Spline::clamped_uniform(s.control, s.degree);
      else s = geom::spline_fit::fit(s.fit, false, geom::FitOptions{});
    }
    std::vector<geom::Vec2> pts = geom::Spline::tessellate(s, 0.001);
    spend(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) append(out, pts[i], i == 0);
    return p;
  }

  // The loop's source handles from `i` on; returns the position where the next loop's search starts.
  std::size_t sources(std::size_t i, std::vector<doc::Handle>& out) const {
    int passed = 0;
    for (; i < tags.size(); ++i) {
      std::int32_t c = tags[i].code;
      if (c == 75 || c == 92) return i;
      if (c != 97) continue;
      std::int32_t next = i + 1 < tags.size() ? tags[i + 1].code : 330;
      if (next != 330 && next != 75 && next != 92) {
        if (++passed == 2) return i + 1;
        continue;
      }
      std::uint64_t n = std::min<std::uint64_t>(clamp_count(tags[i].value.as_int(), 4096), 4096);
      std::uint64_t taken = 0;
      std::size_t j = i + 1;
      for (; j < tags.size() && tags[j].code == 330 && taken < n; ++j, ++taken) {
        auto h = doc::Handle::parse_hex(tags[j].value.to_text());
        if (h && h->value != 0) out.push_back(*h);
      }
      return j;
    }
    return i;
  }

  bool loops(std::vector<doc::HatchLoop>& out) {
    std::size_t at = find(91, 0);
    if (at == kNone) return false;
    std::uint64_t count = clamp_count(tags[at].value.as_int(), 100'000);
    std::size_t i = at + 1;
    for (std::uint64_t l = 0; l < count; ++l) {
      std::size_t j = find(92, i);
      if (j == kNone) return false;
      std::int64_t flags = tags[j].value.as_int();
      doc::HatchLoop loop;
      loop.outer = flags & 1;
      std::size_t m = find(93, j + 1);
      if (m == kNone) return false;
      std::uint64_t n = clamp_count(tags[m].value.as_int(), 1'000'000);
      std::size_t p = m + 1;
      if (flags & 2) {
        bool bulges = j + 1 < tags.size() && tags[j + 1].code == 72 && tags[j + 1].value.as_int() != 0;
        loop.vertices.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(n, (tags.size() - p) / 2 + 1)));
        for (std::uint64_t v = 0; v < n; ++v) {
          if (p >= tags.size() || tags[p].code != 10) return false;
          if (p + 1 >= tags.size() || tags[p + 1].code != 20) return false;
          geom::PolyVertex pv{{num(p), num(p + 1)}, 0.0, 0.0, 0.0};
          p += 2;
          if (bulges && p < tags.size() && tags[p].code == 42) pv.bulge = num(p++);
          loop.vertices.push_back(pv);
        }
      } else {
        for (std::uint64_t e = 0; e < n; ++e) {
          std::size_t t = find(72, p);
          if (t == kNone) return false;
          switch (tags[t].value.as_int()) {
            case 1: line_edge(t, loop.vertices), p = t + 5; break;
            case 2: arc_edge(t, loop.vertices), p = t + 7; break;
            case 3: ellipse_edge(t, loop.vertices), p = t + 9; break;
            case 4: p = spline_edge(t, loop.vertices); break;
            default: p = t + 1; break;
          }
        }
      }
      if (loop.vertices.size() > 1 && near_point(loop.vertices.back().p, loop.vertices.front().p)) loop.vertices.pop_back();
      i = sources(std::min(p, tags.size()), loop.sources);
      out.push_back(std::move(loop));
    }
    return true;
  }
};

std::vector<doc::PatternLine> pattern_lines(TagSpan tags, const doc::Hatch& h) {
  std::vector<doc::PatternLine> out;
  std::size_t i = 0;
  while (i < tags.size() && tags[i].code != 78) ++i;
  if (i == tags.size() || i + 1 >= tags.size() || tags[i + 1].code != 53) return out;
  struct Raw {
    double angle = 0, bx = 0, by = 0, ox = 0, oy = 0;
    std::vector<double> dashes;
  };
  std::vector<Raw> raw;
  for (++i; i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    double v = t.value.as_f64();
    if (t.code == 53) {
      if (raw.size() >= 1024) break;
      raw.push_back({v, 0, 0, 0, 0, {}});
    } else if (t.code == 43) raw.back().bx = v;
    else if (t.code == 44) raw.back().by = v;
    else if (t.code == 45) raw.back().ox = v;
    else if (t.code == 46) raw.back().oy = v;
    else if (t.code == 49) {
      if (raw.back().dashes.size() < 256) raw.back().dashes.push_back(v);
    } else if (t.code != 79) break;
  }
  double s = std::isfinite(h.scale) && h.scale > 1e-9 ? h.scale : 1.0;
  double theta = std::isfinite(h.angle) ? h.angle : 0.0;
  out.reserve(raw.size());
  for (const Raw& r : raw) {
    bool finite = std::isfinite(r.angle) && std::isfinite(r.bx) && std::isfinite(r.by) && std::isfinite(r.ox) &&
                  std::isfinite(r.oy) && std::all_of(r.dashes.begin(), r.dashes.end(), [](double d) { return std::isfinite(d); });
    if (!finite) continue;
    doc::PatternLine pl;
    pl.angle = r.angle - theta * 57.29577951308232;
    double dx = r.bx - h.origin.x, dy = r.by - h.origin.y;
    pl.origin = {(std::cos(-theta) * dx - std::sin(-theta) * dy) / s, (std::sin(-theta) * dx + std::cos(-theta) * dy) / s};
    double a = -r.angle * kDeg;
    pl.delta = {(std::cos(a) * r.ox - std::sin(a) * r.oy) / s, (std::sin(a) * r.ox + std::cos(a) * r.oy) / s};
    pl.dashes.reserve(r.dashes.size());
    for (double d : r.dashes) pl.dashes.push_back(d / s);
    out.push_back(std::move(pl));
  }
  return out;
}

doc::Gradient default_gradient() { return {"LINEAR", doc::Color::from_index(5), doc::Color::from_index(7), 0.0, true}; }

std::optional<doc::Gradient> gradient(TagSpan tags, TagSpan app) {
  std::size_t i = 0;
  while (i < tags.size() && tags[i].code != 450) ++i;
  if (i < tags.size()) {
    if (tags[i].value.as_int() != 1) return std::nullopt;
    doc::Gradient g = default_gradient();
    int entry = 0;
    std::optional<doc::Color> index[2], truec[2];
    for (++i; i < tags.size() && tags[i].code != 1001; ++i) {
      const DxfTag& t = tags[i];
      if (t.code == 460) g.angle = t.value.as_f64();
      else if (t.code == 461) g.centered = std::fabs(t.value.as_f64()) < 1e-9;
      else if (t.code == 470) g.name = t.value.to_text();
      else if (t.code == 463) ++entry;
      else if (entry >= 1 && entry <= 2 && t.code == 63) {
        std::int64_t v = t.value.as_int();
        index[entry - 1] = v == 0 ? doc::Color::by_block()
                           : (v >= 1 && v <= 255) ? doc::Color::from_index(static_cast<std::uint8_t>(v))
                                                  : doc::Color::by_layer();
      } else if (entry >= 1 && entry <= 2 && t.code == 421) {
        auto v = static_cast<std::uint32_t>(t.value.as_int());
        truec[entry - 1] = doc::Color::from_rgb({static_cast<std::uint8_t>((v >> 16) & 0xFF),
                                                 static_cast<std::uint8_t>((v >> 8) & 0xFF), static_cast<std::uint8_t>(v & 0xFF)});
      }
    }
    if (truec[0] || index[0]) g.color1 = truec[0] ? *truec[0] : *index[0];
    if (truec[1] || index[1]) g.color2 = truec[1] ? *truec[1] : *index[1];
    return g;
  }
  std::size_t at = 0;
  while (at < app.size() && !(app[at].code == 1000 && app[at].value.to_text() == "GRADIENT")) ++at;
  if (at == app.size()) return std::nullopt;
  doc::Gradient g = default_gradient();
  int texts = 0;
  bool angle = false, centered = false;
  for (std::size_t j = at + 1; j < app.size(); ++j) {
    const DxfTag& t = app[j];
    if (t.code == 1000 && texts < 3) {
      std::string v = t.value.to_text();
      if (texts == 0) g.name = v;
      else if (auto c = doc::parse_color(v)) (texts == 1 ? g.color1 : g.color2) = *c;
      ++texts;
    } else if (t.code == 1040 && !angle) {
      g.angle = t.value.as_f64();
      angle = true;
    } else if (t.code == 1070 && !centered) {
      g.centered = t.value.as_int() != 0;
      centered = true;
    }
  }
  return g;
}

}  // namespace

std::optional<doc::Hatch> convert_hatch(TagSpan tags, std::uint64_t& points_left, std::uint64_t& coarse_hatches) {
  doc::Hatch h;
  TagSpan app = xdata::app_group(tags, "VELLMORE");
  for (std::size_t i = 0; i < app.size(); ++i) {
    if (!(app[i].code == 1000 && app[i].value.to_text() == "HATCH")) continue;
    if (i + 1 < app.size() && app[i + 1].code == 1011) h.origin.x = app[i + 1].value.as_f64();
    if (i + 2 < app.size() && app[i + 2].code == 1021) h.origin.y = app[i + 2].value.as_f64();
    if (i + 4 < app.size() && app[i + 4].code == 1000) h.background = doc::parse_color(app[i + 4].value.to_text());
    break;
  }
  std::optional<std::string> name = tag_text(tags, 2);
  h.pattern = doc::ascii_upper(name.value_or("SOLID"));
  h.solid = tag_int(tags, 70).value_or(0) == 1 || (name && doc::iequals(*name, "SOLID"));
  HatchReader r{tags, std::min(points_left, kHatchShare)};
  if (!r.loops(h.loops)) return std::nullopt;
  points_left = r.used >= points_left ? 0 : points_left - r.used;
  if (r.coarse && coarse_hatches != std::numeric_limits<std::uint64_t>::max()) ++coarse_hatches;
  h.scale = tag_f64_or(tags, 41, 1.0);
  h.angle = tag_f64_or(tags, 52, 0.0) * kDeg;
  h.associative = tag_int(tags, 71).value_or(0) != 0;
  h.style = static_cast<std::uint8_t>(tag_int(tags, 75).value_or(0));
  double elevation = tag_f64_or(tags, 30, 0.0);
  h.elevation = std::isfinite(elevation) ? elevation : 0.0;
  if (!h.solid) h.pattern_lines = pattern_lines(tags, h);
  h.gradient = gradient(tags, app);
  return h;
}

void hatch_to_world(doc::Hatch& h, doc::Common& props) {
  if (ocs::loops_need_transform(props.extrusion, h.loops, h.elevation)) {
    double weighted = 0.0;
    std::size_t points = 0;
    for (doc::HatchLoop& loop : h.loops) {
      ocs::WorldPolyline w = ocs::polyline_to_wcs(props.extrusion, h.elevation, loop.vertices, true);
      loop.vertices = std::move(w.vertices);
      weighted += static_cast<double>(w.point_count) * w.elevation;
      points += w.point_count;
    }
    geom::ocs::Matrix4 m = geom::ocs::matrix(props.extrusion);
    geom::Vec3 origin = ocs::point_to_wcs(m, {h.origin.x, h.origin.y, h.elevation});
    h.origin = {origin.x, origin.y};
    if (points > 0) h.elevation = weighted / static_cast<double>(points);
    h.angle = ocs::angle_to_wcs(m, h.angle);
    if (h.gradient) h.gradient->angle = ocs::angle_to_wcs(m, h.gradient->angle);
    props.extrusion = {0.0, 0.0, 1.0};
  } else if (props.extrusion.z < 0) {
    for (doc::HatchLoop& loop : h.loops)
      for (geom::PolyVertex& v : loop.vertices) {
        v.p.x = -v.p.x;
        v.bulge = -v.bulge;
      }
    h.angle = norm_angle(kPi - h.angle);
  }
}

}  // namespace io::dxf_read
