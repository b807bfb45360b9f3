#include "doc/transform.hpp"

#include <cmath>
#include <numbers>

#include "doc/ole_frame.hpp"
#include "geom/angle.hpp"
#include "geom/ellipse.hpp"

namespace doc {

namespace {
using geom::normalize_angle;

struct Xf {
  const geom::Affine2& m;
  double d;    // rotation of the matrix
  double g;    // uniform scale
  bool mirror;

  explicit Xf(const geom::Affine2& mat)
      : m(mat),
        d(normalize_angle(std::atan2(mat.b, mat.a))),
        g(std::sqrt(std::fabs(mat.det()))),
        mirror(mat.det() < 0.0) {}

  void point(Vec3& p) const {
    const Vec2 q = m.apply(p.xy());
    p.x = q.x;
    p.y = q.y;
  }
  void point(Vec2& p) const { p = m.apply(p); }
  // A vector through the linear part, z dropped.
  Vec3 vec(Vec3 v) const { return Vec3::from_xy(m.apply_vec(v.xy())); }
  void columns(std::optional<MTextColumns>& c) const {
    if (!c) return;
    c->gutter *= g;
    c->height *= g;
    for (double& h : c->heights) h *= g;
  }
  void mtext(MText& t) const {
    point(t.insert);
    t.height *= g;
    t.width *= g;
    columns(t.columns);
    t.rotation = normalize_angle(t.rotation + d);
  }
  // The single-line text of a text entity or attribute definition. Mirroring keeps its rotation so
  // that it stays readable, and mirrors its justification instead: the text box lands where the
  // mirror image of the box would be.
  void text(Text& t) const {
    if (!mirror) {
      point(t.insert);
      if (t.align_pt) point(*t.align_pt);
      t.height *= g;
      t.rotation = normalize_angle(t.rotation + d);
      return;
    }
    t.height *= g;
    const Vec2 u{std::cos(t.rotation), std::sin(t.rotation)};
    const Vec2 mu = m.apply_vec(u);
    const bool across = mu.x * u.x + mu.y * u.y < 0.0;  // the reading direction is reversed
    if (t.halign == HAlign::Aligned || t.halign == HAlign::Fit) {
      point(t.insert);
      if (t.align_pt) {
        point(*t.align_pt);
        if (across) std::swap(t.insert, *t.align_pt);
      }
      return;
    }
    const bool insert_based = t.halign == HAlign::Left && t.valign == VAlign::Baseline;
    Vec3 p = !insert_based && t.align_pt ? *t.align_pt : t.insert;
    point(p);
    if (across) {
      if (t.halign == HAlign::Left) t.halign = HAlign::Right;
      else if (t.halign == HAlign::Right) t.halign = HAlign::Left;
    } else {
      if (t.valign == VAlign::Top) t.valign = VAlign::Bottom;
      else if (t.valign == VAlign::Bottom) t.valign = VAlign::Top;
    }
    t.insert.x = p.x;
    t.insert.y = p.y;
    if (t.halign == HAlign::Left && t.valign == VAlign::Baseline) t.align_pt.reset();
    else t.align_pt = p;
  }
  void loops(std::vector<HatchLoop>& loops) const {
    for (auto& l : loops) {
      for (auto& v : l.vertices) {
        point(v.p);
        if (mirror) v.bulge = -v.bulge;
      }
    }
  }
  // A map that stretches the block's own axes by different amounts while keeping them at right
  // angles (a non-uniform scale along them) scales X and Y of the reference separately.
  bool axis_scale(Insert& ins) const {
    const Vec2 ux = m.apply_vec({std::cos(ins.rotation), std::sin(ins.rotation)});
    const Vec2 uy = m.apply_vec({-std::sin(ins.rotation), std::cos(ins.rotation)});
    const double lx = ux.length(), ly = uy.length();
    if (!(lx > 0) || !(ly > 0) || std::fabs(lx - ly) <= 1e-12 * std::max(lx, ly)) return false;
    if (std::fabs(ux.x * uy.x + ux.y * uy.y) > 1e-12 * lx * ly) return false;
    ins.rotation = normalize_angle(std::atan2(ux.y, ux.x));
    ins.scale.x *= lx;
    ins.scale.y *= mirror ? -ly : ly;
    ins.scale.z *= g;
    ins.col_spacing *= lx;
    ins.row_spacing *= mirror ? -ly : ly;
    return true;
  }
  void insert(Insert& ins) const {
    point(ins.insert);
    if (axis_scale(ins)) {
      for (auto& a : ins.attribs) {
        point(a.text.insert);
        if (a.text.align_pt) point(*a.text.align_pt);
        a.text.height *= g;
        a.text.rotation = normalize_angle(a.text.rotation + d);
        if (a.multiline) a.multiline = MultilineAttrib::transformed(*a.multiline, m);
      }
      return;
    }
    ins.scale = ins.scale * g;
    double r = normalize_angle(ins.rotation + d);
    if (mirror) {
      ins.scale.x = -ins.scale.x;
      r = normalize_angle(std::numbers::pi + 2.0 * d - r);
      ins.col_spacing = -ins.col_spacing;
    }
    ins.rotation = r;
    for (auto& a : ins.attribs) {
      point(a.text.insert);
      if (a.text.align_pt) point(*a.text.align_pt);
      a.text.height *= g;
      a.text.rotation = normalize_angle(a.text.rotation + d);
      if (a.multiline) a.multiline = MultilineAttrib::transformed(*a.multiline, m);
    }
    ins.col_spacing *= g;
    ins.row_spacing *= g;
  }

