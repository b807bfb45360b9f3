#include "engine/cmd/modify/explode.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/entity/helix.hpp"
#include "doc/text_util.hpp"
#include "doc/transform.hpp"
#include "engine/cmd/mledit.hpp"
#include "engine/cmd/modify/work_space.hpp"
#include "engine/entity_guards.hpp"
#include "engine/list_conversions.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "geom/angle.hpp"
#include "geom/ellipse.hpp"
#include "geom/polyline.hpp"

namespace engine::explode {

using geom::Vec2;
using Pieces = std::vector<doc::Entity>;

namespace {

constexpr double kTwoPi = 6.283185307179586;

doc::Entity piece(const doc::Entity& src, doc::EntityKind kind) { return doc::Entity{doc::Handle{}, src.common, std::move(kind)}; }

Pieces lwpolyline_pieces(const doc::Entity& e, const doc::LwPolyline& pl) {
  std::vector<geom::PathSegment> segs;
  for (const auto& s : geom::polyline::segments(pl.vertices, pl.closed))
    if (geom::PathSegment::length(s) > 0) segs.push_back(s);
  // Arcs come out counter-clockwise whatever the bulge's sign.
  return engine::explode::segment_entities(segs, e);
}

Pieces polyline3d_pieces(const doc::Entity& e, const doc::Polyline3d& pl) {
  Pieces out;
  const auto& p = pl.points;
  for (std::size_t i = 1; i < p.size(); ++i) out.push_back(piece(e, doc::Line{p[i - 1], p[i]}));
  if (pl.closed && p.size() > 1) out.push_back(piece(e, doc::Line{p.back(), p.front()}));
  return out;
}

Pieces mtext_pieces(const doc::Entity& e, const doc::MText& m) {
  Pieces out;
  const std::string text = mtext_plain_text(m.contents);
  const double down = m.rotation - geom::kPi / 2;
  std::size_t start = 0;
  for (std::size_t i = 0;; ++i) {
    const std::size_t nl = text.find('\n', start);
    doc::Text t;
    t.value = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    const double step = (1.0 + 5.0 / 3.0 * static_cast<double>(i)) * m.height;
    t.insert = {m.insert.x + step * std::cos(down), m.insert.y + step * std::sin(down), 0};
    t.height = m.height;
    t.rotation = m.rotation;
    t.style = m.style;
    out.push_back(piece(e, std::move(t)));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

bool similarity(const geom::Affine2& m) {
  const double l1 = std::hypot(m.a, m.b), l2 = std::hypot(m.c, m.d);
  const double big = std::max(l1, l2);
  return l1 > 0 && std::fabs(l1 - l2) <= 1e-9 * big && std::fabs(m.a * m.c + m.b * m.d) <= 1e-9 * big * big;
}

std::optional<doc::Ellipse> ellipse_under(const geom::Ellipse& el, double z, const geom::Affine2& m) {
  const geom::Ellipse t = geom::Ellipse::transformed(el, m);
  const double major = t.major.length();
  if (!std::isfinite(major) || !(major > 0) || !std::isfinite(t.ratio) || !(t.ratio > 0)) return std::nullopt;
  return doc::Ellipse{{t.center.x, t.center.y, z}, {t.major.x, t.major.y, 0}, t.ratio, t.start, t.end};
}

// Circles, arcs and arc-bearing polylines cannot follow a stretch as themselves: they become
// ellipses, elliptical arcs and lines. None when the object is simply transformed.
std::optional<Pieces> non_similar_pieces(const doc::Entity& e, const geom::Affine2& m) {
  auto one = [&](std::optional<doc::Ellipse> el) -> std::optional<Pieces> {
    if (!el) return std::nullopt;
    return Pieces{piece(e, *el)};
  };
  if (const auto* c = std::get_if<doc::Circle>(&e.kind))
    return one(ellipse_under({c->center.xy(), {c->radius, 0}, 1.0, 0.0, kTwoPi}, c->center.z, m));
  if (const auto* a = std::get_if<doc::Arc>(&e.kind))
    return one(ellipse_under({a->center.xy(), {a->radius, 0}, 1.0, a->start, a->end}, a->center.z, m));
  if (const auto* el = std::get_if<doc::Ellipse>(&e.kind))
    return one(ellipse_under({el->center.xy(), el->major.xy(), el->ratio, el->start, el->end}, el->center.z, m));
  if (const auto* pl = std::get_if<doc::LwPolyline>(&e.kind)) {
    bool has_arc = false, zero_width = pl->const_width == 0;
    for (const auto& v : pl->vertices) {
      has_arc = has_arc || v.bulge != 0;
      zero_width = zero_width && v.start_width == 0 && v.end_width == 0;
    }
    if (!has_arc || !zero_width) return std::nullopt;
    Pieces out;
    for (const auto& s : geom::polyline::segments(pl->vertices, pl->closed)) {
      if (const auto* l = s.line()) {
        const Vec2 p = m.apply(l->start), q = m.apply(l->end);
        out.push_back(piece(e, doc::Line{{p.x, p.y, 0}, {q.x, q.y, 0}}));
        continue;
      }
      const auto* a = s.arc();
      auto el = ellipse_under({a->center, {a->radius, 0}, 1.0, a->start, a->end}, 0, m);
      if (!el) return std::nullopt;
      out.push_back(piece(e, *el));
    }
    for (auto& p : out) p.common.xdata.clear();
    return out;
  }
  return std::nullopt;
}

doc::Entity placed_copy(const doc::Entity& src, const geom::Affine2& m) {
  doc::Entity copy = src;
  copy.handle = doc::Handle{};
  doc::transform(copy.kind, m);
  return copy;
}

// Pieces on layer 0 or ByBlock take the reference's values (linetype and lineweight too for arrays).
void take_reference_values(Pieces& out, const doc::Entity& ref, bool all) {
  for (auto& p : out) {
    if (p.common.layer == "0") p.common.layer = ref.common.layer;
    if (p.common.color.kind == doc::Color::Kind::ByBlock) p.common.color = ref.common.color;
    if (!all) continue;
    if (doc::iequals(p.common.linetype, "ByBlock")) p.common.linetype = ref.common.linetype;
    if (p.common.lineweight.kind == doc::Lineweight::Kind::ByBlock) p.common.lineweight = ref.common.lineweight;
  }
}

std::optional<Pieces> insert_pieces(const doc::Drawing& d, const doc::Entity& e, const doc::Insert& ins) {
  if (ins.cols > 1 || ins.rows > 1) return std::nullopt;
  const auto block = d.block(ins.block);
  if (!block) return std::nullopt;
  const geom::Affine2 m = doc::Insert::matrix(ins, block->base.xy());
  const bool similar = similarity(m);
  Pieces out;
  for (const auto& src : block->entities) {
    std::optional<Pieces> converted;
    if (!similar) converted = non_similar_pieces(*src, m);
    if (converted) {
      for (auto& p : *converted) out.push_back(std::move(p));
      continue;
    }
    out.push_back(placed_copy(*src, m));
  }
  take_reference_values(out, e, false);
  return out;
}

// An associative array: each object of its block placed by the reference, and the items that show the source
// block replaced by the source's objects; none beyond a million pieces (the reference then explodes as a block).
std::optional<Pieces> array_pieces(const doc::Drawing& d, const doc::Entity& e, const doc::Insert& ins) {
  const auto block = d.block(ins.block);
  if (!block || !block->array) return std::nullopt;
  const auto source = d.block(block->array->source);
  auto shows_source = [&](const doc::Entity& x) {
    const auto* item = doc::kind_as<doc::Insert>(x);
    return source && item && doc::iequals(item->block, block->array->source);
  };
  std::uint64_t count = 0;
  for (const auto& x : block->entities) count += shows_source(*x) ? source->entities.size() : 1;
  if (count > 1000000) return std::nullopt;
  const geom::Affine2 m = doc::Insert::matrix(ins, block->base.xy());
  Pieces out;
  for (const auto& x : block->entities) {
    doc::Entity copy = placed_copy(*x, m);
    if (!shows_source(*x)) {
      out.push_back(std::move(copy));
      continue;
    }
    const geom::Affine2 placed = doc::Insert::matrix(std::get<doc::Insert>(copy.kind), source->base.xy());
    for (const auto& y : source->entities) out.push_back(placed_copy(*y, placed));
  }
  take_reference_values(out, e, true);
  return out;
}

Pieces region_pieces(const doc::Entity& e, const doc::Region& r) {
  Pieces out;
  for (const auto& loop : r.loops) {
    doc::LwPolyline pl;
    pl.vertices = loop.vertices;
    pl.closed = true;
    for (auto& p : lwpolyline_pieces(e, pl)) out.push_back(std::move(p));
  }
  return out;
}

std::optional<Pieces> polyface_pieces(const doc::Entity& e, const doc::PolyfaceMesh& mesh) {
  Pieces out;
  const auto n = static_cast<std::int64_t>(mesh.vertices.size());
  for (const auto& f : mesh.faces) {
    doc::Face3d face;
    bool ok = f[0] != 0 && f[1] != 0 && f[2] != 0;
    std::array<geom::Vec3, 4> c{};
    std::uint8_t hidden = 0;
    for (std::size_t k = 0; ok && k < 4; ++k) {
      std::int64_t idx = f[k] == 0 ? f[2] : f[k];
      if (idx < 0) hidden |= static_cast<std::uint8_t>(1u << k);
      idx = std::llabs(idx);
      if (idx < 1 || idx > n) ok = false;
      else c[k] = mesh.vertices[static_cast<std::size_t>(idx - 1)];
    }
    if (!ok) continue;
    face.corners = c;
    face.hidden_edges = hidden;
    out.push_back(piece(e, face));
  }
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace

std::string mtext_plain_text(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '{' || c == '}') continue;
    if (c == '~') {
      out += ' ';
      continue;
    }
    if (c != '\\' || i + 1 == s.size()) {
      out += c;
      continue;
    }
    const char k = s[++i];
    switch (k) {
      case 'P':
      case 'n':
        out += '\n';
        break;
      case '\\':
      case '{':
      case '}':
        out += k;
        break;
      case '~':
        out += ' ';
        break;
      case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': case 'N':
        break;
      case 'S': {  // stacked text: both parts, separated as typed
        const std::size_t end = s.find(';', i);
        for (std::size_t j = i + 1; j < (end == std::string_view::npos ? s.size() : end); ++j)
          out += (s[j] == '#' || s[j] == '^') ? '/' : s[j];
        i = end == std::string_view::npos ? s.size() : end;
        break;
      }
      default: {  // \f...; \H...; \C...; and the like carry a value up to ';'
        const std::size_t end = s.find(';', i);
        i = end == std::string_view::npos ? s.size() : end;
      }
    }
  }
  return out;
}

std::optional<Pieces> explode_entity(const doc::Drawing& d, const doc::Entity& e) {
  if (const auto* pl = std::get_if<doc::LwPolyline>(&e.kind)) return lwpolyline_pieces(e, *pl);
  if (const auto* p3 = std::get_if<doc::Polyline3d>(&e.kind)) return polyline3d_pieces(e, *p3);
  if (const auto* m = std::get_if<doc::MText>(&e.kind)) return mtext_pieces(e, *m);
  if (const auto* ins = std::get_if<doc::Insert>(&e.kind)) {
    if (auto arr = array_pieces(d, e, *ins)) return arr;
    return insert_pieces(d, e, *ins);
  }
  if (const auto* hx = std::get_if<doc::Helix>(&e.kind)) return Pieces{piece(e, doc::helix_spline(*hx))};
  if (const auto* rg = std::get_if<doc::Region>(&e.kind)) return region_pieces(e, *rg);
  if (const auto* mesh = std::get_if<doc::PolyfaceMesh>(&e.kind)) return polyface_pieces(e, *mesh);
  if (const auto* ml = std::get_if<doc::MLine>(&e.kind)) return cmd::mledit::explode_mline(e, *ml);
  return std::nullopt;
}

namespace {

bool is_minsert(const doc::Entity& e) {
  const auto* ins = std::get_if<doc::Insert>(&e.kind);
  return ins != nullptr && (ins->cols > 1 || ins->rows > 1);
}

CmdResult<std::vector<doc::Handle>> replace_by_pieces(Session& s, doc::Handle h, Pieces pieces, bool keep_xdata) {
  const std::optional<std::string> space(modify::work_space(*s.current()));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  d.remove_entity(h);
  std::vector<doc::Handle> made;
  const std::optional<std::string_view> where = space ? std::optional<std::string_view>(*space) : std::nullopt;
  for (auto& p : pieces) {
    if (!keep_xdata) p.common.xdata.clear();
    auto nh = d.add_entity(where, std::move(p.common), std::move(p.kind));
    if (!nh) return std::unexpected(CommandError::message("no such space"));
    made.push_back(*nh);
  }
  return made;
}

}  // namespace

CmdResult<std::vector<doc::Handle>> explode_handles(Session& s, const std::vector<doc::Handle>& handles) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  for (const doc::Handle h : handles) {
    if (s.entity_locked(h)) continue;
    const doc::EntityPtr e = find_entity(*s.current()->drawing, h);
    if (e && is_minsert(*e)) s.print("The object is minserted.");
  }
  std::vector<doc::Handle> made;
  for (const doc::Handle h : handles) {
    if (s.entity_locked(h)) continue;
    const doc::EntityPtr e = find_entity(*s.current()->drawing, h);
    if (!e) continue;
    auto pieces = explode_entity(*s.current()->drawing, *e);
    if (!pieces) continue;
    const bool keep_xdata = std::holds_alternative<doc::Insert>(e->kind);
    auto r = replace_by_pieces(s, h, std::move(*pieces), keep_xdata);
    if (!r) return std::unexpected(r.error());
    made.insert(made.end(), r->begin(), r->end());
  }
  s.set_selection({});
  return made;
}

CmdResult<std::vector<doc::Handle>> explode_by_handle(Session& s, doc::Handle h) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const doc::EntityPtr e = find_entity(*s.current()->drawing, h);
  if (!e) return std::unexpected(CommandError::message("no such object"));
  auto pieces = explode_entity(*s.current()->drawing, *e);
  if (!pieces) return std::vector<doc::Handle>{};
  return replace_by_pieces(s, h, std::move(*pieces), true);
}

CmdResult<nlohmann::ordered_json> explode_op(Session& s, const nlohmann::ordered_json& args) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  auto targets = ops::target_handles(s, "explode", args);
  if (!targets) return std::unexpected(targets.error());
  auto made = explode_handles(s, *targets);
  if (!made) return std::unexpected(made.error());
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto h : *made) list.push_back(h.to_hex());
  return nlohmann::ordered_json{{"handles", std::move(list)}};
}

}  // namespace engine::explode
