// Editing an array's source objects in place: placing copies on an item, then folding them back into a
// new source block (or discarding them), and ARRAYCLOSE.
#include <algorithm>
#include <cmath>

#include <functional>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/array_contents.hpp"
#include "doc/array_items.hpp"
#include "doc/extents.hpp"
#include "doc/grips.hpp"
#include "doc/text_util.hpp"
#include "doc/transform.hpp"
#include "engine/cmd/modify/work_space.hpp"
#include "engine/cmd/modify2/array_edit.hpp"
#include "engine/entity_guards.hpp"
#include "engine/session.hpp"
#include "geom/angle.hpp"

namespace engine::array_edit {

namespace {

using Json = nlohmann::ordered_json;
using geom::Vec2;

CommandError msg(const char* text) { return CommandError::message(text); }

geom::Affine2 compose(const geom::Affine2& a, const geom::Affine2& b) {
  return {a.a * b.a + a.c * b.b, a.b * b.a + a.d * b.b, a.a * b.c + a.c * b.d, a.b * b.c + a.d * b.d,
          a.a * b.e + a.c * b.f + a.e, a.b * b.e + a.d * b.f + a.f};
}

// Where the item shows a point of the source block, in world coordinates.
geom::Affine2 source_placement(const EditableArray& a, const geom::Affine2& item, const doc::Block& source) {
  return compose(compose(doc::Insert::matrix(a.insert, a.block_base.xy()), item),
                 geom::Affine2{1, 0, 0, 1, -source.base.x, -source.base.y});
}

}  // namespace

std::uint32_t nesting_depth(const doc::Drawing& d, const std::vector<doc::Entity>& objects) {
  std::map<std::string, std::uint32_t> known;  // lower-case block name to depth
  std::function<std::uint32_t(const doc::Entity&, std::uint32_t)> depth_of = [&](const doc::Entity& e,
                                                                                std::uint32_t level) -> std::uint32_t {
    const auto* ins = doc::kind_as<doc::Insert>(e);
    if (!ins || level >= 17) return 0;
    const std::string key = doc::ascii_lower(ins->block);
    if (auto it = known.find(key); it != known.end()) return std::min<std::uint32_t>(1 + it->second, 17);
    std::uint32_t inner = 0;
    known[key] = 0;  // a block that contains itself stops here
    if (const auto b = d.block(ins->block))
      for (const auto& x : b->entities) inner = std::max(inner, depth_of(*x, level + 1));
    known[key] = inner;
    return std::min<std::uint32_t>(1 + inner, 17);
  };
  std::uint32_t deepest = 0;
  for (const auto& e : objects) deepest = std::max(deepest, depth_of(e, 0));
  return deepest;
}

bool references_blocks(const doc::Drawing& d, const doc::Entity& e, const std::vector<std::string>& names) {
  const auto* ins = doc::kind_as<doc::Insert>(e);
  if (!ins) return false;
  std::vector<std::pair<std::string, int>> stack{{ins->block, 0}};
  std::vector<std::string> seen;
  while (!stack.empty()) {
    auto [name, depth] = stack.back();
    stack.pop_back();
    for (const auto& n : names)
      if (doc::iequals(n, name)) return true;
    if (depth >= 17 || std::any_of(seen.begin(), seen.end(), [&](const auto& v) { return doc::iequals(v, name); }))
      continue;
    seen.push_back(name);
    if (const auto b = d.block(name))
      for (const auto& x : b->entities)
        if (const auto* inner = doc::kind_as<doc::Insert>(*x)) stack.emplace_back(inner->block, depth + 1);
  }
  return false;
}

std::optional<doc::ReplacedItem> item_at_point(const doc::Drawing& d, doc::Handle array, Vec2 p, double tol) {
  auto a = load_array(d, array);
  if (!a) return std::nullopt;
  const auto items = doc::item_transforms(a->params);
  if (!items) return std::nullopt;
  const auto replaced = doc::replaced_blocks(a->params);
  const geom::Affine2 m = doc::Insert::matrix(a->insert, a->block_base.xy());
  std::map<std::string, std::pair<geom::Extents, Vec2>> boxes;  // per block: extents and base point
  std::optional<doc::ReplacedItem> best;
  double best_d = 0;
  for (const auto& it : *items) {
    auto r = replaced.find({it.i, it.j, it.level});
    const std::string& name = r != replaced.end() ? r->second : a->params.source;
    if (!boxes.contains(name)) {
      const auto b = d.block(name);
      if (!b) return std::nullopt;
      geom::Extents box;
      for (const auto& e : b->entities) box = geom::Extents::united(box, doc::extents::entity_extents(d, *e));
      boxes[name] = {box, b->base.xy()};
    }
    const auto& [box, base] = boxes[name];
    if (box.is_empty()) continue;
    const double c = std::cos(it.rotation), sn = std::sin(it.rotation);
    const geom::Affine2 w = compose(m, geom::Affine2{c, sn, -sn, c, it.position.x, it.position.y});
    geom::Extents placed;
    for (Vec2 q : {box.min, Vec2{box.max.x, box.min.y}, box.max, Vec2{box.min.x, box.max.y}})
      placed.include_point(w.apply(q - base));
    if (placed.is_empty()) continue;
    if (p.x < placed.min.x - tol || p.x > placed.max.x + tol || p.y < placed.min.y - tol || p.y > placed.max.y + tol)
      continue;
    const double dist = ((placed.min + placed.max) * 0.5 - p).length();
    if (!best || dist < best_d - 1e-12) best = doc::ReplacedItem{it.i, it.j, it.level, {}}, best_d = dist;
  }
  return best;
}

CmdResult<std::optional<Vec2>> nearest_key_point(const std::vector<doc::EntityPtr>& objects, const geom::Affine2& m,
                                                 Vec2 p) {
  if (!p.is_finite()) return std::optional<Vec2>{};
  const double c1 = std::hypot(m.a, m.b), c2 = std::hypot(m.c, m.d), big = std::max(c1, c2);
  const bool conformal = std::fabs(c1 - c2) <= 1e-9 * big && std::fabs(m.a * m.c + m.b * m.d) <= big * (1e-9 * big) && c1 > 0;
  std::optional<Vec2> best;
  std::size_t seen = 0;
  for (const auto& e : objects) {
    if (++seen > 10000)
      return std::unexpected(CommandError::message(
          fmt::format("Too many objects to search for a key point (at most {}); specify a point.", 10000)));
    doc::EntityKind kind = e->kind;
    if (const auto* c = std::get_if<doc::Circle>(&kind); c && !conformal)
      kind = doc::Ellipse{c->center, {std::fabs(c->radius), 0, 0}, 1.0, 0.0, geom::kTwoPi};
    doc::transform(kind, m);
    for (const Vec2 q : doc::grip_points(kind))
      if (q.is_finite() && (!best || (q - p).length() < (*best - p).length())) best = q;
  }
  return best;
}

CmdResult<Vec2> key_point_base(const doc::Drawing& d, doc::Handle array, Vec2 p, double tol) {
  auto item = item_at_point(d, array, p, tol);
  if (!item) return std::unexpected(msg("No array item there; specify a point on an item of the array."));
  auto a = load_array(d, array);
  if (!a) return std::unexpected(a.error());
  const auto source = d.block(a->params.source);
  if (!source) return std::unexpected(msg("The array's source block is missing."));
  auto t = item_matrix(a->params, item->i, item->j, item->level);
  if (!t) return std::unexpected(t.error());
  const geom::Affine2 w = source_placement(*a, *t, *source);
  std::vector<doc::EntityPtr> objects(source->entities.begin(), source->entities.end());
  auto k = nearest_key_point(objects, w, p);
  if (!k) return std::unexpected(k.error());
  if (!*k) return std::unexpected(msg("The source objects have no key point; specify a point."));
  return **k;
}

std::optional<std::pair<std::string, doc::ArrayEditSession>> find_edit_session(const doc::Drawing& d) {
  for (const auto& [name, b] : d.blocks)
    if (b && b->array && b->array->edit) return std::pair{name, *b->array->edit};
  return std::nullopt;
}

CmdResult<void> ensure_no_edit_session(const Session& s) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  if (find_edit_session(*s.current()->drawing))
    return std::unexpected(msg("An array's source objects are being edited; enter ARRAYCLOSE first."));
  return {};
}

