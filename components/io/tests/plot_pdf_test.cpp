#include <gtest/gtest.h>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "io/plot.hpp"

namespace io::plot {
namespace {

TEST(PlotPdf, LayersBecomeOptionalContentGroups) {
  doc::Drawing d = doc::Drawing::new_();
  d.layers.push_back(doc::Layer::new_("Walls (outer)"));
  doc::Common walls;
  walls.layer = "Walls (outer)";
  d.add_entity(std::nullopt, walls, doc::Line{{0, 0, 0}, {10, 0, 0}});
  d.add_entity(std::nullopt, {}, doc::Line{{0, 0, 0}, {0, 10, 0}});
  d.add_entity(std::nullopt, walls, doc::Line{{0, 10, 0}, {10, 10, 0}});
  PlotOptions o;
  o.format = PlotFormat::Pdf;
  const auto bytes = plot(d, o);
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  QPDF pdf;
  pdf.processMemoryFile("plot", reinterpret_cast<const char*>(bytes->data()), bytes->size());
  QPDFObjectHandle groups = pdf.getRoot().getKey("/OCProperties").getKey("/OCGs");
  ASSERT_TRUE(groups.isArray());
  std::set<std::string> names;
  for (int i = 0; i < groups.getArrayNItems(); ++i) names.insert(groups.getArrayItem(i).getKey("/Name").getUTF8Value());
  EXPECT_EQ(names, (std::set<std::string>{"0", "Walls (outer)"}));
  const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
  ASSERT_EQ(pages.size(), 1u);
  QPDFObjectHandle page = pages[0].getObjectHandle();
  const auto data = page.getKey("/Contents").getStreamData();
  const std::string content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  // Three runs: walls, layer 0, walls again; every marked run is closed.
  std::size_t bdc = 0, emc = 0;
  for (std::size_t at = content.find("BDC"); at != std::string::npos; at = content.find("BDC", at + 1)) ++bdc;
  for (std::size_t at = content.find("EMC"); at != std::string::npos; at = content.find("EMC", at + 1)) ++emc;
  EXPECT_EQ(bdc, 3u);
  EXPECT_EQ(emc, 3u);
  EXPECT_NE(content.find("/OC /L0 BDC"), std::string::npos);
}

}  // namespace
}  // namespace io::plot

