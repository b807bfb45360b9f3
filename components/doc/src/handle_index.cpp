#include "doc/handle_index.hpp"

#include <utility>

namespace doc {

std::size_t HandleIndex::home(std::uint64_t key) const {
  // The store picks the shard with the top six bits of this product; the bits below them place
  // the handle inside the shard.
  return static_cast<std::size_t>(((key * 0x9E3779B97F4A7C15ULL) << 6) >> shift_);
}

const std::uint32_t* HandleIndex::find(Handle h) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(h.value);; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (!s.used) return nullptr;
    if (s.key == h.value) return &s.value;
  }
}

void HandleIndex::grow() {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? 16 : slots_.size() * 2));
  shift_ = 64;
  for (std::size_t n = slots_.size(); n > 1; n >>= 1) --shift_;
  size_ = 0;
  for (const Slot& s : old) {
    if (s.used) set(Handle{s.key}, s.value);
  }
}

void HandleIndex::set(Handle h, std::uint32_t value) { *try_insert(h, value).first = value; }

bool HandleIndex::erase(Handle h) {
  if (slots_.empty()) return false;
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = home(h.value);
  while (true) {
    if (!slots_[i].used) return false;
    if (slots_[i].key == h.value) break;
    i = (i + 1) & mask;
  }
  // Backward-shift deletion: pull later members of the probe run into the hole so that no
  // lookup stops early at it.
  for (std::size_t j = (i + 1) & mask; slots_[j].used; j = (j + 1) & mask) {
    const std::size_t k = home(slots_[j].key);
    const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = Slot{};
  --size_;
  return true;
}

}  // namespace doc
