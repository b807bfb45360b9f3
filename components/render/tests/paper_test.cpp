#include <gtest/gtest.h>

#include "render/paper.hpp"

namespace render::paper {
namespace {

TEST(PaperFindSize, NamesAndAliasesInAnyCaseAndSpacing) {
  struct Case {
    std::string_view query;
    int row;  // -1: none
  };
  const std::vector<Case> cases = {
      {"", -1}, {"   ", -1}, {"-_-", -1}, {"ANSI A", 13}, {"LETTER", 13}, {"ansia(8.50x11.00inches)", 13},
      {"Ledger", 15}, {"tabloid", 15}, {"ARCH E", 24}, {"ARCH E1", 23}, {"archE1", 23}, {"iso_a4", 4},
      {"A\u00A04", 4}, {"User (100.00 x 200.00 MM)", -1},
  };
  const auto rows = paper_sizes();
  ASSERT_EQ(rows.size(), 25u);
  for (const Case& c : cases) {
    const PaperSize* found = find_size(c.query);
    EXPECT_EQ(found ? static_cast<int>(found - rows.data()) : -1, c.row) << c.query;
  }
  EXPECT_DOUBLE_EQ(find_size("Letter")->width_mm / 25.4, 8.5);
}

TEST(PaperDefaultPageSetup, ChosenByUnitsThenMeasurement) {
  struct Case {
    std::optional<std::int64_t> insunits, measurement;
    std::string_view paper;
    bool mm;
  };
  const std::vector<Case> cases = {
      {4, std::nullopt, "ISO A4 (210.00 x 297.00 MM)", true},
      {1, 1, "ANSI A (8.50 x 11.00 Inches)", false},
      {0, 1, "ISO A4 (210.00 x 297.00 MM)", true},
      {std::nullopt, std::nullopt, "ANSI A (8.50 x 11.00 Inches)", false},
      {25, 1, "ISO A4 (210.00 x 297.00 MM)", true},
      {-1, 0, "ANSI A (8.50 x 11.00 Inches)", false},
  };
  for (const Case& c : cases) {
    doc::Drawing d = doc::Drawing::new_();
    if (c.insunits) d.header.set("INSUNITS", doc::HeaderValue{*c.insunits});
    if (c.measurement) d.header.set("MEASUREMENT", doc::HeaderValue{*c.measurement});
    const doc::PageSetup ps = default_page_setup(d);
    EXPECT_EQ(ps.paper, c.paper);
    EXPECT_EQ(ps.paper_mm, c.mm);
    EXPECT_TRUE(ps.landscape);
  }
}

TEST(PaperPlotWindow, WindowFitAndScaleDecisions) {
  struct Case {
    const char* area;
    std::array<double, 4> window;
    bool to_fit;
    double scale;
    bool has_window, fit, custom;
  };
  const std::vector<Case> cases = {
      {"Window", {5, 5, 0, 0}, false, 2.0, true, false, true},
      {"window", {0, 0, 0, 5}, true, 1.0, false, false, false},
      {"window", {0, 0, NAN, 5}, true, 2.0, false, false, false},
      {"extents", {}, true, 2.0, false, true, false},
      {"layout", {}, true, 2.0, false, false, false},
      {"layout", {}, false, 1.0 + 5e-10, false, false, false},
      {"layout", {}, false, 1.00001, false, false, true},
      {"layout", {}, false, -2.0, false, false, false},
  };
  for (const Case& c : cases) {
    doc::PageSetup ps = doc::PageSetup::default_();
    ps.plot_area = c.area;
    ps.plot_window = c.window;
    ps.scale_to_fit = c.to_fit;
    ps.scale = c.scale;
    const PlotWindowSettings r = plot_window_settings(ps);
    EXPECT_EQ(r.window.has_value(), c.has_window) << c.area;
    EXPECT_EQ(r.fit, c.fit) << c.area;
    EXPECT_EQ(r.custom_scale, c.custom) << c.area << " " << c.scale;
  }
}

}  // namespace
}  // namespace render::paper
