// The duplicate clean-up engine: it works on copies of the examined objects and changes the drawing only
// at the end, removing what was found redundant and rewriting what absorbed others.
#include "engine/cmd/modify2/overkill.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "engine/cmd/modify/work_space.hpp"
#include "engine/session.hpp"
#include "geom/angle.hpp"

namespace engine::overkill {

namespace {

using geom::Vec2;
constexpr double kTwoPi = geom::kTwoPi;

struct Entry {
  doc::Handle handle;
  doc::EntityKind kind;
  std::uint32_t klass = 0;
  bool associated = false;
  bool deleted = false;
  std::optional<doc::EntityKind> replacement;
};

// The properties with the ignored ones put back to their defaults.
doc::Common normalised(doc::Common c, const Options& o) {
  const doc::Common def;
  const auto& ig = o.ignore;
  if (ig[0]) c.color = def.color;
  if (ig[1]) c.layer = def.layer;
  if (ig[2]) c.linetype = def.linetype;
  if (ig[3]) c.ltscale = def.ltscale;
  if (ig[4]) c.lineweight = def.lineweight;
  if (ig[5]) c.thickness = def.thickness;
  if (ig[6]) c.transparency = def.transparency;
  if (ig[7]) c.plot_style = def.plot_style;
  return c;
}

// The shape of an object for the duplicate search: a text of everything that is not a real number
// (kind, counts, flags) and the reals in a fixed order. None for kinds the search does not compare.
struct Shape {
  std::string signature;
  std::vector<double> values;
};
std::optional<Shape> shape_of(const doc::EntityKind& k) {
  Shape s;
  auto p3 = [&](const geom::Vec3& p) { s.values.insert(s.values.end(), {p.x, p.y, p.z}); };
  if (const auto* l = std::get_if<doc::Line>(&k)) {
    s.signature = "line", p3(l->a), p3(l->b);
  } else if (const auto* p = std::get_if<doc::Point>(&k)) {
    s.signature = "point", p3(p->p), s.values.push_back(p->angle);
  } else if (const auto* c = std::get_if<doc::Circle>(&k)) {
    s.signature = "circle", p3(c->center), s.values.push_back(c->radius);
  } else if (const auto* a = std::get_if<doc::Arc>(&k)) {
    s.signature = "arc", p3(a->center), s.values.insert(s.values.end(), {a->radius, a->start, a->end});
  } else if (const auto* e = std::get_if<doc::Ellipse>(&k)) {
    s.signature = "ellipse", p3(e->center), p3(e->major), s.values.insert(s.values.end(), {e->ratio, e->start, e->end});
  } else if (const auto* pl = std::get_if<doc::LwPolyline>(&k)) {
    s.signature = fmt::format("lwpolyline/{}/{}/{}", pl->vertices.size(), pl->closed, pl->plinegen);
    s.values.insert(s.values.end(), {pl->const_width, pl->elevation});
    for (const auto& v : pl->vertices) s.values.insert(s.values.end(), {v.p.x, v.p.y, v.bulge, v.start_width, v.end_width});
  } else if (const auto* r = std::get_if<doc::Ray>(&k)) {
    s.signature = "ray", p3(r->base), p3(r->dir);
  } else if (const auto* x = std::get_if<doc::XLine>(&k)) {
    s.signature = "xline", p3(x->base), p3(x->dir);
  } else if (const auto* so = std::get_if<doc::Solid>(&k)) {
    s.signature = "solid";
    for (const auto& c : so->corners) p3(c);
  } else if (const auto* sp = std::get_if<doc::Spline>(&k)) {
    s.signature = fmt::format("spline/{}/{}/{}/{}/{}/{}", sp->degree, sp->knots.size(), sp->control.size(),
                              sp->weights.size(), sp->fit.size(), sp->closed);
    s.values = sp->knots;
    for (const auto& c : sp->control) s.values.insert(s.values.end(), {c.x, c.y});
    s.values.insert(s.values.end(), sp->weights.begin(), sp->weights.end());
    for (const auto& f : sp->fit) s.values.insert(s.values.end(), {f.x, f.y});
  } else {
    return std::nullopt;
  }
  return s;
}

std::int64_t to_cell(double q) {
  if (!std::isfinite(q)) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::floor(std::clamp(q, -9e15, 9e15)));
}

std::int64_t sat_add(std::int64_t a, std::int64_t d) {
  if (d > 0 && a > std::numeric_limits<std::int64_t>::max() - d) return std::numeric_limits<std::int64_t>::max();
  if (d < 0 && a < std::numeric_limits<std::int64_t>::min() - d) return std::numeric_limits<std::int64_t>::min();
  return a + d;
}

void exact_duplicates(std::vector<Entry>& entries, double tol, double tolp, Counts& counts) {
  std::map<std::pair<std::string, std::uint32_t>, std::unordered_map<std::int64_t, std::vector<std::vector<double>>>> buckets;
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].associated) order.push_back(i);
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].associated) order.push_back(i);
  for (const std::size_t i : order) {
    auto shape = shape_of(entries[i].kind);
    if (!shape) continue;
    double sum = 0, weights = 0;
    for (std::size_t k = 0; k < shape->values.size(); ++k) {
      const double w = 1 + std::fmod(static_cast<double>(k) * 0.618033988749895, 1.0);
      sum += w * shape->values[k];
      weights += w;
    }
    const std::int64_t b = to_cell(shape->values.empty() ? 0.0 : sum / (std::max(weights, 1.0) * tolp));
    auto& table = buckets[{shape->signature, entries[i].klass}];
    bool found = false;
    for (std::int64_t d = -1; d <= 1 && !found; ++d) {
      auto it = table.find(sat_add(b, d));
      if (it == table.end()) continue;
      for (const auto& stored : it->second) {
        if (stored.size() != shape->values.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < stored.size() && same; ++k) same = std::fabs(stored[k] - shape->values[k]) <= tol;
        if (same) {
          found = true;
          break;
        }
      }
    }
    if (found && !entries[i].associated) {
      entries[i].deleted = true;
      ++counts.duplicates;
    } else {
      table[b].push_back(std::move(shape->values));
    }
  }
}