  void operator()(Line& l) const {
    point(l.a);
    point(l.b);
  }
  void operator()(Point& p) const { point(p.p); }
  void operator()(Circle& c) const {
    point(c.center);
    c.radius *= g;
  }
  void operator()(Arc& a) const {
    Vec2 s = m.apply({a.center.x + a.radius * std::cos(a.start), a.center.y + a.radius * std::sin(a.start)});
    Vec2 e = m.apply({a.center.x + a.radius * std::cos(a.end), a.center.y + a.radius * std::sin(a.end)});
    point(a.center);
    a.radius *= g;
    if (mirror) std::swap(s, e);
    a.start = normalize_angle(std::atan2(s.y - a.center.y, s.x - a.center.x));
    a.end = normalize_angle(std::atan2(e.y - a.center.y, e.x - a.center.x));
  }
  void operator()(Ellipse& el) const {
    double span = std::fmod(el.end - el.start, geom::kTwoPi);
    if (span < 0.0) span += geom::kTwoPi;
    const bool partial = std::isfinite(span) && span < geom::kTwoPi && span > 1e-9 &&
                         std::fabs(span - geom::kTwoPi) >= 1e-9;
    const geom::Ellipse old{el.center.xy(), el.major.xy(), el.ratio, el.start, el.end};
    point(el.center);
    el.major = vec(el.major);
    if (!partial) return;
    Vec2 s = m.apply(geom::Ellipse::point_at(old, el.start));
    Vec2 e = m.apply(geom::Ellipse::point_at(old, el.end));
    if (mirror) std::swap(s, e);
    const geom::Ellipse now{el.center.xy(), el.major.xy(), el.ratio, 0.0, 0.0};
    el.start = geom::Ellipse::param_of_point(now, s);
    el.end = geom::Ellipse::param_of_point(now, e);
  }
  void operator()(LwPolyline& pl) const {
    for (auto& v : pl.vertices) {
      point(v.p);
      v.start_width *= g;
      v.end_width *= g;
      if (mirror) v.bulge = -v.bulge;
    }
    pl.const_width *= g;
  }
  void operator()(Polyline3d& pl) const {
    for (auto& p : pl.points) point(p);
  }
  void operator()(Spline& s) const { Spline::transform(s, m); }
  void operator()(Helix& h) const {
    const Vec2 start = m.apply({h.center.x + h.base_radius * std::cos(h.start_angle),
                                h.center.y + h.base_radius * std::sin(h.start_angle)});
    point(h.center);
    h.base_radius *= g;
    h.top_radius *= g;
    h.height *= g;
    h.start_angle = normalize_angle(std::atan2(start.y - h.center.y, start.x - h.center.x));
    if (mirror) h.ccw = !h.ccw;
  }
  void ray(RayLine& r) const {
    point(r.base);
    const Vec3 v = vec(r.dir);
    const double len = v.length();
    r.dir = len > 1e-9 ? Vec3{v.x / len, v.y / len, 0.0} : Vec3{};
  }
  void operator()(Ray& r) const { ray(r); }
  void operator()(XLine& r) const { ray(r); }
  void operator()(Text& t) const { text(t); }
  void operator()(MText& t) const { mtext(t); }
  void operator()(Attrib& a) const {
    text(a.text);
    if (a.multiline) a.multiline = MultilineAttrib::transformed(*a.multiline, m);
  }
  void operator()(Insert& ins) const { insert(ins); }
  void operator()(Dimension& dim) const {
    for (Vec3* p : {&dim.defpt, &dim.text_mid, &dim.p13, &dim.p14, &dim.p15, &dim.p16}) point(*p);
    if (dim.kind.type == DimKind::Type::Linear) dim.kind.rotation = normalize_angle(dim.kind.rotation + d);
    auto& mk = dim.marks;
    if (mk.oblique) mk.oblique = mirror ? normalize_angle(2.0 * d - *mk.oblique) : normalize_angle(*mk.oblique + d);
    if (mk.jog_line) point(*mk.jog_line);
    if (mk.jogged) {
      point(mk.jogged->center);
      point(mk.jogged->jog);
    }
    for (auto& b : mk.breaks) {
      point(b.at);
      b.size *= g;
    }
    dim.block.reset();
  }
  void operator()(MLine& ml) const {
    for (auto& v : ml.vertices) {
      point(v.p);
      for (auto& c : v.cuts) {
        c.start *= g;
        c.end *= g;
      }
    }
    ml.scale *= mirror ? -g : g;
  }
  void operator()(Leader& l) const {
    for (auto& p : l.vertices) point(p);
  }
  void operator()(MLeader& ml) const {
    for (auto& line : ml.leaders) {
      for (auto& p : line) point(p);
    }
    point(ml.landing);
    if (ml.text) {
      point(ml.text->insert);
      ml.text->height *= g;
      ml.text->width *= g;
      columns(ml.text->columns);
    }
    if (ml.block) insert(*ml.block);
  }
  void operator()(Hatch& h) const {
    loops(h.loops);
    h.scale *= g;
    h.angle = normalize_angle(h.angle + d);
    point(h.origin);
  }
  void corners(std::array<Vec3, 4>& c) const {
    for (auto& p : c) point(p);
  }
  void operator()(Solid& s) const { corners(s.corners); }
  void operator()(Trace& s) const { corners(s.corners); }
  void operator()(Face3d& f) const { corners(f.corners); }
  void operator()(PolyfaceMesh& pm) const {
    for (auto& v : pm.vertices) point(v);
  }
  void operator()(Region& r) const { loops(r.loops); }
  void operator()(Viewport& v) const {
    point(v.center);
    v.width *= g;
    v.height *= g;
  }
  void operator()(Image& im) const {
    point(im.insert);
    im.u = vec(im.u);
    im.v = vec(im.v);
  }
  void operator()(Wipeout& w) const {
    for (auto& p : w.boundary) point(p);
  }
  void operator()(Table& t) const {
    if (t.breaks) {
      t.breaks->height *= g;
      t.breaks->spacing *= g;
      for (double& h : t.breaks->heights) h *= g;
      for (auto& o : t.breaks->offsets) o = m.apply_vec(o);
    }
    point(t.insert);
    for (double& w : t.col_widths) w *= g;
    for (double& h : t.row_heights) h *= g;
    t.text_height *= g;
  }
  void operator()(Tolerance& t) const {
    point(t.insert);
    double theta = 0.0;
    if (std::isfinite(t.dir.x) && std::isfinite(t.dir.y) && std::hypot(t.dir.x, t.dir.y) > 1e-12) {
      theta = normalize_angle(std::atan2(t.dir.y, t.dir.x));
    }
    if (!mirror) theta = normalize_angle(theta + d);
    t.dir = {std::cos(theta), std::sin(theta), 0.0};
  }
  void operator()(Unknown& u) const {
    if (is_ole2frame(u.dxf_type)) ole_frame::transform(u.tags, m);
  }
};

struct ScaleZ {
  double z0, f;
  void z(double& v) const { v = z0 + (v - z0) * f; }
  void p(Vec3& v) const { z(v.z); }
  void text(Text& t) const {
    p(t.insert);
    if (t.align_pt) p(*t.align_pt);
  }
  void attrib(Attrib& a) const {
    text(a.text);
    if (a.multiline) p(a.multiline->mtext.insert);
  }
  void insert(Insert& ins) const {
    p(ins.insert);
    for (auto& a : ins.attribs) attrib(a);
  }

