#include <gtest/gtest.h>

#include <cstring>

#include "metadata/metadata.hpp"

using namespace metadata;

namespace {

// A little-endian block: orientation, X and Y resolution (rationals), resolution unit; optionally "Exif\0\0".
std::vector<std::uint8_t> exif_block(std::uint16_t orientation, std::uint32_t x, std::uint32_t y, std::uint16_t unit, bool marker) {
  std::vector<std::uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put16 = [&](std::uint16_t v) { b.push_back(static_cast<std::uint8_t>(v)), b.push_back(static_cast<std::uint8_t>(v >> 8)); };
  auto put32 = [&](std::uint32_t v) { put16(static_cast<std::uint16_t>(v)), put16(static_cast<std::uint16_t>(v >> 16)); };
  const std::uint32_t data = 8 + 2 + 4 * 12 + 4;
  put16(4);
  put16(274), put16(3), put32(1), put16(orientation), put16(0);
  put16(282), put16(5), put32(1), put32(data);
  put16(283), put16(5), put32(1), put32(data + 8);
  put16(296), put16(3), put32(1), put16(unit), put16(0);
  put32(0);
  put32(x), put32(1), put32(y), put32(1);
  if (marker) b.insert(b.begin(), {'E', 'x', 'i', 'f', 0, 0});
  return b;
}

}  // namespace

TEST(Exif, ResolutionAndOrientation) {
  for (bool marker : {false, true}) {
    const auto b = exif_block(6, 300, 150, 2, marker);
    EXPECT_EQ(exif_orientation(b), 6);
    EXPECT_EQ(exif_resolution(b), (Resolution{300.0f, 150.0f}));
    const auto cleared = exif_clear_orientation(b);
    EXPECT_EQ(exif_orientation(cleared), 1);
    EXPECT_EQ(cleared.size(), b.size());
  }
  EXPECT_EQ(exif_resolution(exif_block(1, 118, 118, 3, false))->first, 118 * 2.54f);
  EXPECT_FALSE(exif_resolution(exif_block(1, 300, 300, 1, false)));  // no unit
  EXPECT_EQ(exif_orientation(std::vector<std::uint8_t>{'I', 'I', 42}), 1);
  auto truncated = exif_block(6, 300, 300, 2, false);
  truncated.resize(20);
  EXPECT_EQ(exif_orientation(truncated), 1);
}

TEST(Exif, ForExport) {
  const auto b = exif_block(6, 300, 300, 2, false);
  const auto updated = exif_for_export(b, Resolution{72.0f, 96.5f}, false);
  EXPECT_EQ(exif_resolution(updated), (Resolution{72.0f, 96.5f}));
  EXPECT_EQ(exif_for_export(b, Resolution{300.0005f, 300.0f}, false), b);  // equal within 0.001
  const auto fresh = exif_for_export({}, Resolution{200.0f, 200.0f}, true);
  EXPECT_EQ(exif_resolution(fresh), (Resolution{200.0f, 200.0f}));
  EXPECT_TRUE(exif_for_export({}, Resolution{200.0f, 200.0f}, false).empty());
  const std::vector<std::uint8_t> junk = {1, 2, 3};
  EXPECT_EQ(exif_for_export(junk, Resolution{1.0f, 1.0f}, true), junk);
}

TEST(Xmp, ResolutionAndOrientation) {
  const std::string attrs = R"(<rdf:Description tiff:XResolution="300/1" tiff:YResolution="150" tiff:ResolutionUnit="2" tiff:Orientation="6"/>)";
  EXPECT_EQ(xmp_resolution(attrs), (Resolution{300.0f, 150.0f}));
  const std::string elements = "<rdf:Description><tiff:XResolution>118/1</tiff:XResolution><tiff:YResolution>118/1</tiff:YResolution>"
                               "<tiff:ResolutionUnit>3</tiff:ResolutionUnit></rdf:Description>";
  EXPECT_FLOAT_EQ(xmp_resolution(elements)->first, 118 * 2.54f);
  EXPECT_FALSE(xmp_resolution(R"(<x tiff:XResolution="300/1" tiff:YResolution="300/1" tiff:ResolutionUnit="1"/>)"));
  EXPECT_NE(xmp_clear_orientation(attrs).find(R"(tiff:Orientation="1")"), std::string::npos);
  const auto set = xmp_set_resolution(attrs, 72.0f, 72.5f);
  EXPECT_EQ(xmp_resolution(set), (Resolution{72.0f, 72.5f}));
  EXPECT_NE(set.find("72500/1000"), std::string::npos);
  EXPECT_EQ(xmp_set_resolution("<no description/>", 72.0f, 72.0f), "<no description/>");
  const auto added = xmp_for_export("<rdf:Description/>", Resolution{96.0f, 96.0f});
  EXPECT_EQ(xmp_resolution(added), (Resolution{96.0f, 96.0f}));
}

TEST(Photoshop, ResolutionInfo) {
  std::vector<std::uint8_t> r = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16};
  const std::uint8_t info[16] = {0x01, 0x2C, 0, 0, 0, 1, 0, 1, 0x00, 0x96, 0, 0, 0, 1, 0, 1};  // 300 and 150 dpi
  r.insert(r.end(), info, info + 16);
  EXPECT_EQ(photoshop_resolution(r), (Resolution{300.0f, 150.0f}));
  r.resize(20);
  EXPECT_FALSE(photoshop_resolution(r));
}