struct Interval {
  double s, e;
  std::size_t entry;
};
struct Span {
  double s, e;
  std::size_t owner;
  bool extended = false;
};

// The sweep along sorted intervals: what lies within, overlaps (optionally) or meets (optionally) the
// owner is absorbed into it.
std::vector<Span> sweep(const std::vector<Interval>& ivs, double tol, const Options& o, std::vector<Entry>& entries,
                        Counts& counts) {
  std::vector<Span> spans;
  for (const auto& iv : ivs) {
    if (!spans.empty()) {
      Span& own = spans.back();
      bool absorb = false;
      if (iv.e <= own.e + tol) absorb = true;
      else if (iv.s < own.e - tol) absorb = o.partial_overlap;
      else if (iv.s <= own.e + tol) absorb = o.end_to_end;
      if (absorb) {
        entries[iv.entry].deleted = true;
        ++counts.overlapping;
        if (iv.e > own.e) own.e = iv.e, own.extended = true;
        continue;
      }
    }
    spans.push_back({iv.s, iv.e, iv.entry});
  }
  return spans;
}

void overlapping_lines(std::vector<Entry>& entries, double tolp, const Options& o, Counts& counts) {
  struct Rec {
    Vec2 d, a, b;
    std::size_t entry;
    double theta, z, len;
    std::uint32_t klass;
  };
  std::vector<Rec> recs;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto* l = std::get_if<doc::Line>(&entries[i].kind);
    if (!l || entries[i].deleted || entries[i].associated) continue;
    const double vals[] = {l->a.x, l->a.y, l->a.z, l->b.x, l->b.y, l->b.z};
    if (!std::all_of(std::begin(vals), std::end(vals), [](double v) { return std::isfinite(v); })) continue;
    if (std::fabs(l->a.z - l->b.z) > tolp) continue;
    const double len = std::hypot(l->b.x - l->a.x, l->b.y - l->a.y);
    if (!(len > tolp)) continue;
    Vec2 d = (l->b.xy() - l->a.xy()) / len;
    double theta = std::atan2(d.y, d.x);
    if (theta < -1.234567) theta += geom::kPi, d = d * -1.0;
    else if (theta >= 1.9070256535897931) theta -= geom::kPi, d = d * -1.0;
    recs.push_back({d, l->a.xy(), l->b.xy(), i, theta, l->a.z, len, entries[i].klass});
  }
  if (recs.size() < 2) return;
  std::sort(recs.begin(), recs.end(), [](const Rec& x, const Rec& y) {
    if (x.klass != y.klass) return x.klass < y.klass;
    return std::strong_order(x.theta, y.theta) == std::strong_ordering::less;
  });
  double lmin = recs.front().len;
  for (const auto& r : recs) lmin = std::min(lmin, r.len);
  const double ang = std::min(0.01, std::max(1e-12, 2 * tolp / lmin));
  std::size_t i = 0;
  while (i < recs.size()) {
    std::size_t j = i + 1;
    while (j < recs.size() && recs[j].klass == recs[j - 1].klass && recs[j].theta - recs[j - 1].theta <= ang) ++j;
    if (j - i >= 2) {
      std::vector<std::pair<double, std::size_t>> offs;
      const Vec2 s0 = recs[i].a;
      for (std::size_t k = i; k < j; ++k)
        offs.emplace_back((recs[k].a.y - s0.y) * recs[k].d.x - (recs[k].a.x - s0.x) * recs[k].d.y, k);
      std::stable_sort(offs.begin(), offs.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
      std::size_t g = 0;
      while (g < offs.size()) {
        std::size_t h = g + 1;
        while (h < offs.size() && offs[h].first - offs[h - 1].first <= 2 * tolp) ++h;
        if (h - g >= 2) {
          std::size_t ref = offs[g].second;
          for (std::size_t k = g; k < h; ++k)
            if (recs[offs[k].second].len >= recs[ref].len) ref = offs[k].second;
          const Vec2 origin = recs[ref].a, axis = (recs[ref].b - recs[ref].a) / recs[ref].len;
          const Vec2 n{-axis.y, axis.x};
          std::vector<Interval> ivs;
          for (std::size_t k = g; k < h; ++k) {
            const Rec& r = recs[offs[k].second];
            if (std::fabs((r.a - origin).dot(n)) > tolp || std::fabs((r.b - origin).dot(n)) > tolp ||
                std::fabs(r.z - recs[ref].z) > tolp)
              continue;
            const double ta = (r.a - origin).dot(axis), tb = (r.b - origin).dot(axis);
            ivs.push_back({std::min(ta, tb), std::max(ta, tb), r.entry});
          }
          std::sort(ivs.begin(), ivs.end(), [](const Interval& x, const Interval& y) {
            return x.s != y.s ? x.s < y.s : x.entry < y.entry;
          });
          for (const Span& sp : sweep(ivs, tolp, o, entries, counts)) {
            if (!sp.extended) continue;
            const auto& l = std::get<doc::Line>(entries[sp.owner].kind);
            const bool along = (l.b.xy() - l.a.xy()).dot(axis) >= 0;
            const Vec2 ps = origin + axis * (along ? sp.s : sp.e), pe = origin + axis * (along ? sp.e : sp.s);
            entries[sp.owner].replacement = doc::Line{{ps.x, ps.y, l.a.z}, {pe.x, pe.y, l.b.z}};
          }
        }
        g = h;
      }
    }
    i = j;
  }
}

