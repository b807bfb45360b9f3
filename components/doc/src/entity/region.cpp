#include "doc/entity/region.hpp"

#include <algorithm>

namespace doc {

void drop_short_loops(Region& region) {
  std::erase_if(region.loops, [](const HatchLoop& l) { return l.vertices.size() < 2; });
}

}  // namespace doc
