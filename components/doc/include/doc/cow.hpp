#pragma once
#include <memory>

namespace doc {

// Copy on write: the value behind p made unshared and returned for editing. Held only here, it is
// edited in place; shared with a snapshot, p is first pointed at a fresh copy.
// Values are always created non-const (std::make_shared<T>), so the cast is sound.
template <class T>
T& make_mut(std::shared_ptr<const T>& p) {
  if (!p) {
    p = std::make_shared<T>();
  } else if (p.use_count() != 1) {
    p = std::make_shared<T>(*p);
  }
  return const_cast<T&>(*p);
}

}  // namespace doc
