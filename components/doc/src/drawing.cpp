#include "doc/drawing.hpp"

#include <algorithm>
#include <limits>

#include "doc/annoscale.hpp"
#include "doc/cow.hpp"
#include "doc/text_util.hpp"

namespace doc {

Block Block::new_(std::string name) {
  Block b;
  b.anonymous = !name.empty() && name[0] == '*';
  b.name = std::move(name);
  return b;
}

PaperLayout PaperLayout::new_(std::string name, std::uint32_t tab_order) {
  PaperLayout l;
  l.page_setup = PageSetup::default_();
  l.name = std::move(name);
  l.tab_order = tab_order;
  return l;
}

Drawing Drawing::new_() {
  Drawing d;
  d.layers.push_back(Layer::default_());
  Layer defpoints = Layer::new_("Defpoints");
  defpoints.plot = false;
  d.layers.push_back(std::move(defpoints));
  d.linetypes.push_back(Linetype::new_("ByBlock", "", {}));
  d.linetypes.push_back(Linetype::new_("ByLayer", "", {}));
  d.linetypes.push_back(Linetype::new_("Continuous", "Solid line", {}));
  d.text_styles.push_back(TextStyle::standard());
  d.dim_styles.push_back(DimStyle::standard());
  d.mleader_styles.push_back(MLeaderStyle::standard());
  d.table_styles.push_back(TableStyle::standard());
  d.mline_styles.push_back(MLineStyle::standard());
  d.layouts.push_back(PaperLayout::new_("Layout1", 1));
  d.layouts.push_back(PaperLayout::new_("Layout2", 2));
  d.anno_scales = default_anno_scales();
  return d;
}

Drawing Drawing::new_metric() {
  Drawing d = new_();
  d.header = HeaderVars::metric_defaults();
  d.anno_scales = metric_anno_scales();
  d.dim_styles.push_back(DimStyle::iso25());
  d.mleader_styles = {MLeaderStyle::metric_standard()};
  d.table_styles = {TableStyle::metric_standard()};
  d.header.set("DIMSTYLE", HeaderValue("ISO-25"));
  return d;
}

namespace {
template <class T>
const T* find_named(const std::vector<T>& list, std::string_view name) {
  for (const auto& item : list) {
    if (iequals(item.name, name)) return &item;
  }
  return nullptr;
}
}  // namespace

const Layer* Drawing::layer(std::string_view name) const { return find_named(layers, name); }
const Linetype* Drawing::linetype(std::string_view name) const { return find_named(linetypes, name); }
const TextStyle* Drawing::text_style(std::string_view name) const { return find_named(text_styles, name); }
const DimStyle* Drawing::dim_style(std::string_view name) const { return find_named(dim_styles, name); }
const MLeaderStyle* Drawing::mleader_style(std::string_view name) const { return find_named(mleader_styles, name); }
const PaperLayout* Drawing::layout(std::string_view name) const { return find_named(layouts, name); }
const AnnoScale* Drawing::anno_scale(std::string_view name) const { return find_named(anno_scales, trim(name)); }

std::shared_ptr<const Block> Drawing::block(std::string_view name) const {
  if (auto it = blocks.find(std::string(name)); it != blocks.end()) return it->second;
  for (const auto& [key, b] : blocks) {
    if (iequals(key, name)) return b;
  }
  return nullptr;
}

const EntityStore* Drawing::space(std::optional<std::string_view> layout_name) const {
  if (!layout_name) return &model;
  for (const auto& l : layouts) {
    if (l.name == *layout_name) return &l.entities;
  }
  return nullptr;
}

EntityStore* Drawing::space_mut(std::optional<std::string_view> layout_name) {
  return const_cast<EntityStore*>(std::as_const(*this).space(layout_name));
}

EntityPtr Drawing::entity(Handle h) const {
  if (auto e = model.get(h)) return e;
  for (const auto& l : layouts) {
    if (auto e = l.entities.get(h)) return e;
  }
  return nullptr;
}

std::optional<Space> Drawing::space_of(Handle h) const {
  if (model.contains(h)) return Space{};
  for (const auto& l : layouts) {
    if (l.entities.contains(h)) return Space{l.name};
  }
  return std::nullopt;
}

std::vector<Handle> Drawing::dimension_handles(std::span<const Handle> handles) const {
  std::vector<Handle> out;
  for (Handle h : handles) {
    auto e = entity(h);
    if (e && std::holds_alternative<Dimension>(e->kind)) out.push_back(h);
  }
  return out;
}

Handle Drawing::next_handle() const {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Block definitions can be many: those whose handle range reaches the seed are gathered once, by
  // lowest handle, and a candidate asks only the ones whose range holds it.
  struct Range {
    std::uint64_t lo, hi;
    const EntityStore* store;
  };
  std::vector<Range> ranges;
  const std::uint64_t from = std::min(handle_seed, kWrapRegion);
  for (const auto& [name, b] : blocks) {
    const EntityStore& s = b->entities;
    if (!s.empty() && s.handle_bound() >= from) ranges.push_back({s.handle_floor(), s.handle_bound(), &s});
  }
  std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.lo < b.lo; });
  std::size_t next_range = 0;
  std::vector<std::size_t> open;  // ranges begun at or before the last candidate
  std::uint64_t last = 0;
  auto in_blocks = [&](std::uint64_t v) {
    if (v < last) {  // wrapped around: start the sweep again
      next_range = 0;
      open.clear();
    }
    last = v;
    while (next_range < ranges.size() && ranges[next_range].lo <= v) open.push_back(next_range++);
    for (std::size_t i = 0; i < open.size();) {
      const Range& r = ranges[open[i]];
      if (r.hi < v) {
        open[i] = open.back();
        open.pop_back();
        continue;
      }
      if (r.store->contains(Handle{v})) return true;
      ++i;
    }
    return false;
  };
  // Every holder is asked through its index, whatever the seed says: a stale seed (from a file, or
  // after entities were put into a store directly) must never hand out a handle in use.
  auto is_free = [&](std::uint64_t v) {
    const Handle h{v};
    if (raw->directory.contains(h) || reserved_handles.contains(h) || model.contains(h)) return false;
    for (const auto& l : layouts) {
      if (l.entities.contains(h)) return false;
    }
    return !in_blocks(v);
  };
  std::uint64_t h = handle_seed;
  if (h != 0 && is_free(h)) return Handle{h};

  // Every store, kept record and reserved handle can refuse at most one candidate each.
  auto sat_add = [](std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; };
  std::uint64_t n = sat_add(model.count(), raw->directory.size());
  n = sat_add(n, reserved_handles.size());
  for (const auto& l : layouts) n = sat_add(n, l.entities.count());
  for (const auto& [name, b] : blocks) n = sat_add(n, b->entities.count());
  std::uint64_t budget = sat_add(n, 1);
  while (true) {
    h = h == kMax ? kWrapRegion : h + 1;
    if (h != 0 && is_free(h)) return Handle{h};
    if (--budget == 0) return Handle{h};
  }
}

