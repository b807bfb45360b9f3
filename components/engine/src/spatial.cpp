#include "engine/spatial.hpp"

#include <algorithm>
#include <bit>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <unordered_map>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/function_output_iterator.hpp>

#include "doc/extents.hpp"
#include <spdlog/spdlog.h>

#include "engine/log.hpp"

namespace engine {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
// The entry's key packs the chunk serial (high half) and the index within the chunk (low half).
using TreeEntry = std::pair<BBox, std::uint64_t>;
using RTree = bgi::rtree<TreeEntry, bgi::rstar<16>>;

constexpr std::uint32_t kMaxIndex = std::numeric_limits<std::uint32_t>::max();

bool box_valid(const geom::Extents& b) { return b.min.x <= b.max.x && b.min.y <= b.max.y; }

TreeEntry entry_of(const geom::Extents& b, std::uint32_t serial, std::size_t index) {
  const std::uint32_t i = index >= kMaxIndex ? kMaxIndex : static_cast<std::uint32_t>(index);
  return {BBox{BPoint{b.min.x, b.min.y}, BPoint{b.max.x, b.max.y}},
          (static_cast<std::uint64_t>(serial) << 32) | i};
}

template <class Out>
void chunk_entries(const IndexChunk& c, Out&& out) {
  for (std::size_t i = 0; i < c.boxes.size(); ++i)
    if (box_valid(c.boxes[i])) out(entry_of(c.boxes[i], c.serial, i));
}

std::atomic<std::uint32_t>& serial_counter() {
  static std::atomic<std::uint32_t> counter{0};
  return counter;
}

bool is_unbounded_kind(const doc::Entity& e) {
  return std::holds_alternative<doc::Ray>(e.kind) || std::holds_alternative<doc::XLine>(e.kind);
}

std::shared_ptr<const IndexChunk> make_chunk(const doc::Drawing& drawing,
                                             const std::shared_ptr<const doc::StoreChunk>& chunk) {
  auto c = std::make_shared<IndexChunk>();
  c->serial = serial_counter().fetch_add(1, std::memory_order_relaxed) + 1;
  c->chunk = chunk;
  c->boxes.reserve(chunk->entities.size());
  doc::extents::BlockExtentsCache cache;  // shared by the entities of this chunk only
  for (std::size_t i = 0; i < chunk->entities.size(); ++i) {
    const doc::Entity& e = *chunk->entities[i];
    c->boxes.push_back(doc::extents::entity_extents_in(drawing, e, 0, false, cache));
    if (is_unbounded_kind(e)) c->unbounded.push_back(static_cast<std::uint32_t>(i));
  }
  return c;
}

double dimscale_of(const doc::Drawing& drawing) {
  const doc::HeaderValue* v = drawing.header.get("DIMSCALE");
  if (v == nullptr) return 1.0;
  const auto r = v->as_real();
  return r && std::isfinite(*r) ? *r : 1.0;
}

bool anno_all_visible_of(const doc::Drawing& drawing) {
  const doc::HeaderValue* v = drawing.header.get("ANNOALLVISIBLE");
  if (v == nullptr) return true;
  const std::int64_t* i = v->if_int();
  return i == nullptr || *i != 0;
}

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The cache: least recently used first.
struct Cache {
  std::mutex lock;
  std::vector<SpatialIndexPtr> entries;
};
Cache& cache() {
  static Cache c;
  return c;
}

}  // namespace

struct SpatialIndex::Tree {
  RTree tree;
};

IndexContext IndexContext::capture(const doc::Drawing& drawing) {
  IndexContext c;
  c.blocks.reserve(drawing.blocks.size());
  for (const auto& [name, def] : drawing.blocks) c.blocks.emplace_back(name, def);
  c.dimscale = dimscale_of(drawing);
  c.dim_styles = drawing.dim_styles;
  c.anno_ratio = drawing.current_annotation_scale().ratio();
  c.anno_all_visible = anno_all_visible_of(drawing);
  for (const auto& l : drawing.layers)
    if (!l.on || l.frozen) c.hidden_layers.push_back(l.name);
  return c;
}

