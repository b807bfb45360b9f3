#pragma once
// Saving a drawing to a file: DXF (ASCII or binary, a chosen version) and DWG through the DWG bridge.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "quill_dwg/lib.hpp"
#include "quill_dxf/version.hpp"

namespace io {

struct SaveError {
  std::string message;
  friend bool operator==(const SaveError&, const SaveError&) = default;
};

struct DxfSaveOptions {
  // None: the drawing's own version (drawing_version).
  std::optional<quill_dxf::DwgVersion> version;
  bool binary = false;
};

struct SaveReport {
  quill_dxf::DwgVersion version = quill_dxf::DwgVersion::AC1032;
  std::uint64_t bytes = 0;
  // What the chosen version cannot hold and how it was written instead.
  std::vector<std::string> notices;
};

// The version a plain save writes: the drawing's $ACADVER (AC1015 for older versions), AC1032 when
// it has none that reads as a version.
quill_dxf::DwgVersion drawing_version(const doc::Drawing& drawing);

// The DXF bytes of the drawing: code page text for AC1015 and AC1018, UTF-8 from AC1021 on.
std::string dxf_bytes(const doc::Drawing& drawing, quill_dxf::DwgVersion version, bool binary);

// Writes the DXF file. The bytes go to a temporary file in the target's folder first, which is then
// renamed over the target: a failed save leaves the target as it was.
std::expected<SaveReport, SaveError> save_dxf(const doc::Drawing& drawing, const std::filesystem::path& path,
                                              const DxfSaveOptions& options = {});

// What saving to the version cannot keep as it is; empty when the version holds everything.
std::vector<std::string> save_notices(const doc::Drawing& drawing, quill_dxf::DwgVersion version);

// Writes bytes to the path through a temporary file in the same folder and a rename.
std::expected<void, SaveError> write_file_replacing(const std::filesystem::path& path, std::string_view bytes);

// DWG of the target version through the DWG bridge; its message, reworded, when it cannot.
std::expected<dwg_bridge::DwgWriteOutput, SaveError> save_dwg(const doc::Drawing& drawing,
                                                             quill_dxf::DwgVersion target);

namespace dxf_write {
// The ASCII DXF text handed to the DWG bridge: $ACADVER AC1015 with the target's record features.
std::string write_for_dwg(const doc::Drawing& drawing, quill_dxf::DwgVersion target);
// AC1015 DXF text of the drawing, for backups; never fails.
std::string write_text_ac1015(const doc::Drawing& drawing);
}  // namespace dxf_write

}  // namespace io
