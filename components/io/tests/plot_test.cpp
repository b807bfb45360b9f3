#include <gtest/gtest.h>

#include <cairo/cairo.h>
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "io/plot.hpp"

namespace io::plot {
namespace {

doc::Common coloured(std::uint8_t aci) {
  doc::Common c;
  c.color = doc::Color::from_index(aci);
  return c;
}

doc::HatchLoop square(double x0, double y0, double side) {
  doc::HatchLoop l;
  for (const geom::Vec2 p : {geom::Vec2{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}})
    l.vertices.push_back({p, 0.0, 0.0, 0.0});
  return l;
}

// Lines, an arc, a circle, a bulged polyline and a solid hatch inside (0, 0)-(200, 100), and a layout
// "Plot" (A4 landscape, millimetres) with a viewport that shows all of it at half scale.
doc::Drawing sample() {
  doc::Drawing d = doc::Drawing::new_();
  d.add_entity(std::nullopt, coloured(1), doc::Line{{0, 0, 0}, {200, 100, 0}});
  d.add_entity(std::nullopt, coloured(5), doc::Line{{0, 100, 0}, {200, 0, 0}});
  d.add_entity(std::nullopt, coloured(2), doc::Circle{{50, 50, 0}, 25.0});
  d.add_entity(std::nullopt, coloured(4), doc::Arc{{150, 50, 0}, 25.0, 0.0, M_PI});
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}, 0, 0, 0}, {{200, 0}, 0, 0, 0}, {{200, 100}, 0, 0, 0}, {{0, 100}, 0, 0, 0}};
  pl.closed = true;
  d.add_entity(std::nullopt, coloured(7), pl);
  doc::Hatch h;
  h.solid = true;
  h.loops = {square(140, 10, 30)};
  d.add_entity(std::nullopt, coloured(3), h);

  doc::PaperLayout layout = doc::PaperLayout::new_("Plot", 1);
  layout.page_setup.width_mm = 210.0;
  layout.page_setup.height_mm = 297.0;
  layout.page_setup.landscape = true;
  layout.page_setup.paper_mm = true;
  d.layouts.push_back(layout);
  doc::Viewport vp;
  vp.center = {148.5, 105, 0};
  vp.width = 110;
  vp.height = 60;
  vp.view_center = {100, 50};
  vp.view_height = 120;
  vp.id = 2;
  d.add_entity("Plot", {}, vp);
  return d;
}

std::string text_of(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;
};

Image decode_png(const std::vector<std::uint8_t>& bytes) {
  struct Reader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t pos = 0;
  } reader{&bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
      [](void* c, unsigned char* data, unsigned int n) {
        auto* r = static_cast<Reader*>(c);
        if (r->pos + n > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(r->bytes->begin() + static_cast<std::ptrdiff_t>(r->pos), n, data);
        r->pos += n;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  Image img;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    img.width = cairo_image_surface_get_width(s);
    img.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + y * stride);
      img.argb.insert(img.argb.end(), row, row + img.width);
    }
  }
  cairo_surface_destroy(s);
  return img;
}

// Any pixel within r of (x, y) that is not white.
bool inked_near(const Image& img, int x, int y, int r) {
  for (int j = std::max(0, y - r); j <= std::min(img.height - 1, y + r); ++j)
    for (int i = std::max(0, x - r); i <= std::min(img.width - 1, x + r); ++i)
      if ((img.argb[static_cast<std::size_t>(j) * img.width + i] & 0xFFFFFF) != 0xFFFFFF) return true;
  return false;
}

