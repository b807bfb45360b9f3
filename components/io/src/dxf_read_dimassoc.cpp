// Dimension associations from DIMASSOC objects: one object-snap reference per associated point.
#include "io/dxf_read_dimassoc.hpp"

#include <cmath>
#include <numbers>

#include "io/dxf_tags_read.hpp"

namespace io::dxf_read {

using quill_dxf::DxfTag;
using quill_dxf::TagSpan;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct Found {
  doc::EntityStore* store = nullptr;
  doc::EntityPtr entity;
};

// Model space, then the paper layouts in order; blocks are not searched.
Found find(doc::Drawing& d, doc::Handle h) {
  if (auto e = d.model.get(h)) return {&d.model, e};
  for (auto& l : d.layouts)
    if (auto e = l.entities.get(h)) return {&l.entities, e};
  return {};
}

std::optional<doc::Handle> handle_of(TagSpan tags, std::int32_t code) {
  const DxfTag* t = first_tag(tags, code);
  return t ? doc::Handle::parse_hex(t->value.to_text()) : std::nullopt;
}

double finite(double v) { return std::isfinite(v) ? v : 0.0; }

geom::Vec3 pick_point(TagSpan tags) {
  geom::Vec3 p = tag_point(tags, 10);
  return {finite(p.x), finite(p.y), finite(p.z)};
}

double full_turn_angle(geom::Vec3 p, geom::Vec3 c) {
  double a = std::fmod(std::atan2(p.y - c.y, p.x - c.x), kTwoPi);
  if (a < 0) a += kTwoPi;
  return std::isfinite(a) && a < kTwoPi ? a : 0.0;
}

// The point references: the runs after each code-1 tag (only those with the text when `marker` is set).
std::vector<TagSpan> references(TagSpan tags, bool only_marked) {
  std::vector<TagSpan> out;
  std::optional<std::size_t> start;
  for (std::size_t i = 0; i <= tags.size(); ++i) {
    bool split = i == tags.size() ||
                 (tags[i].code == 1 && (!only_marked || tags[i].value.to_text() == "AcDbOsnapPointRef"));
    if (!split) continue;
    if (start) out.push_back(tags.subspan(*start, i - *start));
    start = i + 1;
  }
  return out;
}

std::vector<doc::DimAssoc> radial(doc::Drawing& d, const doc::Dimension& dim, TagSpan after) {
  for (TagSpan ref : references(after, true)) {
    auto mode = tag_int(ref, 72);
    auto h = handle_of(ref, 331);
    if (!mode || (*mode != 3 && *mode != 4) || !h) continue;
    Found f = find(d, *h);
    if (!f.entity) continue;
    std::optional<geom::Vec3> centre;
    if (const auto* c = doc::kind_as<doc::Circle>(*f.entity)) centre = c->center;
    if (const auto* a = doc::kind_as<doc::Arc>(*f.entity)) centre = a->center;
    if (!centre) continue;
    doc::AssocSnap on15{doc::AssocSnap::Type::OnCircle, full_turn_angle(dim.p15, *centre), {}, 0};
    doc::AssocSnap first = dim.kind.type == doc::DimKind::Type::Radius
                               ? doc::AssocSnap{doc::AssocSnap::Type::Center, 0.0, {}, 0}
                               : doc::AssocSnap{doc::AssocSnap::Type::OnCircle, full_turn_angle(dim.defpt, *centre), {}, 0};
    return {{"defpt", *h, first}, {"p15", *h, on15}};
  }
  return {};
}

std::vector<const char*> point_names(doc::DimKind::Type t) {
  using T = doc::DimKind::Type;
  switch (t) {
    case T::Angular: return {"p13", "p14", "p15", "p16"};
    case T::Angular3P: return {"p13", "p14", "p15"};
    case T::Ordinate: return {"p13"};
    default: return {"p13", "p14"};
  }
}

std::optional<doc::AssocSnap> snap_of(const doc::Drawing& d, const doc::Entity& main, TagSpan ref) {
  using S = doc::AssocSnap::Type;
  const std::int64_t m = tag_int(ref, 72).value_or(0);
  const std::int64_t g = tag_int(ref, 91).value_or(0);
  const geom::Vec3 p = pick_point(ref);
  bool edge = false;
  for (const DxfTag& t : ref) edge = edge || (t.code == 73 && t.value.as_int() == 2);
  edge = edge && g > 0;
  auto intersection = [&]() -> std::optional<doc::AssocSnap> {
    auto other = handle_of(ref, 332);
    if (!other || !d.entity(*other)) return std::nullopt;
    return doc::AssocSnap{S::Intersection, 0.0, *other, 0};
  };
  const auto* pl = doc::kind_as<doc::LwPolyline>(main);
  if (edge && pl) {
    const std::int64_t n = static_cast<std::int64_t>(pl->vertices.size());
    const std::int64_t segments = std::max<std::int64_t>(0, pl->closed ? n : n - 1);
    if (m == 1 || m == 13) {
      if (g > segments || n == 0) return std::nullopt;
      return doc::AssocSnap{S::Vertex, 0.0, {}, static_cast<std::uint64_t>(m == 13 ? g - 1 : g % n)};
    }
    if (m == 2) return doc::AssocSnap{S::Mid, 0.0, {}, 0};
    if (m == 3 || m == 4) return doc::AssocSnap{S::Center, 0.0, {}, 0};
    if (m == 6) return intersection();
    return std::nullopt;
  }
  switch (m) {
    case 1:
    case 13:
      if (const auto* l = doc::kind_as<doc::Line>(main)) {
        if (m == 13 || (p.x == 0 && p.y == 0 && p.z == 0)) return doc::AssocSnap{m == 13 ? S::Start : S::End, 0.0, {}, 0};
        double ds = std::hypot(p.x - l->a.x, p.y - l->a.y, p.z - l->a.z);
        double de = std::hypot(p.x - l->b.x, p.y - l->b.y, p.z - l->b.z);
        return doc::AssocSnap{ds <= de ? S::Start : S::End, 0.0, {}, 0};
      }
      if (doc::kind_as<doc::Point>(main)) return doc::AssocSnap{S::Start, 0.0, {}, 0};
      if (doc::kind_as<doc::Arc>(main)) return doc::AssocSnap{m == 13 ? S::Start : S::End, 0.0, {}, 0};
      if (pl && !pl->vertices.empty()) {
        std::size_t best = 0;
        double best_d = INFINITY;
        for (std::size_t i = 0; i < pl->vertices.size(); ++i) {
          double dd = std::hypot(pl->vertices[i].p.x - p.x, pl->vertices[i].p.y - p.y);
          if (dd < best_d) best_d = dd, best = i;
        }
        return doc::AssocSnap{S::Vertex, 0.0, {}, best};
      }
      return std::nullopt;
    case 2: return doc::AssocSnap{S::Mid, 0.0, {}, 0};
    case 3:
    case 4: return doc::AssocSnap{S::Center, 0.0, {}, 0};
    case 5:
    case 10: {
      std::optional<geom::Vec3> c;
      if (const auto* x = doc::kind_as<doc::Circle>(main)) c = x->center;
      if (const auto* x = doc::kind_as<doc::Arc>(main)) c = x->center;
      if (!c) return std::nullopt;
      return doc::AssocSnap{S::OnCircle, std::atan2(p.y - c->y, p.x - c->x), {}, 0};
    }
    case 6: return intersection();
    default: return std::nullopt;
  }
}

}  // namespace