namespace io::plot {
namespace {

// The text pdftotext reads from the PDF, or none when it is not installed.
std::optional<std::string> pdf_text(const std::vector<std::uint8_t>& bytes) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) return std::nullopt;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vellmore-pdftext-" + std::to_string(::getpid()) + "-" + std::to_string(bytes.size()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream f(dir / "plot.pdf", std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string cmd = "pdftotext -q '" + (dir / "plot.pdf").string() + "' '" + (dir / "plot.txt").string() + "'";
  std::string text;
  if (std::system(cmd.c_str()) == 0) {
    std::ifstream in(dir / "plot.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  }
  std::filesystem::remove_all(dir);
  return text;
}

TEST(PlotPdf, TextsOfOutlineFontsCanBeFound) {
  doc::Drawing d = doc::Drawing::new_();
  doc::TextStyle sans;
  sans.name = "Sans";
  sans.font = "DejaVuSans.ttf";
  d.text_styles.push_back(sans);
  d.add_entity(std::nullopt, {}, doc::Line{{0, 0, 0}, {200, 100, 0}});
  doc::Text t;
  t.style = "Sans";
  t.height = 5.0;
  t.value = "Ground floor plan";
  t.insert = {10, 80, 0};
  d.add_entity(std::nullopt, {}, t);
  t.value = "Détail Ω 12%";
  t.insert = {10, 20, 0};
  t.rotation = M_PI / 2;  // upright lines read as well as level ones
  d.add_entity(std::nullopt, {}, t);
  PlotOptions o;
  o.format = PlotFormat::Pdf;
  const auto bytes = plot(d, o);
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  const auto text = pdf_text(*bytes);
  if (!text) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_NE(text->find("Ground floor plan"), std::string::npos) << *text;
  EXPECT_NE(text->find("Détail Ω 12%"), std::string::npos) << *text;
}

// A sheet with text, multiline text, a dimension, a hatch and a table seen through a paper-space
// viewport: every format plots it, and the PDF's texts can be found.
doc::Drawing annotated_drawing() {
  doc::Drawing d = doc::Drawing::new_();
  doc::TextStyle sans;
  sans.name = "Sans";
  sans.font = "DejaVuSans.ttf";
  d.text_styles.push_back(sans);
  doc::DimStyle dims = doc::DimStyle::standard();
  dims.name = "Plan";
  dims.text_style = "Sans";
  dims.text_height = 2.5;
  dims.arrow_size = 2.0;
  dims.decimals = 2;
  d.dim_styles.push_back(dims);
  doc::TableStyle ts = doc::TableStyle::standard();
  ts.name = "Plan";
  for (const char* name : {"Title", "Header", "Data"}) {
    doc::CellStyle cs = ts.cell_style(name);
    cs.name = name;
    cs.text_style = "Sans";
    ts.set_cell_style(cs);
  }
  d.table_styles.push_back(ts);

  doc::Text t;
  t.style = "Sans";
  t.height = 4.0;
  t.value = "Ground floor";
  t.insert = {10, 90, 0};
  d.add_entity(std::nullopt, {}, t);
  doc::MText m;
  m.style = "Sans";
  m.height = 3.0;
  m.insert = {10, 80, 0};
  m.contents = "Kitchen\\Pwith {\\C1;pantry}";
  d.add_entity(std::nullopt, {}, m);
  doc::Dimension dim;
  dim.style = "Plan";
  dim.p13 = {10, 40, 0};
  dim.p14 = {110, 40, 0};
  dim.defpt = {110, 50, 0};
  d.add_entity(std::nullopt, {}, dim);
  doc::Hatch h;
  h.solid = true;
  doc::HatchLoop loop;
  for (const geom::Vec2 p : {geom::Vec2{120, 10}, {150, 10}, {150, 40}, {120, 40}}) loop.vertices.push_back({p, 0, 0, 0});
  h.loops = {loop};
  d.add_entity(std::nullopt, {}, h);
  doc::Table table;
  table.style = "Plan";
  table.insert = {10, 30, 0};
  table.col_widths = {30, 30};
  table.row_heights = {8, 8};
  table.text_height = 3.0;
  auto cell = [](std::string text) {
    doc::TableCell c;
    c.text = std::move(text);
    return c;
  };
  table.cells = {{cell("Rooms"), {}}, {cell("Hall"), cell("Study")}};
  table.cells[0][0].merged = std::pair{1u, 2u};
  table.title = true;
  table.header = false;
  d.add_entity(std::nullopt, {}, table);

  doc::PaperLayout sheet = doc::PaperLayout::new_("Sheet", 1);
  sheet.page_setup.width_mm = 210.0;
  sheet.page_setup.height_mm = 297.0;
  sheet.page_setup.landscape = true;
  sheet.page_setup.paper_mm = true;
  d.layouts.push_back(sheet);
  doc::Viewport vp;
  vp.center = {148, 105, 0};
  vp.width = 240;
  vp.height = 160;
  vp.view_center = {80, 50};
  vp.view_height = 120;
  vp.id = 2;
  d.add_entity("Sheet", {}, vp);
  return d;
}

TEST(PlotPdf, AnnotatedSheetPlotsToEveryFormatWithFindableTexts) {
  const doc::Drawing d = annotated_drawing();
  for (const std::optional<std::string>& layout : {std::optional<std::string>{}, std::optional<std::string>{"Sheet"}}) {
    PlotOptions o;
    o.layout = layout;
    o.format = PlotFormat::Pdf;
    const auto pdf = plot(d, o);
    ASSERT_TRUE(pdf.has_value()) << pdf.error();
    const auto text = pdf_text(*pdf);
    if (!text) GTEST_SKIP() << "pdftotext is not installed";
    for (const char* want : {"Ground floor", "Kitchen", "pantry", "Rooms", "Hall", "Study", "100.00"})
      EXPECT_NE(text->find(want), std::string::npos) << want << " in " << layout.value_or("model space") << ":\n" << *text;

    o.format = PlotFormat::Png;
    o.png_width = 300;
    o.png_height = 200;
    const auto png = plot(d, o);
    ASSERT_TRUE(png.has_value()) << png.error();
    ASSERT_GT(png->size(), 24u);
    auto be32 = [&](std::size_t at) {
      return (std::uint32_t{(*png)[at]} << 24) | (std::uint32_t{(*png)[at + 1]} << 16) | (std::uint32_t{(*png)[at + 2]} << 8) |
             std::uint32_t{(*png)[at + 3]};
    };
    EXPECT_EQ(be32(16), 300u);
    EXPECT_EQ(be32(20), 200u);

    o.format = PlotFormat::Svg;
    const auto svg = plot(d, o);
    ASSERT_TRUE(svg.has_value()) << svg.error();
    const std::string xml(svg->begin(), svg->end());
    EXPECT_NE(xml.find("<svg"), std::string::npos);
    EXPECT_NE(xml.find("</svg>"), std::string::npos);
  }
}

}  // namespace
}  // namespace io::plot
