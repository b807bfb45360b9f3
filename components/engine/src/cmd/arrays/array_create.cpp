// Making an array: an associative array of blocks, or plain copies per item; and exploding one.
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <numbers>

#include "doc/array_items.hpp"
#include "doc/cow.hpp"
#include "doc/text_util.hpp"
#include "doc/transform.hpp"
#include "engine/cmd/arrays/array.hpp"
#include "engine/cmd/edit/edit_ops.hpp"
#include "engine/session.hpp"
#include "engine/transform_apply.hpp"

namespace engine::array {

namespace {


std::uint64_t item_count(const doc::ArrayParams& p) {
  const std::uint64_t per_level = std::visit(
      [](const auto& k) -> std::uint64_t {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, doc::RectArray>)
          return saturating_product(k.cols, k.rows);
        else
          return saturating_product(k.items, k.rows);
      },
      p.kind);
  return saturating_product(per_level, p.levels);
}

geom::Affine2 translation(geom::Vec2 d) { return {1, 0, 0, 1, d.x, d.y}; }

// One reference of the source block (or of a replacing block) per item, on layer 0 with ByBlock
// properties, so that the items show the array reference's properties.
std::vector<doc::Entity> item_references(doc::Drawing& drawing, const doc::ArrayParams& params,
                                         const std::vector<doc::ArrayItem>& items) {
  std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, const std::string*> replaced;
  for (const auto& r : params.replaced) replaced[{r.i, r.j, r.level}] = &r.block;
  std::vector<doc::Entity> out;
  out.reserve(items.size());
  for (const auto& item : items) {
    doc::Insert ref;
    auto it = replaced.find({item.i, item.j, item.level});
    ref.block = it != replaced.end() ? *it->second : params.source;
    ref.insert = item.position;
    ref.rotation = item.rotation;
    doc::Common c;
    c.layer = "0";
    c.color = doc::Color::by_block();
    c.linetype = "ByBlock";
    c.lineweight = doc::Lineweight::by_block();
    const doc::Handle h = drawing.next_handle();
    drawing.handle_seed = h.value + 1;
    out.push_back(doc::Entity{h, std::move(c), std::move(ref)});
  }
  return out;
}

CmdResult<Json> create_associative(Session& s, const std::vector<doc::Handle>& handles, geom::Vec2 base,
                                   doc::ArrayParams params) {
  const OpenDocument* d = s.current();
  if (!d) return std::unexpected(CommandError::no_document());
  const std::vector<doc::Handle> kept = editable_handles(s, handles);
  const std::vector<doc::Entity> objects = entities_of(*d->drawing, kept);
  if (objects.empty())
    return std::unexpected(CommandError::message("No objects to array (objects on locked layers are left out)."));
  std::map<std::string, std::uint32_t> memo;
  if (nesting_depth(*d->drawing, objects, memo, 0) >= 15)
    return std::unexpected(CommandError::message(
        fmt::format("The objects nest block references too deeply to array (more than {} levels).", 16)));
  if (!base.is_finite()) return std::unexpected(CommandError::message("The array base point is not a valid point."));
  const auto items = doc::item_transforms(params);
  if (!items) return std::unexpected(invalid_params_error());
  const std::uint64_t n = item_count(params);
  const std::uint64_t copies = saturating_product(n == 0 ? 0 : n - 1, handles.size());
  const std::optional<std::string> space = edit::current_space(*d);
  auto target = s.active_document_mut();
  if (!target) return std::unexpected(target.error());
  doc::Drawing& drawing = **target;

  doc::Block source = doc::Block::new_(drawing.unused_block_name("*U"));
  const geom::Affine2 to_origin = translation({-base.x, -base.y});
  for (const auto& e : objects) {
    doc::Entity copy = e;
    copy.handle = drawing.next_handle();
    drawing.handle_seed = copy.handle.value + 1;
    doc::transform(copy.kind, to_origin);
    source.entities.insert(std::move(copy));
  }
  params.source = source.name;
  const std::string source_name = source.name;
  drawing.blocks[source_name] = std::make_shared<doc::Block>(std::move(source));

  doc::Block holder = doc::Block::new_(drawing.unused_block_name("*U"));
  for (auto& ref : item_references(drawing, params, *items)) holder.entities.insert(std::move(ref));
  holder.array = std::move(params);
  const std::string holder_name = holder.name;
  drawing.blocks[holder_name] = std::make_shared<doc::Block>(std::move(holder));
  for (auto h : kept) drawing.remove_entity(h);

  doc::Insert ref;
  ref.block = holder_name;
  ref.insert = {base.x, base.y, 0};
  auto h = drawing.add_entity(space, s.new_entity_props(), std::move(ref));
  if (!h) return std::unexpected(CommandError::from_lookup(h.error()));
  return Json{{"handle", h->to_hex()}, {"created", copies}, {"associative", true}};
}

bool positive_uniform_scale(const geom::Affine2& m) {
  const double tol = std::abs(m.a) * 1e-12;
  return m.a > 0 && std::abs(m.b) < tol && std::abs(m.c) < tol && std::abs(m.a - m.d) <= tol;
}

}  // namespace

CommandError invalid_params_error() { return CommandError::message("The array parameters are not valid."); }

CommandError ole_error() {
  return CommandError::message(
      "An OLE object can only be moved, copied or scaled uniformly; other transforms (rotation, mirroring, "
      "non-uniform scale, alignment) are not supported.");
}

