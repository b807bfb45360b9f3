#pragma once
// The plot settings of one paper layout.
#include <array>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "doc/view_records.hpp"
#include "geom/types.hpp"

namespace doc {

struct PageSetup {
  std::string device = "None";
  std::string paper = "ANSI A (8.50 x 11.00 Inches)";
  double width_mm = 215.9;
  double height_mm = 279.4;
  std::array<double, 4> margins_mm{6.35, 6.35, 6.35, 6.35};  // left, bottom, right, top
  bool landscape = true;
  std::string plot_area = "layout";  // layout, extents, display, window, limits
  std::array<double, 4> plot_window{0.0, 0.0, 0.0, 0.0};
  bool scale_to_fit = false;
  double scale = 1.0;
  std::string plot_style_table;  // empty: none
  bool center = false;
  bool lineweights = true;
  bool show_plot_styles = false;
  bool plot_transparency = false;
  std::optional<bool> paper_mm;  // a paper unit is a millimetre (true) or an inch (false)
  std::optional<geom::Vec2> image_origin;
  std::optional<PaperAsWritten> paper_as_written;

  static PageSetup default_();
  friend bool operator==(const PageSetup&, const PageSetup&) = default;
};

// Keys in field order; absent optional parts are left out.
nlohmann::ordered_json page_setup_to_json(const PageSetup& p);

}  // namespace doc
