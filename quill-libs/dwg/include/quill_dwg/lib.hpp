#pragma once
// The DWG bridge's entry points. The conversions and their worker process are not built yet:
// the read entry answers that no worker is configured, which is what a caller sees before the
// program has set one up.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace dwg_bridge {

struct DxfFromDwg {
  std::string dxf;                 // the DXF text
  std::vector<std::string> notes;  // notes for the user, in the bridge's own wording
};

inline constexpr std::string_view kNoWorkerMessage =
    "DWG: no worker is configured, so this file was not converted; call use_worker or use_own_worker at "
    "startup, or allow_in_process for input that is trusted";

// DWG bytes to DXF text within the given input and output limits (bytes); an error text otherwise.
std::expected<DxfFromDwg, std::string> read_dwg(std::string_view dwg, std::uint64_t input_limit,
                                                std::uint64_t output_limit);

}  // namespace dwg_bridge