double norm(double a) {
  if (!std::isfinite(a)) return 0;
  const double n = geom::normalize_angle(a);
  return n >= kTwoPi ? 0 : n;
}

void overlapping_arcs(std::vector<Entry>& entries, double tolp, double tolc, const Options& o, Counts& counts) {
  struct Round {
    geom::Vec3 c;
    double r;
    bool circle;
  };
  using Cell = std::array<std::int64_t, 5>;
  std::map<Cell, std::vector<std::size_t>> cell_clusters;
  std::vector<std::vector<std::size_t>> clusters;
  std::vector<Round> round(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].deleted || entries[i].associated) continue;
    Round rd;
    if (const auto* c = std::get_if<doc::Circle>(&entries[i].kind)) rd = {c->center, c->radius, true};
    else if (const auto* a = std::get_if<doc::Arc>(&entries[i].kind)) rd = {a->center, a->radius, false};
    else continue;
    const double vals[] = {rd.c.x, rd.c.y, rd.c.z, rd.r};
    if (!std::all_of(std::begin(vals), std::end(vals), [](double v) { return std::isfinite(v); }) || !(rd.r > tolp))
      continue;
    if (std::any_of(std::begin(vals), std::end(vals), [&](double v) { return std::fabs(v) / tolc > 1e15; })) continue;
    round[i] = rd;
    const Cell cell{entries[i].klass, to_cell(rd.c.x / tolc), to_cell(rd.c.y / tolc), to_cell(rd.r / tolc),
                    to_cell(rd.c.z / tolc)};
    std::set<std::size_t> candidates;
    for (int a = -1; a <= 1; ++a)
      for (int b = -1; b <= 1; ++b)
        for (int c = -1; c <= 1; ++c)
          for (int d = -1; d <= 1; ++d) {
            auto it = cell_clusters.find({cell[0], sat_add(cell[1], a), sat_add(cell[2], b), sat_add(cell[3], c),
                                          sat_add(cell[4], d)});
            if (it != cell_clusters.end()) candidates.insert(it->second.begin(), it->second.end());
          }
    std::optional<std::size_t> joined;
    for (const std::size_t k : candidates) {
      const bool fits = std::all_of(clusters[k].begin(), clusters[k].end(), [&](std::size_t m) {
        const Round& q = round[m];
        return std::fabs(q.c.x - rd.c.x) <= tolc && std::fabs(q.c.y - rd.c.y) <= tolc && std::fabs(q.r - rd.r) <= tolc &&
               std::fabs(q.c.z - rd.c.z) <= tolc;
      });
      if (fits) {
        joined = k;
        break;
      }
    }
    if (!joined) {
      joined = clusters.size();
      clusters.emplace_back();
    }
    clusters[*joined].push_back(i);
    auto& list = cell_clusters[cell];
    if (std::find(list.begin(), list.end(), *joined) == list.end()) list.push_back(*joined);
  }
  for (const auto& cl : clusters) {
    if (cl.size() < 2) continue;
    const auto circle = std::find_if(cl.begin(), cl.end(), [&](std::size_t m) { return round[m].circle; });
    if (circle != cl.end()) {
      for (const std::size_t m : cl) {
        if (m == *circle) continue;
        entries[m].deleted = true;
        ++(round[m].circle ? counts.duplicates : counts.overlapping);
      }
      continue;
    }
    std::vector<Interval> ivs;
    for (const std::size_t m : cl) {
      const auto& a = std::get<doc::Arc>(entries[m].kind);
      const double s = norm(a.start);
      double w = norm(a.end - a.start);
      if (w <= 1e-9) w = kTwoPi;
      ivs.push_back({s, s + w, m});
    }
    std::sort(ivs.begin(), ivs.end(), [](const Interval& x, const Interval& y) {
      return x.s != y.s ? x.s < y.s : x.entry < y.entry;
    });
    const double alpha = std::min(tolp / round[cl.back()].r, 1.0);
    std::vector<Span> spans = sweep(ivs, alpha, o, entries, counts);
    if (spans.size() >= 2) {
      Span& first = spans.front();
      Span& last = spans.back();
      const double back_end = last.e - kTwoPi;
      bool absorb = false, within = false;
      if (first.e <= back_end + alpha) absorb = within = true;
      else if (first.s < back_end - alpha) absorb = o.partial_overlap;
      else if (first.s <= back_end + alpha) absorb = o.end_to_end;
      if (absorb) {
        entries[first.owner].deleted = true;
        ++counts.overlapping;
        if (!within) last.e = first.e + kTwoPi, last.extended = true;
        spans.erase(spans.begin());
      }
    }
    for (const Span& sp : spans) {
      if (!sp.extended) continue;
      const auto& a = std::get<doc::Arc>(entries[sp.owner].kind);
      if (sp.e - sp.s >= kTwoPi - alpha) entries[sp.owner].replacement = doc::Circle{a.center, a.radius};
      else entries[sp.owner].replacement = doc::Arc{a.center, a.radius, norm(sp.s), norm(sp.e)};
    }
  }
}

