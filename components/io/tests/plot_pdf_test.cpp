#include <gtest/gtest.h>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <set>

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
