#include "quill_dwg/lib.hpp"

namespace dwg_bridge {

std::expected<DxfFromDwg, std::string> read_dwg(std::string_view, std::uint64_t, std::uint64_t) {
  // No worker can be configured yet, and conversions never run in process unless allowed.
  return std::unexpected(std::string(kNoWorkerMessage));
}

}  // namespace dwg_bridge
