// Draw order from sort handles: the order of a store is its draw order.
#include <algorithm>

#include "doc/store.hpp"

namespace doc {

void EntityStore::apply_sort_handles(const std::unordered_map<Handle, Handle>& sort_handles) {
  struct Item {
    bool zero;
    std::uint64_t key;
    EntityPtr entity;
  };
  std::vector<Item> items;
  items.reserve(size());
  for (const auto& e : *this) {
    auto it = sort_handles.find(e->handle);
    std::uint64_t key = it != sort_handles.end() ? it->second.value : e->handle.value;
    items.push_back({key == 0, key, e});
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.zero != b.zero) return !a.zero;
    return a.key < b.key;
  });
  EntityStore rebuilt;
  for (auto& item : items) rebuilt.insert(std::move(item.entity));
  *this = std::move(rebuilt);
}

}  // namespace doc