TEST(Plot, PngHasTheRequestedSizeAndInkWhereTheGeometryIs) {
  const doc::Drawing d = sample();
  PlotOptions o;
  o.format = PlotFormat::Png;
  o.png_width = 404;  // the area is 204 x 104 drawing units with its margin: 2 pixels a unit
  o.png_height = 208;
  const auto png = plot(d, o);
  ASSERT_TRUE(png.has_value()) << png.error();
  const Image img = decode_png(*png);
  ASSERT_EQ(img.width, 404);
  ASSERT_EQ(img.height, 208);
  auto at = [&](double x, double y) { return std::pair{int(std::lround((x + 2) * 2)), int(std::lround((102 - y) * 2))}; };
  for (const auto& [x, y] : {std::pair{100.0, 50.0}, {50.0, 75.0}, {150.0, 75.0}, {0.0, 60.0}, {155.0, 25.0}}) {
    const auto [px, py] = at(x, y);
    EXPECT_TRUE(inked_near(img, px, py, 2)) << x << "," << y;
  }
  // Inside the circle, away from every line, the paper stays white.
  const auto [ex, ey] = at(40.0, 50.0);
  EXPECT_FALSE(inked_near(img, ex, ey, 2));
  // The hatch is solid green.
  const auto [hx, hy] = at(160.0, 20.0);
  EXPECT_EQ(img.argb[static_cast<std::size_t>(hy) * img.width + hx] & 0xFFFFFF, 0x00FF00u);
}

TEST(Plot, SvgParsesAndItsPathsCoverTheExtents) {
  const doc::Drawing d = sample();
  PlotOptions o;
  o.format = PlotFormat::Svg;
  const auto svg = plot(d, o);
  ASSERT_TRUE(svg.has_value()) << svg.error();
  pugi::xml_document doc;
  const std::string text = text_of(*svg);
  ASSERT_TRUE(doc.load_buffer(text.data(), text.size()));
  const pugi::xml_node root = doc.child("svg");
  ASSERT_TRUE(root);
  double vb[4] = {};
  std::istringstream(root.attribute("viewBox").value()) >> vb[0] >> vb[1] >> vb[2] >> vb[3];
  EXPECT_NEAR(vb[2], 204.0, 1e-6);
  EXPECT_NEAR(vb[3], 104.0, 1e-6);
  geom::Extents covered;
  std::size_t polylines = 0, paths = 0;
  for (const pugi::xpath_node& n : doc.select_nodes("//polyline")) {
    ++polylines;
    std::string pts = n.node().attribute("points").value();
    for (char& c : pts)
      if (c == ',') c = ' ';
    std::istringstream in(pts);
    double x, y;
    while (in >> x >> y) covered.include_point({x - 2.0, 102.0 - y});  // back to drawing units
  }
  paths = doc.select_nodes("//path").size();
  EXPECT_EQ(polylines, 5u);
  EXPECT_EQ(paths, 1u);
  EXPECT_NEAR(covered.min.x, 0.0, 1e-3);
  EXPECT_NEAR(covered.min.y, 0.0, 1e-3);
  EXPECT_NEAR(covered.max.x, 200.0, 1e-3);
  EXPECT_NEAR(covered.max.y, 100.0, 1e-3);
}

TEST(Plot, SvgGroupsPrimitivesByLayer) {
  doc::Drawing d = doc::Drawing::new_();
  d.layers.push_back(doc::Layer::new_("Walls & <doors>"));
  doc::Common walls;
  walls.layer = "Walls & <doors>";
  d.add_entity(std::nullopt, {}, doc::Line{{0, 0, 0}, {10, 0, 0}});
  d.add_entity(std::nullopt, walls, doc::Line{{0, 5, 0}, {10, 5, 0}});
  d.add_entity(std::nullopt, walls, doc::Line{{0, 9, 0}, {10, 9, 0}});
  PlotOptions o;
  o.format = PlotFormat::Svg;
  const auto svg = plot(d, o);
  ASSERT_TRUE(svg.has_value()) << svg.error();
  pugi::xml_document doc;
  const std::string text = text_of(*svg);
  ASSERT_TRUE(doc.load_buffer(text.data(), text.size()));
  const auto groups = doc.select_nodes("//g[@data-layer]");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_STREQ(groups[0].node().attribute("data-layer").value(), "0");
  EXPECT_STREQ(groups[1].node().attribute("data-layer").value(), "Walls & <doors>");
  EXPECT_EQ(groups[1].node().select_nodes("polyline").size(), 2u);
}

