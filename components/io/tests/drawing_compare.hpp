#pragma once
// Comparing two drawings read from DXF: what an open-then-save must keep. Each difference is one line
// naming what differs, so a failing file says what it lost.
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing.hpp"
#include "doc/text_util.hpp"
#include "io/dxf_raw_drawing.hpp"

namespace io::test {

inline bool near(double a, double b) {
  if (a == b || (std::isnan(a) && std::isnan(b))) return true;
  return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// The numbers of an entity's geometry, in a fixed order per kind; none for kinds compared exactly.
inline std::optional<std::vector<double>> geometry_numbers(const doc::EntityKind& k) {
  std::vector<double> n;
  auto v3 = [&](const geom::Vec3& p) { n.insert(n.end(), {p.x, p.y, p.z}); };
  auto text = [&](const doc::Text& t) {
    v3(t.insert);
    if (t.align_pt) v3(*t.align_pt);
    n.insert(n.end(), {t.height, t.rotation, t.width_factor, t.oblique});
  };
  bool known = std::visit(
      doc::overloaded{
          [&](const doc::Line& l) { v3(l.a); v3(l.b); return true; },
          [&](const doc::Point& p) { v3(p.p); n.push_back(p.angle); return true; },
          [&](const doc::Circle& c) { v3(c.center); n.push_back(c.radius); return true; },
          [&](const doc::Arc& a) { v3(a.center); n.insert(n.end(), {a.radius, a.start, a.end}); return true; },
          [&](const doc::Ellipse& e) { v3(e.center); v3(e.major); n.insert(n.end(), {e.ratio, e.start, e.end}); return true; },
          [&](const doc::Ray& r) { v3(r.base); v3(r.dir); return true; },
          [&](const doc::XLine& r) { v3(r.base); v3(r.dir); return true; },
          [&](const doc::Solid& s) { for (auto& c : s.corners) v3(c); return true; },
          [&](const doc::Trace& s) { for (auto& c : s.corners) v3(c); return true; },
          [&](const doc::Face3d& f) { for (auto& c : f.corners) v3(c); return true; },
          [&](const doc::LwPolyline& p) {
            for (auto& v : p.vertices) n.insert(n.end(), {v.p.x, v.p.y, v.bulge, v.start_width, v.end_width});
            n.insert(n.end(), {p.const_width, p.elevation});
            return true;
          },
          [&](const doc::Text& t) { text(t); return true; },
          [&](const doc::MText& m) { v3(m.insert); n.insert(n.end(), {m.height, m.width, m.rotation, m.line_spacing}); return true; },
          [&](const doc::Attrib& a) { text(a.text); return true; },
          [&](const doc::Insert& i) {
            v3(i.insert);
            v3(i.scale);
            n.insert(n.end(), {i.rotation, i.col_spacing, i.row_spacing});
            for (const auto& a : i.attribs) text(a.text);
            return true;
          },
          [&](const doc::Leader& l) { for (auto& v : l.vertices) v3(v); return true; },
          [&](const doc::Wipeout& w) { for (auto& p : w.boundary) n.insert(n.end(), {p.x, p.y}); return true; },
          [&](const doc::Polyline3d& p) { for (auto& v : p.points) v3(v); return true; },
          [&](const doc::PolyfaceMesh& m) { for (auto& v : m.vertices) v3(v); return true; },
          [&](const doc::Tolerance& t) { v3(t.insert); v3(t.dir); return true; },
          [&](const geom::Spline& sp) {
            n.insert(n.end(), sp.knots.begin(), sp.knots.end());
            n.insert(n.end(), sp.weights.begin(), sp.weights.end());
            for (auto& p : sp.control) n.insert(n.end(), {p.x, p.y});
            for (auto& p : sp.fit) n.insert(n.end(), {p.x, p.y});
            for (auto& t : {sp.fit_opts.start_tangent, sp.fit_opts.end_tangent})
              if (t) n.insert(n.end(), {t->x, t->y});
            n.push_back(sp.fit_opts.tolerance);
            return true;
          },
          [&](const doc::Hatch& h) {
            for (auto& l : h.loops)
              for (auto& v : l.vertices) n.insert(n.end(), {v.p.x, v.p.y, v.bulge});
            n.insert(n.end(), {h.scale, h.angle, h.elevation, h.origin.x, h.origin.y});
            if (h.gradient) n.push_back(h.gradient->angle);
            for (auto& pl : h.pattern_lines) {
              n.insert(n.end(), {pl.angle, pl.origin.x, pl.origin.y, pl.delta.x, pl.delta.y});
              n.insert(n.end(), pl.dashes.begin(), pl.dashes.end());
            }
            return true;
          },
          [&](const doc::MLeader& m) {
            for (const auto& l : m.leaders)
              for (const auto& p : l) v3(p);
            v3(m.landing);
            n.insert(n.end(), {m.dogleg, m.arrow_size});
            if (m.text) {
              v3(m.text->insert);
              n.insert(n.end(), {m.text->height, m.text->width, m.text->rotation, m.text->line_spacing});
            }
            if (m.block) {
              v3(m.block->insert);
              v3(m.block->scale);
              n.push_back(m.block->rotation);
            }
            return true;
          },
          [&](const doc::Viewport& v) {
            v3(v.center);
            n.insert(n.end(), {v.width, v.height, v.view_center.x, v.view_center.y, v.view_height, v.twist, v.lens});
            v3(v.view_dir);
            v3(v.target);
            return true;
          },
          [&](const doc::Helix& h) {
            v3(h.center);
            n.insert(n.end(), {h.base_radius, h.top_radius, h.height, h.turns, h.start_angle});
            return true;
          },
          [&](const auto&) { return false; }},
      k);
  if (!known) return std::nullopt;
  return n;
}

// The kind's non-numeric fields: equal after clearing the numbers that geometry_numbers compared.
inline doc::EntityKind without_numbers(doc::EntityKind k) {
  std::visit(doc::overloaded{[](doc::Text& t) { t = doc::Text{{}, t.align_pt ? std::optional<geom::Vec3>(geom::Vec3{}) : std::nullopt, 0, t.value, 0, 0, 0, t.style, t.halign, t.valign}; },
                             [](doc::MText& m) { m.insert = {}; m.height = m.width = m.rotation = m.line_spacing = 0; },
                             [](doc::Attrib& a) {
                               a.text.insert = {};
                               if (a.text.align_pt) a.text.align_pt = geom::Vec3{};
                               a.text.height = a.text.rotation = a.text.width_factor = a.text.oblique = 0;
                               if (a.multiline) a.multiline->mtext.insert = {}, a.multiline->mtext.rotation = 0;
                             },
                             [](doc::Insert& i) {
                               i.insert = i.scale = {};
                               i.rotation = i.col_spacing = i.row_spacing = 0;
                               for (auto& a : i.attribs) {
                                 a.text.insert = {};
                                 if (a.text.align_pt) a.text.align_pt = geom::Vec3{};
                                 a.text.height = a.text.rotation = a.text.width_factor = a.text.oblique = 0;
                                 if (a.multiline) a.multiline->mtext.insert = {}, a.multiline->mtext.rotation = 0;
                               }
                             },
                             [](doc::Leader& l) { for (auto& v : l.vertices) v = {}; },
                             [](doc::Wipeout& w) { for (auto& p : w.boundary) p = {}; },
                             [](doc::Polyline3d& p) { for (auto& v : p.points) v = {}; },
                             [](doc::PolyfaceMesh& m) { for (auto& v : m.vertices) v = {}; },
                             [](doc::Tolerance& t) { t.insert = t.dir = {}; },
                             [](geom::Spline& sp) {
                               for (auto& k : sp.knots) k = 0;
                               for (auto& x : sp.weights) x = 0;
                               for (auto& p : sp.control) p = {};
                               for (auto& p : sp.fit) p = {};
                               for (auto* t : {&sp.fit_opts.start_tangent, &sp.fit_opts.end_tangent})
                                 if (*t) *t = geom::Vec2{};
                               sp.fit_opts.tolerance = 0;
                             },
                             [](doc::Hatch& h) {
                               for (auto& l : h.loops)
                                 for (auto& v : l.vertices) v = {};
                               h.scale = h.angle = h.elevation = 0;
                               h.origin = {};
                               if (h.gradient) h.gradient->angle = 0;
                               for (auto& pl : h.pattern_lines) {
                                 pl.angle = 0;
                                 pl.origin = pl.delta = {};
                                 for (auto& d : pl.dashes) d = 0;
                               }
                             },
                             [](doc::Helix& h) {
                               h.center = {};
                               h.base_radius = h.top_radius = h.height = h.turns = h.start_angle = 0;
                             },
                             [](doc::LwPolyline& p) {
                               for (auto& v : p.vertices) v = {};
                               p.const_width = p.elevation = 0;
                             },
                             [](doc::Face3d& f) { f.corners = {}; },
                             [](doc::MLeader& m) {
                               for (auto& l : m.leaders)
                                 for (auto& p : l) p = {};
                               m.landing = {};
                               m.dogleg = m.arrow_size = 0;
                               if (m.text) m.text->insert = {}, m.text->height = m.text->width = m.text->rotation = m.text->line_spacing = 0;
                               if (m.block) m.block->insert = m.block->scale = {}, m.block->rotation = 0;
                             },
                             [](doc::Viewport& v) {
                               v.center = v.view_dir = v.target = {};
                               v.view_center = {};
                               v.width = v.height = v.view_height = v.twist = v.lens = 0;
                             },
                             // Kinds made of numbers only.
                             [](doc::Line& x) { x = {}; }, [](doc::Point& x) { x = {}; },
                             [](doc::Circle& x) { x = {}; }, [](doc::Arc& x) { x = {}; },
                             [](doc::Ellipse& x) { x = {}; }, [](doc::Ray& x) { x = {}; },
                             [](doc::XLine& x) { x = {}; }, [](doc::Solid& x) { x = {}; },
                             [](doc::Trace& x) { x = {}; }, [](auto&) {}},
             k);
  return k;
}

// Kept tags of an unknown entity without what a save renumbers: its handle, owner and 102 groups.
inline std::vector<doc::RawTag> kept_body(const std::vector<doc::RawTag>& tags) {
  std::vector<doc::RawTag> out;
  bool in_group = false, seen_100 = false, owner = false;
  for (const doc::RawTag& t : tags) {
    if (t.code == 102) {
      in_group = doc::trim(t.value).starts_with("{");
      continue;
    }
    // The layer is compared as the entity's; a record that had none gets it written.
    if (in_group || t.code == 5 || t.code == 67 || t.code == 8) continue;
    if (t.code == 330 && !seen_100 && !owner) {
      owner = true;
      continue;
    }
    if (t.code == 100) seen_100 = true;
    // References to records the save writes anew carry their new handles: only whether a record is
    // referenced at all is compared.
    bool reference = (t.code >= 320 && t.code <= 369) || (t.code >= 390 && t.code <= 399) ||
                     (t.code >= 480 && t.code <= 481) || t.code == 1005;
    out.push_back(reference ? doc::RawTag{t.code, t.value == "0" ? "0" : "(handle)"} : t);
  }
  return out;
}

inline void compare_entity(const doc::Entity& a, const doc::Entity& b, const std::string& where,
                           std::vector<std::string>& diffs) {
  std::string id = where + " entity " + a.handle.to_hex();
  if (a.kind.index() != b.kind.index()) return diffs.push_back(id + ": kind " + doc::kind_name(a.kind) + " became " + doc::kind_name(b.kind));
  if (a.handle != b.handle) return diffs.push_back(id + ": handle became " + b.handle.to_hex());
  if (a.common.layer != b.common.layer) diffs.push_back(id + ": layer " + a.common.layer + " became " + b.common.layer);
  const doc::Common &ca = a.common, &cb = b.common;
  if (!(ca.color == cb.color) || ca.linetype != cb.linetype || !(ca.lineweight == cb.lineweight) ||
      !near(ca.ltscale, cb.ltscale) || ca.visible != cb.visible || !(ca.transparency == cb.transparency) ||
      !near(ca.thickness, cb.thickness) || !near(ca.extrusion.x, cb.extrusion.x) ||
      !near(ca.extrusion.y, cb.extrusion.y) || !near(ca.extrusion.z, cb.extrusion.z))
    diffs.push_back(id + ": common properties differ");
  if (const auto* ua = std::get_if<doc::Unknown>(&a.kind)) {
    const auto& ub = std::get<doc::Unknown>(b.kind);
    auto ka = kept_body(ua->tags), kb = kept_body(ub.tags);
    if (ua->dxf_type != ub.dxf_type || ka != kb) {
      std::size_t i = 0;
      while (i < ka.size() && i < kb.size() && ka[i] == kb[i]) ++i;
      auto show = [&](const std::vector<doc::RawTag>& v) {
        return i < v.size() ? std::to_string(v[i].code) + "=" + v[i].value : std::string("(end)");
      };
      diffs.push_back(id + ": kept " + ua->dxf_type + " record differs at tag " + std::to_string(i) + ": " +
                      show(ka) + " became " + show(kb));
    }
    return;
  }
  auto na = geometry_numbers(a.kind), nb = geometry_numbers(b.kind);
  if (na && nb) {
    bool same = na->size() == nb->size();
    for (std::size_t i = 0; same && i < na->size(); ++i) same = near((*na)[i], (*nb)[i]);
    if (!same || !(without_numbers(a.kind) == without_numbers(b.kind)))
      diffs.push_back(id + ": " + doc::kind_name(a.kind) + " geometry differs");
    return;
  }
  if (!(a.kind == b.kind)) diffs.push_back(id + ": " + doc::kind_name(a.kind) + " differs");
}

inline void compare_store(const doc::EntityStore& a, const doc::EntityStore& b, const std::string& where,
                          std::vector<std::string>& diffs) {
  if (a.size() != b.size())
    return diffs.push_back(where + ": " + std::to_string(a.size()) + " entities became " + std::to_string(b.size()));
  auto ib = b.begin();
  for (const doc::EntityPtr& e : a) compare_entity(*e, **ib++, where, diffs);
}

// A paper layout's entities in the order a save writes them: the overall viewports (numbered 1)
// first, then the rest, each in store order.
inline doc::EntityStore in_paper_order(const doc::EntityStore& s) {
  doc::EntityStore out;
  auto overall = [](const doc::EntityPtr& e) {
    const auto* vp = doc::kind_as<doc::Viewport>(*e);
    return vp && vp->id == 1;
  };
  for (const doc::EntityPtr& e : s)
    if (overall(e)) out.insert(e);
  for (const doc::EntityPtr& e : s)
    if (!overall(e)) out.insert(e);
  return out;
}

inline bool header_equal(const doc::HeaderValue& a, const doc::HeaderValue& b) {
  if (a.kind() != b.kind()) return false;
  if (const double* r = a.if_real()) return near(*r, *b.if_real());
  if (const geom::Vec3* p = a.if_point())
    return near(p->x, b.if_point()->x) && near(p->y, b.if_point()->y) && near(p->z, b.if_point()->z);
  return a == b;
}

inline std::string page_setup_text(const doc::PageSetup& p) {
  std::string s = doc::page_setup_to_json(p).dump();
  if (p.paper_as_written)
    s += " as written " + std::to_string(p.paper_as_written->width) + " x " + std::to_string(p.paper_as_written->height) +
         " turned " + std::to_string(p.paper_as_written->rotation);
  return s;
}

// Differences between a drawing read from a file and the drawing read back after saving it.
inline std::vector<std::string> compare_drawings(const doc::Drawing& a, const doc::Drawing& b) {
  std::vector<std::string> diffs;
  compare_store(a.model, b.model, "model space", diffs);
  if (a.layouts.size() != b.layouts.size()) diffs.push_back("layout count differs");
  for (std::size_t i = 0; i < std::min(a.layouts.size(), b.layouts.size()); ++i) {
    const auto &la = a.layouts[i], &lb = b.layouts[i];
    if (la.name != lb.name || la.tab_order != lb.tab_order || !(la.limits == lb.limits))
      diffs.push_back("layout " + la.name + " differs");
    if (!(la.page_setup == lb.page_setup))
      diffs.push_back("layout " + la.name + " page setup " + page_setup_text(la.page_setup) + " became " +
                      page_setup_text(lb.page_setup));
    compare_store(in_paper_order(la.entities), lb.entities, "layout " + la.name, diffs);
  }
  if (a.active_layout != b.active_layout) diffs.push_back("current layout differs");
  for (const auto& [name, block] : a.blocks) {
    auto other = b.blocks.find(name);
    if (other == b.blocks.end()) {
      diffs.push_back("block " + name + " is missing");
      continue;
    }
    const doc::Block &x = *block, &y = *other->second;
    if (x.description != y.description || !near(x.base.x, y.base.x) || !near(x.base.y, y.base.y) ||
        !near(x.base.z, y.base.z) || x.xref_path != y.xref_path || x.xref_overlay != y.xref_overlay ||
        x.units != y.units || x.explodable != y.explodable)
      diffs.push_back("block " + name + " record differs");
    compare_store(x.entities, y.entities, "block " + name, diffs);
  }
  if (b.blocks.size() != a.blocks.size()) diffs.push_back("block count differs");
  if (a.layers != b.layers) {
    std::string d = "layers differ:";
    for (std::size_t i = 0; i < std::max(a.layers.size(), b.layers.size()); ++i) {
      if (i < a.layers.size() && i < b.layers.size() && a.layers[i] == b.layers[i]) continue;
      if (i < a.layers.size()) d += " " + doc::layer_to_json(a.layers[i]).dump();
      d += " became ";
      if (i < b.layers.size()) d += doc::layer_to_json(b.layers[i]).dump();
      break;
    }
    diffs.push_back(d);
  }
  if (a.linetypes != b.linetypes) diffs.push_back("linetypes differ");
  if (a.text_styles != b.text_styles) {
    std::string d = "text styles differ:";
    for (const auto& s : a.text_styles) d += " " + doc::text_style_to_json(s).dump();
    d += " became";
    for (const auto& s : b.text_styles) d += " " + doc::text_style_to_json(s).dump();
    diffs.push_back(d);
  }
  // A dimension style names its text style by handle: it reads back in the style record's own spelling.
  auto styles_b = b.dim_styles;
  for (std::size_t i = 0; i < std::min(a.dim_styles.size(), styles_b.size()); ++i)
    if (doc::iequals(a.dim_styles[i].text_style, styles_b[i].text_style))
      styles_b[i].text_style = a.dim_styles[i].text_style;
  if (a.dim_styles != styles_b) {
    std::string d = "dimension styles differ:";
    for (std::size_t i = 0; i < std::max(a.dim_styles.size(), b.dim_styles.size()); ++i) {
      if (i < a.dim_styles.size() && i < styles_b.size() && a.dim_styles[i] == styles_b[i]) continue;
      nlohmann::json ja = i < a.dim_styles.size() ? doc::dim_style_to_json(a.dim_styles[i]) : nlohmann::json();
      nlohmann::json jb = i < b.dim_styles.size() ? doc::dim_style_to_json(b.dim_styles[i]) : nlohmann::json();
      d += " " + nlohmann::json::diff(ja, jb).dump();
      break;
    }
    diffs.push_back(d);
  }
  // The writer sets these itself: the version and code page asked for, the extents of what is drawn
  // and a handle seed above every handle it wrote.
  static const std::set<std::string> kOwn{"ACADVER", "DWGCODEPAGE", "EXTMIN", "EXTMAX", "HANDSEED"};
  for (const auto& [name, value] : a.header) {
    if (kOwn.contains(name)) continue;
    const doc::HeaderValue* other = b.header.get(name);
    if (!other) diffs.push_back("header $" + name + " is missing");
    else if (!header_equal(value, *other)) diffs.push_back("header $" + name + " differs");
  }
  return diffs;
}

}  // namespace io::test