void polyline_segments(std::vector<Entry>& entries, double tolp, Counts& counts) {
  for (auto& e : entries) {
    const auto* pl = std::get_if<doc::LwPolyline>(&e.kind);
    if (!pl || e.deleted || e.associated) continue;
    const std::size_t least = pl->closed ? 3 : 2;
    if (pl->vertices.size() <= least) continue;
    auto v = pl->vertices;
    for (std::size_t i = 0; i + 1 < v.size() && v.size() > least;) {
      if ((v[i + 1].p - v[i].p).length() <= tolp) {
        v[i].bulge = v[i + 1].bulge;
        v[i].end_width = v[i + 1].end_width;
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      } else {
        ++i;
      }
    }
    if (pl->closed && v.size() > least && (v.back().p - v.front().p).length() <= tolp) v.pop_back();
    auto plain = [](const geom::PolyVertex& x) { return x.bulge == 0 && x.start_width == 0 && x.end_width == 0; };
    for (std::size_t i = 0; i + 2 < v.size() && v.size() > least;) {
      const Vec2 a = v[i].p, b = v[i + 1].p, c = v[i + 2].p;
      const double ac = (c - a).length();
      const bool on_chord = ac > tolp && std::fabs((c - a).cross(b - a)) / ac <= tolp && (b - a).dot(c - a) > 0 &&
                            (c - b).dot(c - a) > 0;
      if (on_chord && plain(v[i]) && plain(v[i + 1])) v.erase(v.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      else ++i;
    }
    if (v.size() == pl->vertices.size()) continue;
    counts.segments += pl->vertices.size() - v.size();
    doc::LwPolyline out = *pl;
    out.vertices = std::move(v);
    e.replacement = std::move(out);
  }
}

}  // namespace

