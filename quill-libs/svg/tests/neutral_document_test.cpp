#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

#include "svg/neutral_document.hpp"

using namespace svg;
using namespace svg::neutral_document;

namespace {

struct Collected {
  std::vector<NeutralItem> items;
  ItemCallback callback() {
    return [this](const NeutralItem& i) -> std::expected<void, std::string> {
      items.push_back(i);
      return {};
    };
  }
  std::vector<const ShapeItem*> shapes() const {
    std::vector<const ShapeItem*> out;
    for (const auto& i : items)
      if (const auto* s = std::get_if<ShapeItem>(&i)) out.push_back(s);
    return out;
  }
};

std::string wrap(const std::string& body, const std::string& root_attrs = "") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"" +
         root_attrs + ">" + body + "</svg>";
}

void expect_point(Point p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

}  // namespace

TEST(NeutralDocument, RootViewport) {
  Collected c;
  ASSERT_TRUE(read(wrap("<line x1=\"0\" y1=\"50\" x2=\"0\" y2=\"0\"/>", " viewBox=\"0 0 100 50\" width=\"200mm\""), c.callback()));
  const auto s = c.shapes();
  ASSERT_EQ(s.size(), 1u);
  expect_point(s[0]->matrix.apply({0, 50}), 0, 0);
  expect_point(s[0]->matrix.apply({0, 0}), 0, 100);
  Collected d;
  ASSERT_TRUE(read(wrap("<circle r=\"1\"/>"), d.callback()));
  expect_point(d.shapes()[0]->matrix.apply({1, 1}), 0.26458333333333334, -0.26458333333333334);
}

TEST(NeutralDocument, Lengths) {
  EXPECT_NEAR(*length_mm("100"), 26.458333333333332, 1e-12);
  EXPECT_NEAR(*length_mm("100px"), 26.458333333333332, 1e-12);
  EXPECT_EQ(*length_mm("100mm"), 100);
  EXPECT_EQ(*length_mm("1in"), 25.4);
  EXPECT_EQ(*parse_length("1in"), 25.4);
  EXPECT_EQ(*parse_length("10px"), 10);
  EXPECT_EQ(*parse_length(" 10mm "), 10);
  EXPECT_FALSE(parse_length("abc"));
}

TEST(NeutralDocument, Transforms) {
  const auto m = parse_transform("translate(10) scale(2)");
  ASSERT_TRUE(m);
  expect_point(m->apply({1, 0}), 12, 0);
  EXPECT_FALSE(parse_transform("scale(2) foo"));
  EXPECT_FALSE(parse_transform("rotate(1 2)"));
  const auto r = parse_transform("rotate(90 1 1)");
  expect_point(r->apply({2, 1}), 1, 2);
}

TEST(NeutralDocument, LayersAndLeftOutCounts) {
  Collected c;
  const auto doc = wrap(
      "<g inkscape:groupmode=\"layer\" inkscape:label=\" My Layer! \"><rect width=\"1\" height=\"1\" rx=\"2\"/></g>"
      "<g inkscape:groupmode=\"layer\" inkscape:label=\" My Layer! \"><rect width=\"0\" height=\"1\"/></g>"
      "<g inkscape:groupmode=\"layer\" inkscape:label=\"***\"><line/></g>"
      "<defs><style>x{}</style><text>t</text></defs>"
      "<text>shown</text><image/><use/>"
      "<rect width=\"2\" height=\"2\" style=\"display : none\"/>"
      "<rect width=\"3\" height=\"3\" style=\"display:&#9;none\"/>");
  auto r = read(doc, c.callback());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->layers, (std::vector<std::string>{"My_Layer", "SVG"}));
  EXPECT_EQ(r->left_out.at(LeftOutKind::StyleSheet), 1u);
  EXPECT_EQ(r->left_out.at(LeftOutKind::Text), 1u);
  EXPECT_EQ(r->left_out.at(LeftOutKind::RasterImage), 1u);
  EXPECT_EQ(r->left_out.at(LeftOutKind::UseReference), 1u);
  EXPECT_EQ(r->left_out.at(LeftOutKind::RoundedRect), 1u);
  const auto s = c.shapes();
  ASSERT_EQ(s.size(), 3u);  // rounded rect, line, the tab-separated display rect
  EXPECT_EQ(s[0]->layer, "My_Layer");
  EXPECT_EQ(s[1]->layer, "SVG");
  EXPECT_EQ(s[2]->layer, "SVG");  // leaving a layer group keeps its layer current
  EXPECT_EQ(std::get<shape::Rect>(s[2]->shape).width, 3);
}