CmdResult<geom::Affine2> item_matrix(const doc::ArrayParams& p, std::uint32_t i, std::uint32_t j, std::uint32_t level) {
  const auto items = doc::item_transforms(p);
  if (items)
    for (const auto& it : *items)
      if (it.i == i && it.j == j && it.level == level) {
        const double c = std::cos(it.rotation), s = std::sin(it.rotation);
        return geom::Affine2{c, s, -s, c, it.position.x, it.position.y};
      }
  return std::unexpected(msg("The array has no such item."));
}

CmdResult<std::vector<doc::Handle>> open_source_edit(Session& s, doc::Handle array, std::uint32_t i, std::uint32_t j,
                                                     std::uint32_t level) {
  if (auto r = ensure_no_edit_session(s); !r) return std::unexpected(r.error());
  auto a = load_array(*s.current()->drawing, array);
  if (!a) return std::unexpected(a.error());
  const auto source = s.current()->drawing->block(a->params.source);
  if (!source) return std::unexpected(msg("The array's source block is missing."));
  auto t = item_matrix(a->params, i, j, level);
  if (!t) return std::unexpected(t.error());
  const auto space = s.current()->drawing->space_of(array);
  const geom::Affine2 w = source_placement(*a, *t, *source);
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  const std::optional<std::string_view> where =
      space && space->layout ? std::optional<std::string_view>(*space->layout) : std::nullopt;
  std::vector<doc::Handle> placed;
  for (const auto& e : source->entities) {
    doc::EntityKind kind = e->kind;
    doc::transform(kind, w);
    d.ensure_layer(e->common.layer);
    auto h = d.add_entity(where, e->common, std::move(kind));
    if (!h) return std::unexpected(CommandError::from_lookup(h.error()));
    placed.push_back(*h);
  }
  doc::Block block = *d.block(a->insert.block);
  block.array->edit = doc::ArrayEditSession{placed, array, d.handle_seed, i, j, level};
  const std::string name = block.name;
  d.blocks[name] = std::make_shared<const doc::Block>(std::move(block));
  s.set_selection(placed);
  s.print("Edit the source objects, then enter ARRAYCLOSE to save or discard the changes.");
  return placed;
}

