#pragma once
// A flat hash map from handle to chunk id: one shard of an entity store's index. Open addressing
// keeps the pairs in one array, so a lookup touches one or two cache lines, a copy-on-write copy
// is a single array copy, and building or dropping a large index allocates nothing per handle.
#include <cstddef>
#include <cstdint>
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
