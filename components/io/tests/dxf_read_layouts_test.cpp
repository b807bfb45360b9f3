#include "io/dxf_read_layouts.hpp"

#include <gtest/gtest.h>

#include "dxf_fixture.hpp"

namespace {

using io_test::Pairs;

doc::PageSetup settings(const Pairs& p) {
  auto t = io_test::tags(p);
  return io::dxf_read::read_plot_settings(t, t);
}

TEST(PlotSettings, PaperSizeAndOrientation) {
  auto a4l = settings({{44, "297"}, {45, "210"}, {73, "0"}});
  EXPECT_EQ(a4l.width_mm, 210);
  EXPECT_EQ(a4l.height_mm, 297);
  EXPECT_EQ(a4l.paper_as_written, (doc::PaperAsWritten{297, 210, 0}));
  EXPECT_TRUE(a4l.landscape);
  auto turned = settings({{44, "210"}, {45, "297"}, {73, "1"}});
  EXPECT_TRUE(turned.landscape);
  EXPECT_EQ(turned.width_mm, 210);
  auto none = settings({{44, "0"}, {45, "297"}, {73, "3"}});
  EXPECT_EQ(none.width_mm, 215.9);
  EXPECT_FALSE(none.paper_as_written);
  EXPECT_TRUE(none.landscape);
  auto out_of_range = settings({{44, "200000"}, {45, "297"}, {73, "0"}});
  EXPECT_FALSE(out_of_range.paper_as_written);
  EXPECT_FALSE(out_of_range.landscape);
}

TEST(PlotSettings, NamesMarginsScaleAndFlags) {
  auto s = settings({{2, "NONE_DEVICE"},
                     {4, "ISO_A4_(210.00_x_297.00_MM)"},
                     {40, "-1"},
                     {41, "5"},
                     {142, "1"},
                     {143, "50"},
                     {70, "16"},
                     {75, "0"},
                     {74, "5"},
                     {7, "mono.ctb"},
                     {148, "0"},
                     {149, "0"}});
  EXPECT_EQ(s.device, "None");
  EXPECT_EQ(s.paper, "ISO A4 (210.00 x 297.00 MM)");
  EXPECT_EQ(s.margins_mm[0], 6.35);
  EXPECT_EQ(s.margins_mm[1], 5);
  EXPECT_EQ(s.scale, 0.02);
  EXPECT_TRUE(s.scale_to_fit);
  EXPECT_FALSE(s.lineweights);
  EXPECT_EQ(s.plot_area, "layout");
  EXPECT_EQ(s.plot_style_table, "mono.ctb");
  EXPECT_FALSE(s.image_origin);
  auto t = settings({{142, "1"}, {143, "0"}, {147, "0.5"}, {70, "16"}, {148, "1e13"}, {149, "5"}, {74, "4"}});
  EXPECT_EQ(t.scale, 0.5);
  EXPECT_FALSE(t.scale_to_fit);
  EXPECT_FALSE(t.image_origin);
  EXPECT_EQ(t.plot_area, "window");
  EXPECT_EQ(settings({{148, "2"}, {149, "3"}}).image_origin, (geom::Vec2{2, 3}));
}

TEST(PlotSettings, PaperUnits) {
  EXPECT_EQ(settings({}).paper_mm, std::optional<bool>(false));
  EXPECT_EQ(settings({{72, "1"}}).paper_mm, std::optional<bool>(true));
  EXPECT_EQ(settings({{72, "1"}, {1001, "VELLMORE"}, {1000, "PSUNITS"}, {1002, "{"}, {1070, "7"}, {1002, "}"}})
                .paper_mm,
            std::optional<bool>(true));
  EXPECT_EQ(settings({{72, "1"}, {1001, "VELLMORE"}, {1000, "PSUNITS"}, {1002, "{"}, {1070, "0"}, {1002, "}"}})
                .paper_mm,
            std::nullopt);
}

struct Built {
  doc::Drawing drawing = doc::Drawing::new_();
  io::dxf_read::LayoutMapping mapping;
};

// LAYOUT records given as (name, tab order, block-record handle) and optional limits.
Built build(const std::vector<std::tuple<std::string, std::string, std::string>>& layouts,
            const io::dxf_read::NameByKey& block_records) {
  Pairs section;
  for (const auto& [name, tab, br] : layouts) {
    section.insert(section.end(), {{0, "LAYOUT"}, {330, "1A"}, {100, "AcDbLayout"}, {1, name}, {71, tab}});
    if (!br.empty()) section.push_back({330, br});
  }
  auto t = io_test::tags(section);
  io::dxf_read::ObjectsResult objects;
  std::vector<io::dxf_read::LayoutRecord> records;
  io::dxf_read::read_layouts(t, objects, records);
  io::dxf_read::ReaderContext ctx;
  ctx.block_record_names = block_records;
  Built b;
  b.drawing.layouts.clear();
  b.mapping = io::dxf_read::build_layouts(b.drawing, std::move(records), ctx);
  return b;
}

std::vector<std::string> names(const doc::Drawing& d) {
  std::vector<std::string> out;
  for (const auto& l : d.layouts) out.push_back(l.name);
  return out;
}

TEST(BuildLayouts, DefaultLayoutAndModelSkipped) {
  for (const auto& b : {build({}, {}), build({{"Model", "0", "1F"}, {"MODEL", "0", ""}}, {{"1F", "*Model_Space"}})}) {
    EXPECT_EQ(names(b.drawing), std::vector<std::string>{"Layout1"});
    EXPECT_EQ(b.drawing.layouts[0].tab_order, 1u);
    EXPECT_EQ(b.mapping.default_layout, "Layout1");
    EXPECT_FALSE(b.drawing.active_layout);
  }
  EXPECT_EQ(names(build({{"Model ", "0", ""}}, {}).drawing), std::vector<std::string>{"Model "});
}

TEST(BuildLayouts, TabOrderAndActiveLayout) {
  auto b = build({{"A", "2", "B1"}, {"B", "1", "B2"}, {"C", "1", ""}, {"Last", "-1", ""}},
                 {{"B1", "*Paper_Space"}, {"B2", "*Paper_Space0"}});
  EXPECT_EQ(names(b.drawing), (std::vector<std::string>{"B", "C", "A", "Last"}));
  EXPECT_EQ(b.drawing.active_layout, std::optional<std::string>("A"));
  EXPECT_EQ(b.mapping.default_layout, "A");
  EXPECT_EQ(b.mapping.block_layouts.at("*PAPER_SPACE0"), "B");
  auto first = build({{"A", "1", "B1"}, {"B", "2", "B2"}}, {{"B1", "*Paper_Space"}});
  EXPECT_FALSE(first.drawing.active_layout);
  EXPECT_EQ(first.mapping.default_layout, "A");
  EXPECT_EQ(first.mapping.block_layouts.size(), 1u);
  auto twice = build({{"A", "1", "B1"}, {"B", "2", "B1"}}, {{"B1", "*Paper_Space"}});
  EXPECT_EQ(twice.mapping.block_layouts.at("*PAPER_SPACE"), "B");
}

TEST(BuildLayouts, Limits) {
  auto limits = [](const Pairs& extra) {
    Pairs section{{0, "LAYOUT"}, {100, "AcDbLayout"}, {1, "L"}};
    section.insert(section.end(), extra.begin(), extra.end());
    auto t = io_test::tags(section);
    io::dxf_read::ObjectsResult objects;
    std::vector<io::dxf_read::LayoutRecord> records;
    io::dxf_read::read_layouts(t, objects, records);
    return records.at(0).limits;
  };
  EXPECT_FALSE(limits({{10, "0"}, {20, "0"}, {11, "12"}, {21, "9"}}));
  auto set = limits({{10, "0"}, {20, "0"}, {11, "12"}, {21, "9.5"}});
  ASSERT_TRUE(set);
  EXPECT_EQ(set->max.y, 9.5);
  EXPECT_FALSE(limits({{10, "1e12"}, {20, "0"}, {11, "12"}, {21, "9.5"}}));
  EXPECT_FALSE(limits({{10, "0"}, {20, "0"}, {11, "12"}}));
}

}  // namespace
