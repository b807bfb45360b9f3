#pragma once
// The DWG bridge's entry points. The conversions and their worker process are not built yet:
// the read entry answers that no worker is configured, which is what a caller sees before the
// program has set one up.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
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

// What a DXF-to-DWG conversion gives back: the DWG bytes and a count per record type.
struct DwgWriteOutput {
  std::string dwg;
  std::map<std::string, std::uint64_t> report;
};

inline constexpr std::string_view kNoWriterMessage =
    "DWG: saving as DWG needs the DWG converter, which is not available in this build; save as DXF instead";

// DXF text to DWG bytes of the named version ("AC1015"...); `version_hint` is the version of the file
// the drawing was read from. An error text when the conversion cannot be made.
std::expected<DwgWriteOutput, std::string> write_dwg(std::string_view dxf, std::string_view version,
                                                     std::optional<std::string_view> version_hint);

}  // namespace dwg_bridge