bool IndexContext::matches(const doc::Drawing& drawing) const {
  if (blocks.size() != drawing.blocks.size()) return false;
  std::size_t i = 0;
  for (const auto& [name, def] : drawing.blocks) {
    if (blocks[i].first != name || blocks[i].second != def) return false;
    ++i;
  }
  if (!same_bits(dimscale, dimscale_of(drawing))) return false;
  if (!same_bits(anno_ratio, drawing.current_annotation_scale().ratio())) return false;
  if (anno_all_visible != anno_all_visible_of(drawing)) return false;
  std::size_t h = 0;
  for (const auto& l : drawing.layers) {
    if (l.on && !l.frozen) continue;
    if (h >= hidden_layers.size() || hidden_layers[h] != l.name) return false;
    ++h;
  }
  if (h != hidden_layers.size()) return false;
  return dim_styles == drawing.dim_styles;
}

SpatialIndex::SpatialIndex() : tree_(std::make_unique<Tree>()) {}
SpatialIndex::~SpatialIndex() = default;

bool SpatialIndex::fits(const doc::Drawing& drawing, const doc::EntityStore& store) const {
  if (count_ != store.count()) return false;
  const auto& chunks = store.chunks();
  if (chunks.size() != chunks_.size()) return false;
  for (std::size_t i = 0; i < chunks.size(); ++i)
    if (chunks[i] != chunks_[i]) return false;
  return context_.matches(drawing);
}

SpatialIndexPtr SpatialIndex::for_store(const doc::Drawing& drawing, const doc::EntityStore& store) {
  Cache& c = cache();
  {
    std::lock_guard g(c.lock);
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      if (!c.entries[i]->fits(drawing, store)) continue;
      SpatialIndexPtr hit = c.entries[i];
      c.entries.erase(c.entries.begin() + static_cast<std::ptrdiff_t>(i));
      c.entries.push_back(hit);
      return hit;
    }
  }
  SpatialIndexPtr previous;
  {
    std::lock_guard g(c.lock);
    if (!c.entries.empty()) previous = c.entries.back();
  }
  if (previous && !previous->matches_drawing(drawing)) previous.reset();
  SpatialIndexPtr built = build(drawing, store, std::move(previous));
  {
    std::lock_guard g(c.lock);
    while (c.entries.size() >= kCacheSize) c.entries.erase(c.entries.begin());
    c.entries.push_back(built);
  }
  return built;
}

SpatialIndexPtr SpatialIndex::build(const doc::Drawing& drawing, const doc::EntityStore& store,
                                    SpatialIndexPtr previous) {
  auto index = std::make_shared<SpatialIndex>();
  const auto& chunks = store.chunks();
  std::unordered_map<const doc::StoreChunk*, std::shared_ptr<const IndexChunk>> reusable;
  if (previous) {
    reusable.reserve(previous->rows_.size());
    for (const auto& row : previous->rows_) reusable[row.chunk->chunk.get()] = row.chunk;
  }
  std::vector<std::uint32_t> reused;  // serials, sorted below
  std::vector<const IndexChunk*> fresh;
  index->rows_.reserve(chunks.size());
  std::uint32_t start = 0;
  for (const auto& chunk : chunks) {
    std::shared_ptr<const IndexChunk> ic;
    if (auto it = reusable.find(chunk.get());
        it != reusable.end() && it->second->boxes.size() == chunk->entities.size()) {
      ic = it->second;
      reused.push_back(ic->serial);
    } else {
      ic = make_chunk(drawing, chunk);
      fresh.push_back(ic.get());
    }
    index->rows_.push_back({start, ic});
    const std::uint64_t next = static_cast<std::uint64_t>(start) + chunk->entities.size();
    start = next >= kMaxIndex ? kMaxIndex : static_cast<std::uint32_t>(next);
  }
  std::sort(reused.begin(), reused.end());

  bool patched = false;
  if (previous && reused.size() * 2 >= std::max<std::size_t>(chunks.size(), 1)) {
    try {
      RTree tree = previous->tree_->tree;
      for (const auto& row : previous->rows_) {
        if (std::binary_search(reused.begin(), reused.end(), row.chunk->serial)) continue;
        chunk_entries(*row.chunk, [&](const TreeEntry& e) { tree.remove(e); });
      }
      for (const IndexChunk* c : fresh) chunk_entries(*c, [&](const TreeEntry& e) { tree.insert(e); });
      index->tree_->tree = std::move(tree);
      patched = true;
    } catch (const std::exception& e) {
      logger("vellmore_engine::spatial")->warn("patching the spatial index tree failed ({}); it is rebuilt", e.what());
    }
  }
  if (!patched) {
    std::vector<TreeEntry> all;
    all.reserve(store.size());
    for (const auto& row : index->rows_) chunk_entries(*row.chunk, [&](const TreeEntry& e) { all.push_back(e); });
    index->tree_->tree = RTree(all.begin(), all.end());  // packing bulk load
  }
  index->patched_ = patched;

  index->serial_start_.reserve(index->rows_.size());
  for (const auto& row : index->rows_) {
    index->serial_start_.emplace_back(row.chunk->serial, row.start);
    for (std::uint32_t u : row.chunk->unbounded) {
      const std::uint64_t pos = static_cast<std::uint64_t>(row.start) + u;
      index->unbounded_.push_back(pos >= kMaxIndex ? kMaxIndex : static_cast<std::uint32_t>(pos));
    }
  }
  std::sort(index->serial_start_.begin(), index->serial_start_.end());
  index->chunks_ = chunks;
  index->count_ = store.count();
  index->context_ = IndexContext::capture(drawing);
  return index;
}