TEST(NeutralDocument, ShapesAndPaths) {
  Collected c;
  auto r = read(wrap("<polygon points=\"0 0 1 1 2 0 5\"/><polyline points=\"1\"/><ellipse rx=\"2\" ry=\"1\"/>"
                     "<path d=\"M0 0 L1 1 L2 2\" transform=\"translate(5 0)\"/>"),
                c.callback());
  ASSERT_TRUE(r);
  const auto s = c.shapes();
  ASSERT_EQ(s.size(), 3u);
  const auto& poly = std::get<shape::Poly>(s[0]->shape);
  EXPECT_EQ(poly.points.size(), 3u);
  EXPECT_TRUE(poly.closed);
  expect_point(s[2]->matrix.apply({0, 0}), 5 * 0.26458333333333334, 0);
  EXPECT_EQ(read(wrap("<path d=\"10 10\"/>"), c.callback()).error(), "SVG: path data does not start with a command");
}

TEST(NeutralDocument, Limits) {
  std::string nested;
  for (int i = 0; i < 62; ++i) nested += "<g>";
  nested += "<line/>";
  for (int i = 0; i < 62; ++i) nested += "</g>";
  Collected c;
  EXPECT_TRUE(read(wrap(nested), c.callback()));
  EXPECT_EQ(read(wrap("<g>" + nested + "</g>"), c.callback()).error(), "SVG: more than 64 nested groups");
  Collected d;
  EXPECT_EQ(read("<svg><rect", d.callback()).error().rfind("SVG: ", 0), 0u);
  // The callback's error ends the read.
  auto failing = [](const NeutralItem&) -> std::expected<void, std::string> { return std::unexpected(std::string("stop")); };
  EXPECT_EQ(read(wrap("<line/>"), failing).error(), "stop");
}

TEST(NeutralDocument, ElementAndGeometryLimits) {
  std::string many;
  many.reserve(500001 * 8);
  for (int i = 0; i < 500001; ++i) many += "<line/>";
  Collected c;
  auto r = read(wrap(many), [](const NeutralItem&) -> std::expected<void, std::string> { return {}; });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "SVG: more than 500000 elements");
  (void)c;
  std::string pts;
  for (int i = 0; i < 100001; ++i) pts += "1 1 ";
  std::string body;
  for (int i = 0; i < 80; ++i) body += "<polyline points=\"" + pts + "\"/>";
  auto g = read(wrap(body), [](const NeutralItem&) -> std::expected<void, std::string> { return {}; });
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error(), "SVG: too much generated geometry");
}

TEST(Svgz, UnpacksAndGuards) {
  const std::string text = wrap("<line/>");
  std::vector<std::uint8_t> gz(text.size() + 64);
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = gz.data();
  z.avail_out = static_cast<uInt>(gz.size());
  deflate(&z, Z_FINISH);
  gz.resize(z.total_out);
  deflateEnd(&z);
  auto out = decompress_svgz(gz, 1 << 20);
  ASSERT_TRUE(out);
  EXPECT_EQ(std::string(out->begin(), out->end()), text);
  // Two members and trailing garbage.
  auto two = gz;
  two.insert(two.end(), gz.begin(), gz.end());
  two.push_back('x');
  EXPECT_EQ(decompress_svgz(two, 1 << 20)->size(), 2 * text.size());
  EXPECT_EQ(decompress_svgz(gz, 10).error().kind, SvgzError::Kind::TooLarge);
  auto damaged = gz;
  damaged.resize(damaged.size() / 2);
  EXPECT_EQ(decompress_svgz(damaged, 1 << 20).error().kind, SvgzError::Kind::Damaged);
  const std::vector<std::uint8_t> plain = {'<', 's'};
  EXPECT_EQ(*decompress_svgz(plain, 10), plain);
  EXPECT_EQ(decompress_svgz(plain, 1).error().kind, SvgzError::Kind::TooLarge);
}
