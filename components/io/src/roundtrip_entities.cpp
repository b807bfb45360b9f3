// Entity pairs and the matching of the entities of one space.
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/layer.hpp"
#include "io/dxf_write.hpp"
#include "quill_dxf/tag.hpp"
#include "io/roundtrip.hpp"

namespace io::roundtrip {

using json = nlohmann::json;

std::string type_name(const doc::Entity& e) {
  static constexpr const char* kNames[] = {
      "LINE",   "POINT",      "CIRCLE",  "ARC",       "ELLIPSE",   "LWPOLYLINE",  "POLYLINE", "SPLINE",
      "HELIX",  "RAY",        "XLINE",   "TEXT",      "MTEXT",     "ATTDEF",      "INSERT",   "DIMENSION",
      "MLINE",  "LEADER",     "MULTILEADER", "HATCH", "SOLID",     "TRACE",       "3DFACE",   "POLYLINE",
      "REGION", "VIEWPORT",   "IMAGE",   "WIPEOUT",   "ACAD_TABLE", "TOLERANCE",  ""};
  static_assert(std::size(kNames) == doc::kEntityKindCount);
  if (const auto* u = doc::kind_as<doc::Unknown>(e)) return u->dxf_type;
  return kNames[e.kind.index()];
}

std::vector<doc::RawTag> geometry_groups(const doc::Drawing& drawing, const doc::Entity& e) {
  // The common properties and extended data are compared on their own: write the record with
  // neutral ones so that only the kind's own groups can differ.
  doc::Entity neutral{e.handle, doc::Common{}, e.kind};
  dxf_write::TagWriter w;
  w.next = 0x7FFFFFFF;
  dxf_write::WriteContext ctx;
  dxf_write::write_entity(w, drawing, neutral, "1F", false, ctx);
  std::vector<doc::RawTag> out;
  out.reserve(w.tags.size());
  for (const auto& t : w.tags) out.push_back(doc::RawTag{t.code, t.value.to_text()});
  return out;
}

json properties_json(const doc::Common& c) {
  json scales = json::array();
  for (const auto& s : c.anno_scales) scales.push_back(s.name);
  return json{{"layer", c.layer},
              {"color", doc::color_to_json(c.color)},
              {"linetype", c.linetype},
              {"lineweight", doc::lineweight_to_json(c.lineweight)},
              {"ltscale", c.ltscale},
              {"transparency", c.transparency.label()},
              {"visible", c.visible},
              {"thickness", c.thickness},
              {"extrusion", json{{"x", c.extrusion.x}, {"y", c.extrusion.y}, {"z", c.extrusion.z}}},
              {"plotStyle", c.plot_style},
              {"annoScales", std::move(scales)}};
}

namespace {

// Extended data split by application: each group starts at its 1001 pair; pairs before the first
// one form a group without a name.
std::vector<std::pair<std::string, std::span<const doc::RawTag>>> split_xdata_by_app(std::span<const doc::RawTag> tags) {
  std::vector<std::pair<std::string, std::span<const doc::RawTag>>> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= tags.size(); ++i) {
    if (i < tags.size() && tags[i].code != 1001) continue;
    if (i > start) {
      std::string name;
      if (tags[start].code == 1001) name = ascii_upper(quill_dxf::trim_ws(tags[start].value));
      out.emplace_back(std::move(name), tags.subspan(start, i - start));
    }
    start = i;
  }
  return out;
}

std::string app_shown(const std::string& name) { return name.empty() ? std::string("(no application)") : name; }

}  // namespace

void compare_xdata(const std::string& place, std::span<const doc::RawTag> a, std::span<const doc::RawTag> b,
                   DiffLog& log) {
  if (a.empty() && b.empty()) return;
  const auto ga = split_xdata_by_app(a), gb = split_xdata_by_app(b);
  std::map<std::string, std::span<const doc::RawTag>> by_name;
  for (const auto& [name, tags] : gb) by_name[name] = tags;
  std::set<std::string> names_a;
  for (const auto& [name, tags] : ga) {
    names_a.insert(name);
    auto it = by_name.find(name);
    if (it == by_name.end())
      log.record(Category::Xdata, Change::Lost, 1, place,
                 fmt::format("application {} ({} groups)", app_shown(name), tags.size()));
    else if (auto d = compare_groups(tags, it->second, log.options.abs_tol, log.options.rel_tol))
      log.record(Category::Xdata, Change::Changed, 1, place, fmt::format("application {}: {}", app_shown(name), *d));
  }
  for (const auto& [name, tags] : gb)
    if (!names_a.contains(name))
      log.record(Category::Xdata, Change::Added, 1, place,
                 fmt::format("application {} ({} groups)", app_shown(name), tags.size()));
}

