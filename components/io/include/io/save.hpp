#pragma once
// Drawing files as bytes: the one road every save and export of a drawing takes.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "doc/drawing.hpp"
#include "io/load_error.hpp"

namespace io {

// A model-space rectangle an image export shows: x0 < x1, y0 < y1.
struct ExportWindow {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The export-window check: finite corners within 1e12 of the origin, and a width and height that are
// not vanishingly small next to the coordinates.
std::expected<void, LoadError> check_window(const ExportWindow& w);

struct SaveOptions {
  bool binary = false;                  // binary DXF (DXF targets only)
  std::optional<std::string> acadver;   // format version by its ACADVER name; none: the drawing's own
  std::optional<ExportWindow> window;   // image targets only
};

// The ACADVER name a drawing is written as when no version is asked for: its own ACADVER when that
// names a known version, else AC1032.
std::string target_acadver(const doc::Drawing& drawing);

// The bytes of the file `name` names, by its extension: DXF (also without an extension), DWG, DWT
// (as DWG), SVG, PNG or PDF. svgz and every other extension fail as an unsupported file type.
std::expected<std::string, LoadError> drawing_file_bytes(const doc::Drawing& drawing, std::string_view name,
                                                         const SaveOptions& options);

}  // namespace io
