#pragma once
// The named paper sizes, the paper a drawing gets by default and the plot-window decisions of a page setup.
#include <optional>
#include <span>
#include <string_view>

#include "doc/drawing.hpp"

namespace render::paper {

struct PaperSize {
  std::string_view name;
  std::span<const std::string_view> aliases;
  double width_mm = 0.0;  // portrait: the short side
  double height_mm = 0.0;
  bool inch = false;
};

// The 25 rows in search and listing order.
std::span<const PaperSize> paper_sizes();

// The row whose name or alias equals the text once blanks, hyphens and underscores are removed and
// ASCII letter case is ignored; none for an empty key.
const PaperSize* find_size(std::string_view name);

// The page setup of a drawing that has none: ANSI A or ISO A4 by INSUNITS, else by MEASUREMENT.
doc::PageSetup default_page_setup(const doc::Drawing& drawing);

struct PlotWindowSettings {
  std::optional<std::pair<geom::Vec2, geom::Vec2>> window;
  double scale = 1.0;
  bool fit = false;
  bool custom_scale = false;
  bool center = false;
};
PlotWindowSettings plot_window_settings(const doc::PageSetup& setup);

}  // namespace render::paper
