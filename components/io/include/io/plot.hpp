#pragma once
// Plotting model space or a layout to PDF, PNG or SVG.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "render/scene.hpp"

namespace io::plot {

enum class PlotFormat : std::uint8_t { Pdf, Png, Svg };

struct PlotOptions {
  std::optional<std::string> layout;  // none: model space
  std::optional<PlotFormat> format;   // none: from the file name's extension (plot_to_file only)
  std::optional<std::array<double, 4>> window;  // min x, min y, max x, max y in drawing units
  std::uint32_t png_width = 0;   // 0: from the paper size at `dpi`
  std::uint32_t png_height = 0;
  double dpi = 100.0;
  bool lineweights = true;
  std::uint8_t background[3] = {255, 255, 255};
  // Model space at a set scale (millimetres of paper per drawing unit) instead of fitted to the
  // paper; placed at the printable area's lower-left corner, or centred with `center`.
  std::optional<double> scale;
  bool center = false;
};

// Where the plotted area lands on the paper.
struct PlotPage {
  render::scene::Scene scene;
  geom::Extents area;    // drawing units
  double paper_w_mm = 0.0, paper_h_mm = 0.0;
  geom::Extents placed;  // millimetres on the paper, lower-left origin
  double mm_per_unit() const;
};

// The format for a file extension (".pdf", ".png", ".svg", any letter case), or none.
std::optional<PlotFormat> format_from_path(const std::filesystem::path& path);

// Builds the scene of the space and places it on the paper.
std::expected<PlotPage, std::string> prepare_page(const doc::Drawing& drawing, const PlotOptions& options);

// With the drawing, primitives are grouped by layer (a data-layer attribute naming it).
std::vector<std::uint8_t> write_svg(const PlotPage& page, const doc::Drawing* drawing = nullptr);
// Layers of the drawing (when given) become the PDF's optional content groups.
std::expected<std::vector<std::uint8_t>, std::string> write_pdf(const PlotPage& page, const doc::Drawing* drawing);
std::expected<std::vector<std::uint8_t>, std::string> write_png(const PlotPage& page, const PlotOptions& options);

// The bytes of the plot in the options' format (PDF when none is given).
std::expected<std::vector<std::uint8_t>, std::string> plot(const doc::Drawing& drawing, const PlotOptions& options);
// Plots into the file; the format comes from the options, else from the file's extension.
std::expected<void, std::string> plot_to_file(const doc::Drawing& drawing, const std::filesystem::path& path,
                                              PlotOptions options);

}  // namespace io::plot
