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

}  // namespace
}  // namespace io::plot