void compare_extras(const std::string& place, const doc::KeptExtras* a, const doc::KeptExtras* b, DiffLog& log) {
  static const doc::KeptExtras kNone;
  const doc::KeptExtras& x = a ? *a : kNone;
  const doc::KeptExtras& y = b ? *b : kNone;
  if (x.has_xdictionary && !y.has_xdictionary)
    log.record(Category::ExtDict, Change::Lost, 1, place, fmt::format("extension dictionary {}", handle_text(x.xdictionary)));
  else if (!x.has_xdictionary && y.has_xdictionary)
    log.record(Category::ExtDict, Change::Added, 1, place, fmt::format("extension dictionary {}", handle_text(y.xdictionary)));
  else if (x.has_xdictionary && x.xdictionary != y.xdictionary)
    log.renumber("extension dictionaries",
                 fmt::format("{} → {} of {}", handle_text(x.xdictionary), handle_text(y.xdictionary), place));
  else if (x.reactors == y.reactors && x.xdata == y.xdata && x.color_book == y.color_book && x.tags == y.tags)
    return;
  const std::size_t na = x.reactors.size(), nb = y.reactors.size();
  if (na != nb)
    log.record(Category::ExtDict, na > nb ? Change::Lost : Change::Added, na > nb ? na - nb : nb - na, place,
               fmt::format("reactors: {} → {}", na, nb));
  compare_xdata(place, x.xdata, y.xdata, log);
  if (x.color_book != y.color_book) {
    auto text = [](const auto& book) {
      return book ? fmt::format("{}${}", book->first, book->second) : std::string("(none)");
    };
    log.record(Category::Properties,
               !x.color_book ? Change::Added : !y.color_book ? Change::Lost : Change::Changed, 1, place,
               fmt::format("colour book colour {} → {}", text(x.color_book), text(y.color_book)));
  }
  if (auto d = compare_groups(x.tags, y.tags, log.options.abs_tol, log.options.rel_tol))
    log.record(Category::Properties, Change::Changed, 1, place,
               fmt::format("other property groups (material, shadows…): {}", *d));
}

void compare_entity(const std::string& place, const doc::Entity& a, const doc::Entity& b, const doc::Drawing& da,
                    const doc::Drawing& db, DiffLog& log) {
  const std::string ta = type_name(a), tb = type_name(b);
  const std::string handles = a.handle == b.handle ? handle_text(a.handle)
                                                   : fmt::format("{}→{}", handle_text(a.handle), handle_text(b.handle));
  const std::string where = fmt::format("{} {} {}", place, ta, handles);
  if (a.kind.index() != b.kind.index() || ta != tb) {
    log.record(Category::Geometry, Change::Changed, 1, where, fmt::format("type {} → {}", ta, tb));
    return;
  }
  if (const auto* ua = doc::kind_as<doc::Unknown>(a)) {
    if (auto d = compare_groups(ua->tags, doc::kind_as<doc::Unknown>(b)->tags, log.options.abs_tol,
                                log.options.rel_tol))
      log.record(Category::Opaque, Change::Changed, 1, where, *d);
  } else if (!(a.kind == b.kind)) {
    // An anonymous block saved under a new name is the same block: refer to it by that name.
    doc::Entity renamed = a;
    auto rename = [&](std::string& block) {
      if (auto it = log.block_renames.find(ascii_upper(block)); it != log.block_renames.end()) block = it->second;
    };
    if (auto* ins = std::get_if<doc::Insert>(&renamed.kind)) rename(ins->block);
    if (auto* dim = std::get_if<doc::Dimension>(&renamed.kind); dim && dim->block) rename(*dim->block);
    const auto ga = geometry_groups(da, renamed), gb = geometry_groups(db, b);
    if (auto d = compare_groups(ga, gb, log.options.abs_tol, log.options.rel_tol))
      log.record(Category::Geometry, Change::Changed, 1, where, *d);
  }
  if (!(a.common == b.common)) {
    Notes notes(log.options.max_notes);
    std::string path;
    compare_values(properties_json(a.common), properties_json(b.common), path,
                   CompareCtx{log.options, log.block_renames}, notes, 0);
    if (!notes.empty()) log.record(Category::Properties, Change::Changed, 1, where, notes.render());
  }
  compare_xdata(where, a.common.xdata, b.common.xdata, log);
  auto extras = [](const doc::Drawing& d, doc::Handle h) -> const doc::KeptExtras* {
    auto it = d.raw->entity_extras.find(h);
    return it == d.raw->entity_extras.end() ? nullptr : &it->second;
  };
  compare_extras(where, extras(da, a.handle), extras(db, b.handle), log);
}

namespace {

std::string handle_list(const std::vector<const doc::Entity*>& list, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < list.size() && i < from + 8; ++i) {
    if (!out.empty()) out += ", ";
    out += handle_text(list[i]->handle);
  }
  if (list.size() - from > 8) out += ", …";
  return out;
}

std::string content_text(const doc::Drawing& d, const doc::Entity& e) {
  std::string out;
  for (const auto& t : geometry_groups(d, e))
    if (t.code != 5 && t.code != 330) out += fmt::format("{}={}\n", t.code, t.value);
  return out;
}

}  // namespace