CmdResult<Json> close_source_edit(Session& s, bool save) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const doc::Drawing& now = *s.current()->drawing;
  auto found = find_edit_session(now);
  if (!found) return std::unexpected(msg("No array is being edited."));
  const auto& [block_name, session] = *found;
  std::vector<std::string> names{block_name};
  if (const auto b = now.block(block_name); b && b->array) names.push_back(b->array->source);
  std::vector<doc::Handle> members;
  for (const auto h : session.placed)
    if (find_entity(now, h)) members.push_back(h);
  const auto space = now.space_of(session.array);
  const doc::EntityStore* store = now.space(space && space->layout ? std::optional<std::string_view>(*space->layout)
                                                                     : std::nullopt);
  if (store)
    for (const auto& e : *store)
      if (e->handle.value >= session.seed && e->handle != session.array &&
          std::find(members.begin(), members.end(), e->handle) == members.end() && !references_blocks(now, *e, names))
        members.push_back(e->handle);
  const doc::EntityPtr ref = find_entity(now, session.array);
  const auto* ins = ref ? doc::kind_as<doc::Insert>(*ref) : nullptr;
  const bool array_there = ins && doc::iequals(ins->block, block_name);
  if (save && array_there && members.empty())
    return std::unexpected(msg("The source would have no objects; enter ARRAYCLOSE No to discard the changes, or "
                               "erase the array."));
  std::optional<geom::Affine2> back;
  std::vector<doc::Entity> copies;
  if (save && array_there) {
    // Everything that can fail is checked before the drawing changes, so the edited objects are never lost.
    auto a = load_array(now, session.array);
    if (!a) return std::unexpected(a.error());
    auto t = item_matrix(a->params, session.i, session.j, session.level);
    if (!t) return std::unexpected(t.error());
    back = inverse(compose(doc::Insert::matrix(a->insert, a->block_base.xy()), *t));
    if (!back) return std::unexpected(msg("The array's scale is zero."));
    // The new source must fit the limit before the edited objects are taken out of the drawing.
    if (auto r = check_array_limit(s, a->params, members.size()); !r) return std::unexpected(r.error());
    for (const auto h : members) copies.push_back(*find_entity(now, h));
    if (nesting_depth(now, copies) >= 15) return std::unexpected(too_deep());
  }
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  if (const auto b = d.block(block_name); b && b->array) {
    doc::Block block = *b;
    block.array->edit.reset();
    d.blocks[block_name] = std::make_shared<const doc::Block>(std::move(block));
  }
  if (!save) {
    for (const auto h : members) d.remove_entity(h);
    s.set_selection({});
    s.print("The changes to the array were discarded.");
    return Json{{"saved", false}};
  }
  if (!array_there) {
    s.print("The array no longer exists; the edited objects stay in the drawing.");
    return Json{{"saved", false}};
  }
  doc::Block source = doc::Block::new_(d.unused_block_name("*U"));
  for (auto& c : copies) {
    c.handle = d.next_handle();
    d.handle_seed = c.handle.value + 1;
    doc::transform(c.kind, *back);
    source.entities.insert(std::move(c));
  }
  const std::string source_name = source.name;
  d.blocks[source_name] = std::make_shared<const doc::Block>(std::move(source));
  for (const auto h : members) d.remove_entity(h);
  auto a = load_array(d, session.array);
  if (!a) return std::unexpected(a.error());
  a->params.source = source_name;
  if (auto r = regenerate_array(s, session.array, a->params, std::nullopt); !r) return std::unexpected(r.error());
  s.set_selection({});
  return Json{{"saved", true}};
}

}  // namespace engine::array_edit