std::optional<std::vector<std::uint32_t>> SpatialIndex::query(const geom::Extents& box, bool unbounded) const {
  std::vector<std::uint32_t> out;
  if (!box_valid(box)) {
    if (unbounded) out = unbounded_;
    return out;
  }
  if (!box.min.is_finite() || !box.max.is_finite()) return std::nullopt;
  constexpr double kMaxFinite = std::numeric_limits<double>::max();
  double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
  if (!std::isfinite(w)) w = kMaxFinite;
  if (!std::isfinite(h)) h = kMaxFinite;
  const double grow = (w + h) * 1e-9 +
                      (std::fabs(box.min.x) + std::fabs(box.min.y) + std::fabs(box.max.x) + std::fabs(box.max.y)) *
                          1e-12 +
                      1e-300;
  const BBox q{BPoint{box.min.x - grow, box.min.y - grow}, BPoint{box.max.x + grow, box.max.y + grow}};
  const auto sink = boost::make_function_output_iterator([&](const TreeEntry& e) {
    const auto serial = static_cast<std::uint32_t>(e.second >> 32);
    const auto it = std::lower_bound(serial_start_.begin(), serial_start_.end(),
                                     std::pair<std::uint32_t, std::uint32_t>{serial, 0});
    if (it == serial_start_.end() || it->first != serial) return;
    const std::uint64_t pos = static_cast<std::uint64_t>(it->second) + static_cast<std::uint32_t>(e.second);
    out.push_back(pos >= kMaxIndex ? kMaxIndex : static_cast<std::uint32_t>(pos));
  });
  tree_->tree.query(bgi::intersects(q), sink);
  if (unbounded) out.insert(out.end(), unbounded_.begin(), unbounded_.end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::optional<IndexedEntity> SpatialIndex::entry_at(std::uint32_t position) const {
  auto it = std::upper_bound(rows_.begin(), rows_.end(), position,
                             [](std::uint32_t p, const Row& r) { return p < r.start; });
  if (it == rows_.begin()) return std::nullopt;
  --it;
  const std::uint32_t i = position - it->start;
  const IndexChunk& c = *it->chunk;
  if (i >= c.chunk->entities.size()) return std::nullopt;
  IndexedEntity out;
  out.entity = &c.chunk->entities[i];
  if (i < c.boxes.size()) out.box = c.boxes[i];
  return out;
}

geom::Extents SpatialIndex::bounds() const {
  if (tree_->tree.empty()) return geom::Extents::empty();
  const BBox b = tree_->tree.bounds();
  return {{b.min_corner().get<0>(), b.min_corner().get<1>()}, {b.max_corner().get<0>(), b.max_corner().get<1>()}};
}

void SpatialIndex::clear_cache() {
  Cache& c = cache();
  std::lock_guard g(c.lock);
  c.entries.clear();
}

SpatialIndexPtr SpatialIndex::for_space(const doc::Drawing& drawing, std::optional<std::string_view> layout) {
  const doc::EntityStore* store = spatial::space_store(drawing, layout);
  if (store == nullptr || store->count() < kMinEntities) return nullptr;
  return for_store(drawing, *store);
}

namespace spatial {
const doc::EntityStore* space_store(const doc::Drawing& drawing, std::optional<std::string_view> layout) {
  return drawing.space(layout);
}
}  // namespace spatial

}  // namespace engine