namespace {

// The entity of the other drawing that holds a's handle in another space than the one compared,
// with the label of that space: the save moved it. Only an entity of the same type counts, so that
// a handle given to something else on save is not taken for a move.
std::pair<doc::EntityPtr, const DrawingSpace*> moved_to(const doc::Entity& a, const std::string& type,
                                                        const doc::EntityStore* b, const SpaceContext& ctx) {
  auto it = ctx.reopened_handles.find(a.handle.value);
  if (it == ctx.reopened_handles.end() || it->second >= ctx.reopened_spaces.size()) return {};
  const DrawingSpace& space = ctx.reopened_spaces[it->second];
  if (space.store == b || !space.store) return {};
  doc::EntityPtr other = space.store->get(a.handle);
  if (!other || type_name(*other) != type) return {};
  return {std::move(other), &space};
}

// Whether b is an entity that another space of the source held and that was compared there as moved.
bool reached_by_move(const doc::Entity& b, const std::string& type, const doc::EntityStore* a,
                     const SpaceContext& ctx) {
  auto it = ctx.source_handles.find(b.handle.value);
  if (it == ctx.source_handles.end() || it->second >= ctx.source_spaces.size()) return false;
  const DrawingSpace& space = ctx.source_spaces[it->second];
  if (space.store == a || !space.store) return false;
  doc::EntityPtr source = space.store->get(b.handle);
  return source && type_name(*source) == type;
}

}  // namespace

void compare_entities(const std::string& place, const doc::EntityStore* a, const doc::EntityStore* b,
                      const SpaceContext& ctx, MovedEntities& moved, DiffLog& log) {
  static const doc::EntityStore kEmpty;
  const doc::EntityStore& sa = a ? *a : kEmpty;
  const doc::EntityStore& sb = b ? *b : kEmpty;
  const doc::Drawing& da = ctx.source;
  const doc::Drawing& db = ctx.reopened;
  std::unordered_set<std::uint64_t> a_handles;
  std::map<std::string, std::uint64_t> count_a, count_b;
  std::map<std::string, std::vector<const doc::Entity*>> lost, added;
  for (const auto& chunk : sa.chunks())
    for (const auto& e : chunk->entities) {
      a_handles.insert(e->handle.value);
      const std::string t = type_name(*e);
      ++count_a[t];
      if (auto other = sb.get(e->handle)) {
        compare_entity(place, *e, *other, da, db, log);
      } else if (auto [there, space] = moved_to(*e, t, b, ctx); there) {
        moved[{place, space->label}].push_back(e->handle);
        compare_entity(place, *e, *there, da, db, log);
      } else {
        lost[t].push_back(e.get());
      }
    }
  for (const auto& chunk : sb.chunks())
    for (const auto& e : chunk->entities) {
      const std::string t = type_name(*e);
      ++count_b[t];
      if (!a_handles.contains(e->handle.value) && !reached_by_move(*e, t, a, ctx)) added[t].push_back(e.get());
    }
  std::set<std::string> types;
  for (const auto& [t, l] : lost) types.insert(t);
  for (const auto& [t, l] : added) types.insert(t);
  for (const auto& t : types) {
    const auto& L = lost[t];
    const auto& D = added[t];
    std::unordered_map<std::string, std::vector<std::size_t>> index;
    for (std::size_t i = D.size(); i-- > 0;) index[content_text(db, *D[i])].push_back(i);
    std::vector<bool> taken(D.size(), false);
    std::vector<std::pair<const doc::Entity*, const doc::Entity*>> pairs;
    std::vector<const doc::Entity*> U;
    for (const auto* e : L) {
      auto it = index.find(content_text(da, *e));
      if (it != index.end() && !it->second.empty()) {
        const std::size_t pos = it->second.back();
        it->second.pop_back();
        taken[pos] = true;
        pairs.emplace_back(e, D[pos]);
      } else {
        U.push_back(e);
      }
    }
    std::vector<const doc::Entity*> V;
    for (std::size_t i = 0; i < D.size(); ++i)
      if (!taken[i]) V.push_back(D[i]);
    const std::size_t k = std::min(U.size(), V.size());
    for (std::size_t i = 0; i < k; ++i) pairs.emplace_back(U[i], V[i]);
    for (const auto& [x, y] : pairs) {
      log.renumber(fmt::format("{} entities", t),
                   fmt::format("{} → {} in {}", handle_text(x->handle), handle_text(y->handle), place));
      compare_entity(place, *x, *y, da, db, log);
    }
    if (U.size() > k)
      log.record(Category::Count, Change::Lost, U.size() - k, fmt::format("{} {}", place, t),
                 fmt::format("{}: {} → {} ({} lost: {})", t, count_a[t], count_b[t], U.size() - k, handle_list(U, k)));
    if (V.size() > k)
      log.record(Category::Count, Change::Added, V.size() - k, fmt::format("{} {}", place, t),
                 fmt::format("{}: {} → {} ({} added: {})", t, count_a[t], count_b[t], V.size() - k, handle_list(V, k)));
  }
}

}  // namespace io::roundtrip