namespace engine::cmd {

namespace {

class ArrayCloseCommand : public Command {
 public:
  std::string_view name() const override { return "ARRAYCLOSE"; }

  // A refused start ends the command before any prompt.
  StepResult start(Session& s) override {
    if (!s.current()) {
      s.print_owned(CommandError::no_document().fmt());
      return Step::Done;
    }
    if (!array_edit::find_edit_session(*s.current()->drawing)) {
      s.print("No array is being edited.");
      return Step::Done;
    }
    return Step::Continue;
  }

  Prompt prompt(const Session&) const override {
    Prompt p = Prompt::make("Save changes to array?", {"Yes", "No"}, false, false, true);
    p.default_value = std::string("Yes");
    return p;
  }

  StepResult input(Session& s, const PromptInput& in) override {
    std::optional<bool> save;
    if (std::holds_alternative<input::Enter>(in)) save = true;
    std::string word;
    if (const auto* k = std::get_if<input::Keyword>(&in)) word = k->text;
    if (const auto* t = std::get_if<input::Text>(&in)) word = t->text;
    word = doc::ascii_lower(doc::trim(word));
    if (!word.empty() && word[0] == 'y') save = true;
    if (!word.empty() && word[0] == 'n') save = false;
    if (!save) return std::unexpected(CommandError::message("Requires Yes or No."));
    auto r = array_edit::close_source_edit(s, *save);
    if (!r) return std::unexpected(r.error());
    return Step::Done;
  }
};

}  // namespace

std::unique_ptr<Command> make_arrayclose_command() { return std::make_unique<ArrayCloseCommand>(); }

CmdResult<nlohmann::ordered_json> arrayclose_op(Session& s, const nlohmann::ordered_json& args) {
  bool save = true;
  if (args.is_object())
    if (auto it = args.find("save"); it != args.end() && it->is_boolean()) save = it->get<bool>();
  return array_edit::close_source_edit(s, save);
}

}  // namespace engine::cmd