std::vector<geom::Affine2> item_matrices(const std::vector<doc::ArrayItem>& items, geom::Vec2 base) {
  std::vector<geom::Affine2> out;
  for (std::size_t k = 1; k < items.size(); ++k) {
    const auto& item = items[k];
    if (item.level != 0) continue;
    geom::Affine2 m = geom::Affine2::rotation_about(base, item.rotation);
    m.e += item.position.x;
    m.f += item.position.y;
    out.push_back(m);
  }
  return out;
}

CmdResult<Json> create(Session& s, const std::vector<doc::Handle>& handles, geom::Vec2 base, doc::ArrayParams params,
                       bool associative) {
  if (associative) return create_associative(s, handles, base, std::move(params));
  if (params.levels > 1) s.print("Levels need an associative array; the copies are made on one level.");
  const auto items = doc::item_transforms(params);
  auto made = copy_per_transform(s, handles, items ? item_matrices(*items, base) : std::vector<geom::Affine2>{});
  if (!made) return std::unexpected(made.error());
  return Json{{"created", *made}};
}

CmdResult<std::uint64_t> copy_per_transform(Session& s, const std::vector<doc::Handle>& handles,
                                            const std::vector<geom::Affine2>& transforms) {
  auto turned = std::find_if_not(transforms.begin(), transforms.end(), positive_uniform_scale);
  if (turned != transforms.end()) {
    auto ole = transform::ole_among_targets(s, handles, true);
    if (!ole) return std::unexpected(ole.error());
    if (*ole) return std::unexpected(ole_error());
  }
  std::uint64_t total = 0;
  for (const auto& m : transforms) {
    auto made = transform::apply(s, handles, m, true);
    if (!made) return std::unexpected(made.error());
    total += made->size();
  }
  return total;
}

std::vector<doc::Handle> editable_handles(const Session& s, const std::vector<doc::Handle>& handles) {
  std::vector<doc::Handle> out;
  for (auto h : handles)
    if (!s.entity_locked(h)) out.push_back(h);
  return out;
}

std::vector<doc::Entity> entities_of(const doc::Drawing& drawing, const std::vector<doc::Handle>& handles) {
  std::vector<doc::Entity> out;
  for (auto h : handles)
    if (const doc::EntityPtr e = drawing.entity(h)) out.push_back(*e);
  return out;
}

std::uint32_t nesting_depth(const doc::Drawing& drawing, const std::vector<doc::Entity>& entities,
                            std::map<std::string, std::uint32_t>& memo, std::uint32_t depth) {
  std::uint32_t deepest = 0;
  for (const auto& e : entities) {
    const auto* ins = std::get_if<doc::Insert>(&e.kind);
    if (!ins) continue;
    const std::string key = doc::ascii_upper(ins->block);
    std::uint32_t here;
    if (auto it = memo.find(key); it != memo.end()) {
      here = it->second;
    } else if (depth > 16) {
      here = kMaxDepth;
    } else {
      memo[key] = kMaxDepth;
      std::uint32_t inner = 0;
      if (const auto block = drawing.block(ins->block)) {
        std::vector<doc::Entity> children;
        children.reserve(block->entities.size());
        for (const auto& c : block->entities) children.push_back(*c);
        inner = nesting_depth(drawing, children, memo, depth + 1);
      }
      here = std::min(inner + 1, kMaxDepth);
      memo[key] = here;
    }
    deepest = std::max(deepest, here);
  }
  return deepest;
}

doc::ArrayParams params_from_kind(doc::ArrayKind kind, std::uint64_t levels, double level_spacing) {
  doc::ArrayParams p;
  p.source = "*";
  p.kind = std::move(kind);
  p.levels = static_cast<std::uint32_t>(std::min<std::uint64_t>(levels, 0xFFFFFFFFu));
  p.level_spacing = level_spacing;
  return p;
}

doc::Entity instance_entity(const doc::Entity& reference, const doc::Entity& entity, const geom::Affine2& m) {
  doc::Entity out = entity;
  doc::transform(out.kind, m);
  if (out.common.layer == "0") out.common.layer = reference.common.layer;
  if (out.common.color == doc::Color::by_block()) out.common.color = reference.common.color;
  if (doc::iequals(out.common.linetype, "ByBlock")) out.common.linetype = reference.common.linetype;
  if (out.common.lineweight == doc::Lineweight::by_block()) out.common.lineweight = reference.common.lineweight;
  return out;
}

std::optional<std::vector<doc::Entity>> explode_reference(const doc::Drawing& drawing, const doc::Entity& reference) {
  const auto* ins = std::get_if<doc::Insert>(&reference.kind);
  if (!ins) return std::nullopt;
  const auto block = drawing.block(ins->block);
  if (!block || !block->array) return std::nullopt;
  const std::string& source = block->array->source;
  const auto source_block = drawing.block(source);
  auto is_source = [&](const doc::Entity& e) {
    const auto* r = std::get_if<doc::Insert>(&e.kind);
    return r && doc::iequals(r->block, source);
  };
  std::uint64_t total = 0;
  for (const auto& e : block->entities) total += is_source(*e) ? (source_block ? source_block->entities.size() : 1) : 1;
  if (total > kExplodeLimit) return std::nullopt;
  const geom::Affine2 m = doc::Insert::matrix(*ins, {block->base.x, block->base.y});
  std::vector<doc::Entity> out;
  out.reserve(total);
  for (const auto& e : block->entities) {
    doc::Entity item = instance_entity(reference, *e, m);
    if (is_source(item) && source_block) {
      const auto& r = std::get<doc::Insert>(item.kind);
      const geom::Affine2 mi = doc::Insert::matrix(r, {source_block->base.x, source_block->base.y});
      for (const auto& se : source_block->entities) out.push_back(instance_entity(item, *se, mi));
    } else {
      out.push_back(std::move(item));
    }
  }
  return out;
}

}  // namespace engine::array
