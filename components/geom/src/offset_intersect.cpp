// Intersections of offset curves by flattening, chunked candidate search and Newton refinement.
#include <algorithm>
#include <cmath>
#include <limits>

#include "geom/angle.hpp"
#include "geom/curve.hpp"
#include "kernel_util.hpp"

namespace geom {

namespace {

// The carrier of a curve for the search: a line, a circle, an ellipse or a spline.
struct LineCarrier {
  Vec2 start, end;
};

const LineCarrier* as_line(const Curve& c, LineCarrier& tmp) {
  if (const auto* s = std::get_if<Segment>(&c)) {
    if (const Line* l = s->line()) {
      tmp = {l->start, l->end};
      return &tmp;
    }
  }
  if (const auto* r = std::get_if<Ray>(&c)) {
    tmp = {r->base, r->base + r->dir};
    return &tmp;
  }
  return nullptr;
}

const Circle* as_circle(const Curve& c, Circle& tmp) {
  if (const auto* ci = std::get_if<Circle>(&c)) return ci;
  if (const auto* s = std::get_if<Segment>(&c)) {
    if (const ArcSegment* a = s->arc()) {
      tmp = {a->center, a->radius};
      return &tmp;
    }
  }
  return nullptr;
}

std::optional<Vec2> derivative(const Curve& c, double t) {
  LineCarrier l;
  Circle ci;
  if (const LineCarrier* lp = as_line(c, l)) return lp->end - lp->start;
  if (const Circle* cp = as_circle(c, ci)) return Vec2{-std::sin(t), std::cos(t)} * cp->radius;
  if (const auto* e = std::get_if<Ellipse>(&c)) return Ellipse::derivative_at(*e, t);
  if (const auto* s = std::get_if<Spline>(&c)) {
    if (!Spline::is_well_formed(*s)) return Vec2{};
    const Vec2 d = Spline::derivative_at(*s, t);
    return d.is_finite() ? d : Vec2{};
  }
  return std::nullopt;
}

void add_box(Extents& run, const Extents& b) {
  if (b.is_empty()) return;
  run = run.is_empty() ? b : Extents::united(run, b);
}

}  // namespace

Vec2 Curve::point_at(const Curve& c, double t) {
  LineCarrier l;
  Circle ci;
  if (const LineCarrier* lp = as_line(c, l)) return lp->start + (lp->end - lp->start) * t;
  if (const Circle* cp = as_circle(c, ci)) return cp->center + Vec2{std::cos(t), std::sin(t)} * cp->radius;
  if (const auto* e = std::get_if<Ellipse>(&c)) return Ellipse::point_at(*e, t);
  if (const auto* s = std::get_if<Spline>(&c)) return Spline::point_at(*s, t);
  if (const auto* p = std::get_if<Point>(&c)) return p->p;
  return {};
}

std::optional<Curve::Range> Curve::param_range(const Curve& c, const Extents& box) {
  LineCarrier l;
  Circle ci;
  if (const LineCarrier* lp = as_line(c, l)) {
    const Vec2 d = lp->end - lp->start;
    const double dd = d.length_sq();
    if (!(dd > 1e-300) || !std::isfinite(dd)) return std::nullopt;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (Vec2 corner : {box.min, Vec2{box.max.x, box.min.y}, box.max, Vec2{box.min.x, box.max.y}}) {
      const double t = (corner - lp->start).dot(d) / dd;
      lo = std::fmin(lo, t);
      hi = std::fmax(hi, t);
    }
    if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
    return Range{lo, hi, false};
  }
  if (const Circle* cp = as_circle(c, ci)) {
    if (!(cp->radius > 1e-300) || !std::isfinite(cp->radius)) return std::nullopt;
    return Range{0.0, kTwoPi, false};
  }
  if (const auto* e = std::get_if<Ellipse>(&c)) {
    if (!(e->major.length() > 1e-300) || !std::isfinite(e->ratio) || !(e->ratio > 0.0)) return std::nullopt;
    return Range{0.0, kTwoPi, false};
  }
  if (const auto* s = std::get_if<Spline>(&c)) {
    if (!Spline::is_well_formed(*s)) return std::nullopt;
    const auto d = Spline::domain(*s);
    if (!std::isfinite(d.lo) || !(d.lo < d.hi)) return std::nullopt;
    return Range{d.lo, d.hi, true};
  }
  return std::nullopt;
}

std::optional<Vec2> Curve::offset_point(const Curve& c, double t, double offset) {
  Vec2 P = point_at(c, t);
  if (offset != 0.0) {
    const auto D = derivative(c, t);
    if (!D) return std::nullopt;
    const double len = D->length();
    if (!(len > 1e-9)) return std::nullopt;
    P += Vec2{-D->y, D->x} / len * offset;
  }
  if (!P.is_finite()) return std::nullopt;
  return P;
}

std::vector<Curve::Run> Curve::flatten_runs(const Curve& c, double lo, double hi, double offset) {
  std::size_t n = 1;
  LineCarrier l;
  Circle ci;
  if (as_line(c, l)) {
    n = 1;
  } else if (as_circle(c, ci) || std::holds_alternative<Ellipse>(c)) {
    n = 720;
  } else if (const auto* s = std::get_if<Spline>(&c)) {
    n = std::min<std::size_t>(std::max<std::size_t>(16 * s->control.size(), 256), 2048);
  }
  std::vector<Run> runs(1);
  for (std::size_t i = 0; i <= n; ++i) {
    const double t = lo + static_cast<double>(i) * (hi - lo) / static_cast<double>(n);
    if (auto p = offset_point(c, t, offset)) {
      runs.back().push_back({t, p->x, p->y});
    } else if (!runs.back().empty()) {
      runs.emplace_back();
    }
  }
  std::erase_if(runs, [](const Run& r) { return r.size() < 2; });
  return runs;
}

namespace curves {

namespace {

Extents curve_box(const Curve& c) {
  Extents b;
  LineCarrier l;
  Circle ci;
  if (const LineCarrier* lp = as_line(c, l)) {
    b.include_point(lp->start);
    b.include_point(lp->end);
  } else if (const Circle* cp = as_circle(c, ci)) {
    b.include_point(cp->center - Vec2{cp->radius, cp->radius});
    b.include_point(cp->center + Vec2{cp->radius, cp->radius});
  } else if (const auto* e = std::get_if<Ellipse>(&c)) {
    Ellipse whole = *e;
    whole.start = 0.0;
    whole.end = kTwoPi;
    b = Ellipse::bounds(whole);
  } else if (const auto* s = std::get_if<Spline>(&c)) {
    b = Spline::control_bounds(*s);
  }
  return b;
}

struct Chunk {
  std::size_t first, last;  // sample indices, inclusive
  Extents box;
};

std::vector<Chunk> chunks_of(const Curve::Run& run) {
  std::vector<Chunk> out;
  const std::size_t m = run.size();
  for (std::size_t k = 0; 16 * k < m - 1; ++k) {
    Chunk c{16 * k, std::min(16 * k + 16, m - 1), {}};
    for (std::size_t i = c.first; i <= c.last; ++i) c.box.include_point({run[i].x, run[i].y});
    if (!c.box.is_empty()) {
      c.box.min -= Vec2{1e-9, 1e-9};
      c.box.max += Vec2{1e-9, 1e-9};
    }
    out.push_back(c);
  }
  return out;
}

bool overlap(const Extents& a, const Extents& b) {
  return !a.is_empty() && !b.is_empty() && a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
         b.min.y <= a.max.y;
}

}  // namespace

std::vector<OffsetHit> offset_intersections(const Curve& A, const Curve& B, double x,
                                            const std::vector<Vec2>& extra) {
  std::vector<OffsetHit> hits;
  if (!(x == 0.0 || (x > 0.0 && std::isfinite(x)))) return hits;
  Extents box;
  for (Vec2 p : extra) box.include_point(p);
  add_box(box, curve_box(A));
  add_box(box, curve_box(B));
  if (box.is_empty()) return hits;
  constexpr double kMax = std::numeric_limits<double>::max();
  double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
  if (!std::isfinite(w)) w = kMax;
  if (!std::isfinite(h)) h = kMax;
  const double s = std::max(w, h);
  const double T = std::max(s, x);
  const double margin = 2.0 * x + 0.25 * std::max(T, 1e-9);
  Extents search = box;
  search.min -= Vec2{margin, margin};
  search.max += Vec2{margin, margin};
  const auto ra = Curve::param_range(A, search);
  const auto rb = Curve::param_range(B, search);
  if (!ra || !rb) return hits;
  const double tol = 1e-9 * std::max(T, 1.0);
  const double conv = 1e-6 * tol;
  const double hA = std::max((ra->hi - ra->lo) * 1e-7, 1e-12);
  const double hB = std::max((rb->hi - rb->lo) * 1e-7, 1e-12);
  std::vector<std::pair<double, double>> combos;
  if (x == 0.0) {
    combos = {{0.0, 0.0}};
  } else {
    combos = {{x, x}, {x, -x}, {-x, x}, {-x, -x}};
  }
  std::int64_t budget = 16000000;
  auto clampA = [&](double t) { return ra->bounded ? std::clamp(t, ra->lo, ra->hi) : t; };
  auto clampB = [&](double t) { return rb->bounded ? std::clamp(t, rb->lo, rb->hi) : t; };
  for (const auto& [oa, ob] : combos) {
    const auto runsA = Curve::flatten_runs(A, ra->lo, ra->hi, oa);
    const auto runsB = Curve::flatten_runs(B, rb->lo, rb->hi, ob);
    for (const auto& runA : runsA) {
      const auto chA = chunks_of(runA);
      for (const auto& runB : runsB) {
        const auto chB = chunks_of(runB);
        std::vector<std::pair<double, double>> cands;
        bool stop = false;
        for (const Chunk& ca : chA) {
          for (const Chunk& cb : chB) {
            if (budget <= 0 || cands.size() > 512) {
              stop = true;
              break;
            }
            --budget;
            if (!overlap(ca.box, cb.box)) continue;
            for (std::size_t j = ca.first; j < ca.last && !stop; ++j) {
              for (std::size_t k = cb.first; k < cb.last; ++k) {
                if (budget <= 0 || cands.size() > 512) {
                  stop = true;
                  break;
                }
                --budget;
                const Vec2 a0{runA[j].x, runA[j].y}, a1{runA[j + 1].x, runA[j + 1].y};
                const Vec2 b0{runB[k].x, runB[k].y}, b1{runB[k + 1].x, runB[k + 1].y};
                const Vec2 dA = a1 - a0, dB = b1 - b0;
                const double den = dA.cross(dB);
                if (std::fabs(den) <= 1e-300) continue;
                const double sp = (b0 - a0).cross(dB) / den;
                const double up = (b0 - a0).cross(dA) / den;
                if (!(sp >= -1e-9 && sp <= 1.000000001 && up >= -1e-9 && up <= 1.000000001)) continue;
                cands.emplace_back(runA[j].t + std::clamp(sp, 0.0, 1.0) * (runA[j + 1].t - runA[j].t),
                                   runB[k].t + std::clamp(up, 0.0, 1.0) * (runB[k + 1].t - runB[k].t));
              }
            }
            if (stop) break;
          }
          if (stop) break;
        }
        std::stable_sort(cands.begin(), cands.end(), [](const auto& p, const auto& q) {
          if (detail::total_less(p.first, q.first)) return true;
          if (detail::total_less(q.first, p.first)) return false;
          return detail::total_less(p.second, q.second);
        });
        std::vector<std::pair<double, double>> kept;
        for (const auto& c : cands) {
          if (!kept.empty() && std::fabs(c.first - kept.back().first) < 1e-9 &&
              std::fabs(c.second - kept.back().second) < 1e-9) {
            continue;
          }
          kept.push_back(c);
        }
        for (auto [tA, tB] : kept) {
          if (budget < 128) return hits;
          budget -= 128;
          bool abandoned = false;
          for (int it = 0; it < 40; ++it) {
            const auto PA = Curve::offset_point(A, tA, oa);
            const auto PB = Curve::offset_point(B, tB, ob);
            if (!PA || !PB) {
              abandoned = true;
              break;
            }
            const Vec2 r = *PA - *PB;
            if (r.length() <= conv) break;
            const double ap = clampA(tA + hA), am = clampA(tA - hA);
            const double bp = clampB(tB + hB), bm = clampB(tB - hB);
            if (!(ap - am > 0.0) || !(bp - bm > 0.0)) {
              abandoned = true;
              break;
            }
            const auto A1 = Curve::offset_point(A, ap, oa), A0 = Curve::offset_point(A, am, oa);
            const auto B1 = Curve::offset_point(B, bp, ob), B0 = Curve::offset_point(B, bm, ob);
            if (!A1 || !A0 || !B1 || !B0) {
              abandoned = true;
              break;
            }
            const Vec2 dA = (*A1 - *A0) / (ap - am), dB = (*B1 - *B0) / (bp - bm);
            const double det = dB.cross(dA);
            if (std::fabs(det) <= 1e-300) break;
            const double dtA = r.cross(dB) / det, dtB = r.cross(dA) / det;
            if (!std::isfinite(dtA) || !std::isfinite(dtB)) {
              abandoned = true;
              break;
            }
            tA = clampA(tA + dtA);
            tB = clampB(tB + dtB);
          }
          if (abandoned) continue;
          const auto PA = Curve::offset_point(A, tA, oa);
          const auto PB = Curve::offset_point(B, tB, ob);
          if (!PA || !PB || !((*PA - *PB).length() <= tol) || !std::isfinite(tA) || !std::isfinite(tB)) continue;
          OffsetHit hit{Curve::point_at(A, tA), Curve::point_at(B, tB), *PA, tA, tB};
          const double dist = 1e3 * tol;
          const bool dup = std::any_of(hits.begin(), hits.end(), [&](const OffsetHit& o) {
            return (o.center - hit.center).length() <= dist && (o.touch_a - hit.touch_a).length() <= dist &&
                   (o.touch_b - hit.touch_b).length() <= dist;
          });
          if (!dup) hits.push_back(hit);
          if (hits.size() >= 64) return hits;
        }
      }
    }
  }
  return hits;
}

}  // namespace curves

}  // namespace geom
