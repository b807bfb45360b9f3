#pragma once
// A flat hash map from handle to chunk id: one shard of an entity store's index. Open addressing
// keeps the pairs in one array, so a lookup touches one or two cache lines, a copy-on-write copy
// is a single array copy, and building or dropping a large index allocates nothing per handle.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "doc/handle.hpp"

namespace doc {

class HandleIndex {
 public:
  // The chunk id stored for the handle, or null.
  const std::uint32_t* find(Handle h) const;
  bool contains(Handle h) const { return find(h) != nullptr; }
  // Inserts or overwrites.
  void set(Handle h, std::uint32_t value);
  // Inserts the pair when the handle is absent, in one probe. Answers the stored value (the old one
  // when the handle was present, which is then left unchanged) and whether the pair was inserted.
  std::pair<std::uint32_t*, bool> try_insert(Handle h, std::uint32_t value) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(h.value);; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (!s.used) {
        s = {h.value, value, 1};
        ++size_;
        return {&s.value, true};
      }
      if (s.key == h.value) return {&s.value, false};
    }
  }
  // Room for n handles without growing on the way.
  void reserve(std::size_t n) {
    if (size_ == 0 && n * 2 > slots_.size()) {
      // Nothing to carry over: allocate the final table at once.
      const std::size_t want = std::bit_ceil(std::max<std::size_t>(16, n * 2));
      slots_.assign(want, Slot{});
      shift_ = 64 - static_cast<unsigned>(std::countr_zero(want));
    }
    while (n * 2 > slots_.size()) grow();
  }
  // Whether the handle was present.
  bool erase(Handle h);
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t value = 0;
    std::uint32_t used = 0;
  };
  std::size_t home(std::uint64_t key) const;
  void grow();

  std::vector<Slot> slots_;  // empty, or a power of two no more than half full
  std::size_t size_ = 0;
  unsigned shift_ = 64;
};

}  // namespace doc
