#include "io/reader_context.hpp"

#include <limits>

namespace io::dxf_read {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  return a > max - b ? max : a + b;
}

void add_skip_count(SkipCounts& counts, std::string_view section, std::uint64_t n) {
  if (n == 0) return;
  auto& slot = counts[std::string(section)];
  slot = saturating_add(slot, n);
}

}  // namespace io::dxf_read