CmdResult<Counts> run(Session& s, const std::optional<std::vector<doc::Handle>>& handles, const Options& o) {
  const OpenDocument* d = s.current();
  if (!d) return std::unexpected(CommandError::no_document());
  const doc::Drawing& drawing = *d->drawing;
  const doc::EntityStore* space = drawing.space(modify::work_space(*d));
  if (!space) return Counts{};
  const double tol = o.tolerance, tolp = std::max(tol, 1e-12), tolc = std::max(tol, 1e-9);
  std::set<doc::Handle> associated;
  if (o.associativity) {
    auto visit = [&](const doc::EntityStore& store) {
      for (const auto& e : store)
        if (const auto* dim = doc::kind_as<doc::Dimension>(*e))
          for (const auto& a : dim->assoc) associated.insert(a.handle);
    };
    visit(drawing.model);
    for (const auto& l : drawing.layouts) visit(l.entities);
  }
  const std::set<doc::Handle> wanted = handles ? std::set<doc::Handle>(handles->begin(), handles->end()) : std::set<doc::Handle>{};
  std::vector<Entry> entries;
  std::map<std::string, std::vector<std::pair<doc::Common, std::uint32_t>>> classes;
  std::uint32_t next_class = 0;
  for (const auto& e : *space) {
    if (handles && !wanted.contains(e->handle)) continue;
    if (const doc::Layer* layer = drawing.layer(e->common.layer); layer && layer->locked) continue;
    doc::Common props = normalised(e->common, o);
    auto& same_layer = classes[doc::ascii_lower(props.layer) + '\n' + props.layer];
    std::uint32_t klass = next_class;
    const auto found = std::find_if(same_layer.begin(), same_layer.end(), [&](const auto& c) { return c.first == props; });
    if (found != same_layer.end()) klass = found->second;
    else same_layer.emplace_back(std::move(props), next_class++);
    entries.push_back({e->handle, e->kind, klass, associated.contains(e->handle)});
  }
  Counts counts;
  exact_duplicates(entries, tol, tolp, counts);
  overlapping_lines(entries, tolp, o, counts);
  overlapping_arcs(entries, tolp, tolc, o, counts);
  if (o.plines) polyline_segments(entries, tolp, counts);
  if (std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return e.deleted || e.replacement; }))
    return counts;
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  for (auto& e : entries) {
    if (e.deleted) {
      (*dr)->remove_entity(e.handle);
    } else if (e.replacement) {
      auto set = (*dr)->modify_entity(e.handle, [&](doc::Entity& x) { x.kind = std::move(*e.replacement); });
      if (!set) return std::unexpected(CommandError::from_lookup(set.error()));
    }
  }
  return counts;
}

std::string summary(const Counts& c) {
  std::string out = fmt::format("{} duplicate(s) deleted\n{} overlapping object(s) or segment(s) deleted", c.duplicates,
                                c.overlapping + c.segments);
  if (c.segments != 0) out += fmt::format(" ({} polyline segment(s))", c.segments);
  return out;
}

}  // namespace engine::overkill
