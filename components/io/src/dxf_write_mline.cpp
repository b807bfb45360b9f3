// MLINE records, written as the distances of the visible pieces of each element, and the multiline
// style objects.
#include "io/dxf_write_mline.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "doc/entity/mline.hpp"
#include "doc/text_util.hpp"
#include "io/dxf_write.hpp"

namespace io::dxf_write {

namespace {

constexpr double kDeg = 57.29577951308232;

std::int64_t color_number(const doc::Color& c) {
  switch (c.kind) {
    case doc::Color::Kind::ByLayer: return 256;
    case doc::Color::Kind::ByBlock: return 0;
    case doc::Color::Kind::Index: return c.index;
    case doc::Color::Kind::True: break;
  }
  const auto& palette = doc::index_palette();
  std::int64_t best = 1;
  long best_d = -1;
  for (int i = 1; i <= 255; ++i) {
    const doc::Rgb& p = palette[static_cast<std::size_t>(i)];
    long dr = long(p.r) - c.rgb.r, dg = long(p.g) - c.rgb.g, db = long(p.b) - c.rgb.b;
    long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

std::string linetype_text(const std::string& lt) {
  if (doc::trim(lt).empty()) return "BYLAYER";
  if (lt.size() == 7 && (doc::iequals(lt, "BYLAYER") || doc::iequals(lt, "BYBLOCK"))) return doc::ascii_upper(lt);
  return lt;
}

double finite(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace

std::string mline_style_handle(std::span<const doc::MLineStyle> styles, const MLineStyleObjects& objects,
                               std::string_view name) {
  for (std::string_view wanted : {name, std::string_view("STANDARD")})
    for (std::size_t i = 0; i < styles.size() && i < objects.handles.size(); ++i)
      if (doc::iequals(doc::trim(styles[i].name), doc::trim(wanted))) return objects.handles[i];
  return "0";
}

quill_dxf::DxfTags write_mline_style_objects(std::span<const doc::MLineStyle> styles, const MLineStyleObjects& objects,
                                             std::string_view owner) {
  TagWriter w;
  const std::size_t n = std::min(styles.size(), objects.handles.size());
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::size_t i = 0; i < n; ++i) entries.emplace_back(doc::trim(styles[i].name), objects.handles[i]);
  push_object_dictionary(w, objects.dictionary, owner, entries);
  for (std::size_t i = 0; i < n; ++i) {
    const doc::MLineStyle& s = styles[i];
    push_dictionary_member(w, "MLINESTYLE", objects.handles[i], objects.dictionary, "AcDbMlineStyle");
    w.push_text(2, doc::trim(s.name));
    std::int64_t flags = (s.fill ? 1 : 0) | (s.joints ? 2 : 0) | (s.start_caps.line ? 16 : 0) |
                         (s.start_caps.inner_arcs ? 32 : 0) | (s.start_caps.outer_arc ? 64 : 0) |
                         (s.end_caps.line ? 256 : 0) | (s.end_caps.inner_arcs ? 512 : 0) |
                         (s.end_caps.outer_arc ? 1024 : 0);
    w.push_int(70, flags);
    w.push_text(3, s.description);
    w.push_int(62, s.fill ? color_number(*s.fill) : 256);
    w.push_real(51, s.start_caps.angle * kDeg);
    w.push_real(52, s.end_caps.angle * kDeg);
    w.push_int(71, static_cast<std::int64_t>(s.elements.size()));
    for (const doc::MLineElement& e : s.elements) {
      w.push_real(49, e.offset);
      w.push_int(62, color_number(e.color));
      w.push_text(6, linetype_text(e.linetype));
    }
  }
  return std::move(w.tags);
}

quill_dxf::DxfTags mline_body(const doc::MLine& m, std::string_view style_handle) {
  TagWriter w;
  const std::size_t n = m.vertices.size();
  w.push_text(2, m.style);
  w.push_text(340, style_handle);
  w.push_real(40, m.scale);
  w.push_int(70, static_cast<std::int64_t>(m.justification));
  w.push_int(71, (n > 0 ? 1 : 0) | (m.closed ? 2 : 0) | (m.no_start_caps ? 4 : 0) | (m.no_end_caps ? 8 : 0));
  w.push_int(72, static_cast<std::int64_t>(n));
  w.push_int(73, static_cast<std::int64_t>(m.def.elements.size()));
  w.push_point3(10, n > 0 ? m.vertices[0].p : geom::Vec3{});
  w.push_point3(210, {0.0, 0.0, 1.0});
  const std::vector<geom::Vec2> dirs = doc::mline::segment_directions(m);
  const std::vector<geom::Vec2> miters = doc::mline::miters(m);
  const std::vector<double> offsets = doc::mline::element_offsets(m);
  const std::size_t segs = dirs.size();
  std::vector<std::pair<double, double>> cuts;
  std::vector<double> params;
  for (std::size_t i = 0; i < n; ++i) {
    const geom::Vec3 p = m.vertices[i].p;
    w.push_point3(11, p);
    geom::Vec2 dir = segs == 0 ? geom::Vec2{1.0, 0.0} : dirs[std::min(i, segs - 1)];
    w.push_point3(12, {dir.x, dir.y, 0.0});
    geom::Vec2 mi = i < miters.size() ? miters[i] : geom::Vec2{0.0, 1.0};
    double ml = std::hypot(mi.x, mi.y);
    w.push_point3(13, ml > 1e-9 ? geom::Vec3{mi.x / ml, mi.y / ml, 0.0} : geom::Vec3{});
    for (std::size_t k = 0; k < offsets.size(); ++k) {
      const double h = offsets[k];
      params.clear();
      params.push_back(h * ml);
      if (i < segs) {
        const std::size_t j = (i + 1) % n;
        geom::Vec2 mj = j < miters.size() ? miters[j] : geom::Vec2{0.0, 1.0};
        const geom::Vec3 q = m.vertices[j].p;
        const double len = std::hypot((q.x + mj.x * h) - (p.x + mi.x * h), (q.y + mj.y * h) - (p.y + mi.y * h));
        cuts.clear();
        for (const doc::MLineCut& c : m.vertices[i].cuts) {
          if (c.element != k || !std::isfinite(c.start) || !std::isfinite(c.end)) continue;
          double a = std::max(std::min(c.start, c.end), 0.0), b = std::min(std::max(c.start, c.end), len);
          if (a < b) cuts.emplace_back(a, b);
        }
        std::sort(cuts.begin(), cuts.end(),
                  [](const auto& x, const auto& y) { return std::strong_order(x.first, y.first) < 0; });
        std::vector<std::pair<double, double>> pieces;
        double covered = 0.0;
        for (const auto& [a, b] : cuts) {
          if (a > covered + 1e-12) pieces.emplace_back(covered, a);
          covered = std::max(covered, b);
        }
        if (len > covered + 1e-12) pieces.emplace_back(covered, len);
        if (pieces.empty()) {
          params.push_back(len);
        } else {
          const double x = pieces.front().first;
          params.push_back(x);
          for (std::size_t q2 = 0; q2 < pieces.size(); ++q2) {
            if (q2 > 0) params.push_back(pieces[q2].first - x);
            bool last = q2 + 1 == pieces.size();
            if (!(last && std::fabs(pieces[q2].second - len) <= 1e-9)) params.push_back(pieces[q2].second - x);
          }
        }
      } else {
        params.push_back(0.0);
      }
      w.push_int(74, static_cast<std::int64_t>(params.size()));
      for (double v : params) w.push_real(41, finite(v));
      w.push_int(75, 0);
    }
  }
  return std::move(w.tags);
}

}  // namespace io::dxf_write