  void operator()(Line& l) const {
    p(l.a);
    p(l.b);
  }
  void operator()(Point& v) const { p(v.p); }
  void operator()(Circle& c) const { p(c.center); }
  void operator()(Arc& a) const { p(a.center); }
  void operator()(Ellipse& e) const { p(e.center); }
  void operator()(Helix& h) const { p(h.center); }
  void operator()(Ray& r) const { p(r.base); }
  void operator()(XLine& r) const { p(r.base); }
  void operator()(LwPolyline& pl) const { z(pl.elevation); }
  void operator()(Polyline3d& pl) const {
    for (auto& v : pl.points) p(v);
  }
  void operator()(PolyfaceMesh& pm) const {
    for (auto& v : pm.vertices) p(v);
  }
  void operator()(Text& t) const { text(t); }
  void operator()(MText& t) const { p(t.insert); }
  void operator()(Attrib& a) const { attrib(a); }
  void operator()(Insert& ins) const { insert(ins); }
  void operator()(Dimension& dim) const {
    for (Vec3* v : {&dim.defpt, &dim.text_mid, &dim.p13, &dim.p14, &dim.p15, &dim.p16}) p(*v);
    if (dim.marks.jog_line) p(*dim.marks.jog_line);
    if (dim.marks.jogged) {
      p(dim.marks.jogged->center);
      p(dim.marks.jogged->jog);
    }
    for (auto& b : dim.marks.breaks) p(b.at);
    dim.block.reset();
  }
  void operator()(MLine& ml) const {
    for (auto& v : ml.vertices) p(v.p);
  }
  void operator()(Leader& l) const {
    for (auto& v : l.vertices) p(v);
  }
  void operator()(MLeader& ml) const {
    for (auto& line : ml.leaders) {
      for (auto& v : line) p(v);
    }
    p(ml.landing);
    if (ml.text) p(ml.text->insert);
    if (ml.block) insert(*ml.block);
  }
  void operator()(Hatch& h) const { z(h.elevation); }
  void operator()(Solid& s) const {
    for (auto& v : s.corners) p(v);
  }
  void operator()(Trace& s) const {
    for (auto& v : s.corners) p(v);
  }
  void operator()(Face3d& fc) const {
    for (auto& v : fc.corners) p(v);
  }
  void operator()(Viewport& v) const { p(v.center); }
  void operator()(Image& im) const { p(im.insert); }
  void operator()(Table& t) const { p(t.insert); }
  void operator()(Tolerance& t) const { p(t.insert); }
  void operator()(Spline&) const {}
  void operator()(Region&) const {}
  void operator()(Wipeout&) const {}
  void operator()(Unknown&) const {}
};
}  // namespace

MultilineAttrib MultilineAttrib::transformed(const MultilineAttrib& attrib, const geom::Affine2& m) {
  MultilineAttrib out = attrib;
  Xf{m}.mtext(out.mtext);
  return out;
}

void transform(EntityKind& kind, const geom::Affine2& m) { std::visit(Xf{m}, kind); }

void scale_z(EntityKind& kind, double z0, double f) { std::visit(ScaleZ{z0, f}, kind); }

}  // namespace doc