TEST(Plot, ModelSpaceAtASetScaleKeepsItsSize) {
  doc::Drawing d = doc::Drawing::new_();
  d.add_entity(std::nullopt, {}, doc::Line{{0, 0, 0}, {100, 50, 0}});
  PlotOptions o;
  o.scale = 0.5;  // half a millimetre per unit
  auto page = prepare_page(d, o);
  ASSERT_TRUE(page.has_value()) << page.error();
  const double aw = page->area.max.x - page->area.min.x;
  EXPECT_NEAR(page->placed.max.x - page->placed.min.x, aw * 0.5, 1e-9);
  EXPECT_NEAR(page->mm_per_unit(), 0.5, 1e-12);
  EXPECT_NEAR(page->placed.min.x, 6.35, 1e-9);  // from the printable area's lower-left corner
  EXPECT_NEAR(page->placed.min.y, 6.35, 1e-9);
  o.center = true;
  page = prepare_page(d, o);
  ASSERT_TRUE(page.has_value());
  EXPECT_NEAR((page->placed.min.x + page->placed.max.x) / 2, page->paper_w_mm / 2, 1e-9);
  EXPECT_NEAR((page->placed.min.y + page->placed.max.y) / 2, page->paper_h_mm / 2, 1e-9);
  o.format = PlotFormat::Pdf;
  EXPECT_TRUE(plot(d, o).has_value());
  for (const double bad : {0.0, -1.0, std::nan("")}) {
    o.scale = bad;
    const auto r = plot(d, o);
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().find("plot scale"), std::string::npos);
  }
}

std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

TEST(Plot, PdfOfModelSpaceAndOfALayoutOpens) {
  if (!std::filesystem::exists("/usr/bin/pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  const doc::Drawing d = sample();
  const auto dir = std::filesystem::temp_directory_path() / ("vellmore_plot_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    std::optional<std::string> layout;
    const char* size;
  };
  for (const Case& c : {Case{std::nullopt, "792 x 612 pts (letter)"}, Case{"Plot", "841.89 x 595.276 pts (A4)"}}) {
    PlotOptions o;
    o.layout = c.layout;
    const auto path = dir / "out.pdf";
    ASSERT_TRUE(plot_to_file(d, path, o).has_value());
    const std::string info = run("/usr/bin/pdfinfo " + path.string() + " 2>&1");
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find(c.size), std::string::npos) << info;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf.part"));
  }
  std::filesystem::remove_all(dir);
}

TEST(Plot, LayoutPngShowsTheViewportOnTheSheet) {
  const doc::Drawing d = sample();
  PlotOptions o;
  o.layout = "Plot";
  o.format = PlotFormat::Png;
  o.dpi = 25.4;  // one pixel a millimetre
  const auto png = plot(d, o);
  ASSERT_TRUE(png.has_value()) << png.error();
  const Image img = decode_png(*png);
  ASSERT_EQ(img.width, 297);
  ASSERT_EQ(img.height, 210);
  // Model (100, 50) sits at the viewport's centre (148.5, 105); outside the viewport the sheet is blank.
  EXPECT_TRUE(inked_near(img, 148, 105, 2));
  EXPECT_FALSE(inked_near(img, 30, 30, 10));
}

TEST(Plot, BadRequestsFailWithClearMessages) {
  const doc::Drawing d = sample();
  PlotOptions o;
  o.layout = "Missing";
  EXPECT_EQ(plot(d, o).error(), "no such layout Missing");
  PlotOptions w;
  w.window = std::array<double, 4>{0, 0, INFINITY, 1};
  EXPECT_EQ(plot(d, w).error(), "export window: coordinates must be finite numbers");
  w.window = std::array<double, 4>{0, 0, 0, 1};
  EXPECT_EQ(plot(d, w).error(), "export window: width and height must be positive (got 0 x 1)");
  w.window = std::array<double, 4>{0, 0, 2e12, 1};
  EXPECT_EQ(plot(d, w).error(), "export window: coordinates must lie within ±1e12");
  EXPECT_EQ(plot(doc::Drawing::new_(), {}).error(), "nothing to plot: model space has no visible geometry");
  EXPECT_FALSE(plot_to_file(d, "/tmp/out.dwg", {}).has_value());
  EXPECT_EQ(format_from_path("A.SVG"), PlotFormat::Svg);
}

}  // namespace
}  // namespace io::plot