void apply_dim_assoc_object(doc::Drawing& d, TagSpan tags) {
  std::size_t i = 0;
  while (i < tags.size() && !(tags[i].code == 100 && tags[i].value.to_text() == "AcDbDimAssoc")) ++i;
  if (i == tags.size()) return;
  TagSpan after = tags.subspan(i + 1);
  auto h = handle_of(after, 330);
  if (!h) return;
  Found f = find(d, *h);
  const auto* dim = f.entity ? doc::kind_as<doc::Dimension>(*f.entity) : nullptr;
  if (!dim || !dim->assoc.empty()) return;
  std::vector<doc::DimAssoc> list;
  using T = doc::DimKind::Type;
  if (dim->kind.type == T::Diameter || dim->kind.type == T::Radius) {
    list = radial(d, *dim, after);
  } else {
    const std::int64_t flags = tag_int(after, 90).value_or(0);
    std::vector<const char*> names;
    auto all = point_names(dim->kind.type);
    for (std::size_t k = 0; k < all.size(); ++k)
      if (flags & (std::int64_t{1} << k)) names.push_back(all[k]);
    auto refs = references(after, false);
    for (std::size_t k = 0; k < refs.size() && k < names.size(); ++k) {
      auto main = handle_of(refs[k], 331);
      if (!main) continue;
      Found target = find(d, *main);
      if (!target.entity) continue;
      if (auto snap = snap_of(d, *target.entity, refs[k])) list.push_back({names[k], *main, *snap});
    }
  }
  if (list.empty()) return;
  doc::Entity copy = *f.entity;
  std::get<doc::Dimension>(copy.kind).assoc = std::move(list);
  f.store->replace(doc::make_entity(std::move(copy)));
}

}  // namespace io::dxf_read