bool Drawing::ensure_layer(std::string_view name) {
  if (layer(name)) return false;
  layers.push_back(Layer::new_(std::string(name)));
  return true;
}

std::expected<Handle, DocError> Drawing::add_entity(std::optional<std::string_view> layout_name, Common props,
                                                    EntityKind kind) {
  // The space is checked first: a failed add leaves the drawing exactly as it was.
  EntityStore* store = space_mut(layout_name);
  if (!store) return std::unexpected(DocError::message("no such space " + std::string(*layout_name)));
  const Handle h = next_handle();
  handle_seed = h.value == std::numeric_limits<std::uint64_t>::max() ? kWrapRegion : h.value + 1;
  ensure_layer(props.layer);
  store->insert(Entity{h, std::move(props), std::move(kind)});
  return h;
}

EntityPtr Drawing::remove_entity(Handle h) {
  auto where = space_of(h);
  if (!where) return nullptr;
  EntityStore* store = space_mut(where->layout ? std::optional<std::string_view>{*where->layout} : std::nullopt);
  return store ? store->remove(h) : nullptr;
}

std::string Drawing::unused_block_name(std::string_view prefix) const {
  constexpr std::uint64_t kLastTry = 1'000'001;
  std::string name;
  for (std::uint64_t n = 1; n <= kLastTry; ++n) {
    name = std::string(prefix) + std::to_string(n);
    if (!block(name)) return name;
  }
  return name;
}

bool Drawing::entity_shown(const Entity& e) const {
  if (!e.common.visible) return false;
  if (const Layer* l = layer(e.common.layer); l && (!l->on || l->frozen)) return false;
  return !hidden.contains(e.handle);
}

bool Drawing::counts_for_extents(const Entity& e) const {
  if (!e.common.visible) return false;
  if (const Layer* l = layer(e.common.layer); l && l->frozen) return false;
  return !hidden.contains(e.handle);
}

std::expected<void, DocError> Drawing::modify_entity(Handle h, const std::function<void(Entity&)>& edit) {
  auto apply = [&](EntityStore& store) -> std::optional<std::expected<void, DocError>> {
    if (!store.contains(h)) return std::nullopt;
    Entity* e = store.get_mut(h);
    if (!e) return std::unexpected(DocError::no_such_entity(h));
    edit(*e);
    e->handle = h;  // the handle is the entity's identity in the store's index; an edit cannot move it
    return std::expected<void, DocError>{};
  };
  if (auto r = apply(model)) return *r;
  for (auto& l : layouts) {
    if (auto r = apply(l.entities)) return *r;
  }
  return std::unexpected(DocError::no_such_entity(h));
}

RawDxf& Drawing::raw_mut() { return make_mut(raw); }

}  // namespace doc
