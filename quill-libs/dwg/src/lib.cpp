#include "quill_dwg/lib.hpp"

namespace dwg_bridge {

std::expected<DxfFromDwg, std::string> read_dwg(std::string_view, std::uint64_t, std::uint64_t) {
  // No worker can be configured yet, and conversions never run in process unless allowed.
  return std::unexpected(std::string(kNoWorkerMessage));
}

std::expected<DwgWriteOutput, std::string> write_dwg(std::string_view, std::string_view,
                                                     std::optional<std::string_view>) {
  // The converter is not part of the program yet; a save must never look like it succeeded.
  return std::unexpected(std::string(kNoWriterMessage));
}

}  // namespace dwg_bridge
