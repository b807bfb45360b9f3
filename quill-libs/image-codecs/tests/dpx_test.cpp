// DPX and Cineon: ImageMagick's files decode to ImageMagick's own pixels, our files read back, the header's text
// survives a read and a write, and each header fault ends in its own error.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <cstring>

#include "image_codecs/codec.hpp"
#include "test_util.hpp"

using namespace image_codecs;
using M = ColorModel;
using S = SampleType;

namespace {

CodecResult<RasterImage> dpx(const ByteBuffer& b, const DecodeLimits& l = {}) { return decode(ImageFormat::Dpx, as_bytes(b), l); }

std::uint32_t be32(const ByteBuffer& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
void set_be32(ByteBuffer& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
void set_be16(ByteBuffer& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}

std::string text_of(const RasterImage& img, std::string_view key) {
  for (const auto& [k, v] : img.metadata.text)
    if (k == key) return v;
  return "(none)";
}

// A big-endian DPX file of one element with the given layout and data right after the 2048-byte header.
ByteBuffer make_dpx(std::uint32_t w, std::uint32_t h, std::uint8_t descriptor, std::uint8_t bits, std::uint16_t packing,
                    const ByteBuffer& data) {
  ByteBuffer b(2048 + data.size(), 0);
  std::copy(data.begin(), data.end(), b.begin() + 2048);
  std::memcpy(b.data(), "SDPX", 4);
  set_be32(b, 4, 2048);
  set_be16(b, 770, 1);
  set_be32(b, 772, w);
  set_be32(b, 776, h);
  b[800] = descriptor;
  b[801] = b[802] = 255;
  b[803] = bits;
  set_be16(b, 804, packing);
  return b;
}

}  // namespace

TEST(Dpx, ImageMagickFilesDecodeToTheSamePixels) {
  auto rgb8 = dpx(read_fixture("rgb8.dpx"));
  ASSERT_TRUE(rgb8) << rgb8.error().display();
  EXPECT_EQ(rgb8->sample_type, S::U8);
  EXPECT_EQ(rgb8->pixels, read_fixture("ref/rgb8.rgb"));
  auto rgb10 = dpx(read_fixture("rgb10.dpx"));
  ASSERT_TRUE(rgb10) << rgb10.error().display();
  EXPECT_EQ(rgb10->sample_type, S::U16);
  // ImageMagick bends the mid-tones of its own 10-bit RGB files by a transfer curve when it reads them back; the
  // first line holds only full and empty samples, which no curve moves.
  const auto ref10 = read_fixture("ref/rgb10_dpx.rgb16");
  ASSERT_EQ(rgb10->pixels.size(), ref10.size());
  EXPECT_TRUE(std::equal(ref10.begin(), ref10.begin() + 16 * 6, rgb10->pixels.begin()));
  EXPECT_EQ(text_of(*rgb10, "DPX:Transfer"), "0");  // ImageMagick writes user-defined codes
  auto gray12 = dpx(read_fixture("gray12.dpx"));
  ASSERT_TRUE(gray12) << gray12.error().display();
  EXPECT_EQ(gray12->color_model, M::Gray);
  EXPECT_EQ(gray12->pixels, read_fixture("ref/gray12_dpx.gray16"));

  // The same file in little-endian order decodes to the same image.
  ByteBuffer le = read_fixture("rgb8.dpx");
  std::memcpy(le.data(), "XPDS", 4);
  for (std::size_t at : {4, 28, 772, 776, 780, 808, 812, 1712, 1724, 1920}) std::reverse(le.begin() + at, le.begin() + at + 4);
  for (std::size_t at : {770, 804, 806}) std::swap(le[at], le[at + 1]);
  auto swapped = dpx(le);
  ASSERT_TRUE(swapped) << swapped.error().display();
  EXPECT_EQ(swapped->pixels, rgb8->pixels);
  EXPECT_EQ(swapped->metadata.text, rgb8->metadata.text);
}

TEST(Dpx, PackingsAndLineLayouts) {
  // 10-bit RGB, method A: one pixel per unit, red at the top; 1023 becomes 65535 and 512 becomes 32800.
  auto a = dpx(make_dpx(1, 1, 50, 10, 1, {0xFF, 0xE0, 0x00, 0x00}));
  ASSERT_TRUE(a) << a.error().display();
  EXPECT_EQ(*a->u16_samples(), (std::vector<std::uint16_t>{65535, 32800, 0}));
  // Method B puts the samples ten bits lower.
  auto bm = dpx(make_dpx(1, 1, 50, 10, 2, {0x3F, 0xF8, 0x00, 0x00}));
  ASSERT_TRUE(bm) << bm.error().display();
  EXPECT_EQ(*bm->u16_samples(), (std::vector<std::uint16_t>{65535, 32800, 0}));
  // 10-bit luma width 4: the second unit holds the fourth sample at the top.
  auto g = dpx(make_dpx(4, 1, 6, 10, 1, {0, 0, 0, 0, 0xFF, 0xC0, 0, 0}));
  ASSERT_TRUE(g) << g.error().display();
  EXPECT_EQ(*g->u16_samples(), (std::vector<std::uint16_t>{0, 0, 0, 65535}));
  // 10-bit bit stream, width 16: samples cross unit boundaries, 5 units a line; all ones but the last sample.
  ByteBuffer stream(20, 0xFF);
  stream[18] = 0xFC, stream[19] = 0x00;
  auto s = dpx(make_dpx(16, 1, 6, 10, 0, stream));
  ASSERT_TRUE(s) << s.error().display();
  EXPECT_EQ(s->u16_samples()->at(14), 65535);
  EXPECT_EQ(s->u16_samples()->at(15), 0);
  // 12-bit method A: the top twelve bits of each 16-bit unit.
  auto t = dpx(make_dpx(2, 1, 6, 12, 1, {0xFF, 0xF0, 0x80, 0x00}));
  ASSERT_TRUE(t) << t.error().display();
  EXPECT_EQ(*t->u16_samples(), (std::vector<std::uint16_t>{65535, 32776}));

  // 8-bit RGB of width 5: 15 bytes a line, rounded to 16 when the file holds that much, else tight.
  ByteBuffer data(32);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  auto rounded = dpx(make_dpx(5, 2, 50, 8, 0, data));
  ASSERT_TRUE(rounded) << rounded.error().display();
  EXPECT_EQ(rounded->pixels[15], 16);
  data.resize(30);
  auto tight = dpx(make_dpx(5, 2, 50, 8, 0, data));
  ASSERT_TRUE(tight) << tight.error().display();
  EXPECT_EQ(tight->pixels[15], 15);
  data.resize(29);
  EXPECT_EQ(dpx(make_dpx(5, 2, 50, 8, 0, data)).error().message, "truncated image data");

  // Element 1's own offset wins unless it is 0 or undefined; undefined padding reads as none.
  ByteBuffer shifted = make_dpx(1, 1, 6, 8, 0, {0, 0, 0, 0, 7, 0, 0, 0});
  set_be32(shifted, 808, 2052);
  set_be32(shifted, 812, 0xFFFFFFFF);
  EXPECT_EQ(dpx(shifted)->pixels, ByteBuffer{7});
  set_be32(shifted, 808, 0xFFFFFFFF);
  EXPECT_EQ(dpx(shifted)->pixels, ByteBuffer{0});
}

TEST(Dpx, HeaderFaultsAndLimits) {
  const ByteBuffer good = make_dpx(2, 2, 6, 8, 0, ByteBuffer(8, 1));
  struct Case {
    std::function<void(ByteBuffer&)> edit;
    CodecError::Kind kind;
    std::string message;
  };
  using K = CodecError::Kind;
  const Case cases[] = {
      {[](ByteBuffer& b) { b[0] = 'Q'; }, K::Malformed, "missing SDPX/XPDS magic number"},
      {[](ByteBuffer& b) { b.resize(7); }, K::Malformed, "the header ends before the image data offset"},
      {[](ByteBuffer& b) { b.resize(769); }, K::Malformed, "the header ends before the orientation"},
      {[](ByteBuffer& b) { b.resize(771); }, K::Malformed, "the header ends before the element count"},
      {[](ByteBuffer& b) { set_be16(b, 770, 0); }, K::Malformed, "invalid number of image elements 0"},
      {[](ByteBuffer& b) { set_be16(b, 770, 9); }, K::Malformed, "invalid number of image elements 9"},
      {[](ByteBuffer& b) { b.resize(775); }, K::Malformed, "the header ends before the line length"},
      {[](ByteBuffer& b) { b.resize(779); }, K::Malformed, "the header ends before the line count"},
      {[](ByteBuffer& b) { b.resize(815); }, K::Malformed, "the header ends before image element 1"},
      {[](ByteBuffer& b) { b[800] = 100; }, K::Unsupported, "descriptor 100 is not supported (only 6 luma, 50 RGB and 51 RGBA)"},
      {[](ByteBuffer& b) { set_be32(b, 780, 1); }, K::Unsupported, "data sign 1 (signed samples) is not supported"},
      {[](ByteBuffer& b) { set_be16(b, 806, 1); }, K::Unsupported, "encoding 1 (run-length encoded data) is not supported"},
      {[](ByteBuffer& b) { b[803] = 1; }, K::Unsupported, "bit size 1 is not supported (only 8, 10, 12 and 16)"},
      {[](ByteBuffer& b) { set_be16(b, 804, 1); }, K::Unsupported, "packing 1 is not supported at 8 bits"},
      {[](ByteBuffer& b) { b[803] = 12, set_be16(b, 804, 2); }, K::Unsupported, "packing 2 is not supported at 12 bits"},
      {[](ByteBuffer& b) { set_be32(b, 772, 0); }, K::InvalidImage, ""},
      {[](ByteBuffer& b) { set_be32(b, 4, static_cast<std::uint32_t>(b.size())); }, K::Malformed, "truncated image data"},
      {[](ByteBuffer& b) { set_be32(b, 4, static_cast<std::uint32_t>(b.size() + 1)); }, K::Malformed,
       "the image data offset is past the end of the file"},
      {[](ByteBuffer& b) { set_be32(b, 812, 0xFFFFFFF0); }, K::Malformed, "truncated image data"},
      {[](ByteBuffer& b) { set_be32(b, 772, 0xFFFFFFFF), set_be32(b, 776, 0xFFFFFFFF); }, K::Malformed, "truncated image data"},
      {[](ByteBuffer& b) { b[800] = 51, b[803] = 16, set_be32(b, 772, 0xFFFFFFFF), set_be32(b, 776, 0xFFFFFFFF); },
       K::LimitExceeded, "image too large"},
  };
  for (const auto& c : cases) {
    ByteBuffer b = good;
    c.edit(b);
    const auto r = dpx(b);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().kind, c.kind) << c.message << " / " << r.error().message;
    if (!c.message.empty()) {
      EXPECT_EQ(r.error().message, c.message);
    }
  }
  DecodeLimits small;
  small.max_alloc = 3;
  EXPECT_EQ(dpx(good, small).error().message, "4 bytes exceed max_alloc 3");
}

TEST(Dpx, HeaderTextAndNotes) {
  ByteBuffer b = make_dpx(1, 1, 6, 8, 0, {9, 0, 0, 0});
  set_be16(b, 770, 3);
  b[801] = 2;
  const char creator[] = "  Scanner\x01 7 ";
  std::memcpy(b.data() + 160, creator, sizeof creator - 1);
  std::memset(b.data() + 260, ' ', 10);  // only spaces: no entry
  set_be32(b, 1712, 42);
  set_be32(b, 1724, std::bit_cast<std::uint32_t>(24.0f));
  set_be32(b, 1920, 0x12345678);
  auto img = dpx(b);
  ASSERT_TRUE(img) << img.error().display();
  EXPECT_EQ(text_of(*img, "DPX:Creator"), "Scanner 7");
  EXPECT_EQ(text_of(*img, "DPX:Project"), "(none)");
  EXPECT_EQ(text_of(*img, "DPX:Transfer"), "2");
  EXPECT_EQ(text_of(*img, "DPX:FramePosition"), "(none)");  // industry header size 0: no film fields
  ASSERT_EQ(img->notes.size(), 2u);
  EXPECT_EQ(std::get<note::ElementCount>(img->notes[0]).count, 3u);
  EXPECT_EQ(std::get<note::Characteristics>(img->notes[1]).colorimetric, 255);

  set_be32(b, 28, 384);
  img = dpx(b);
  EXPECT_EQ(text_of(*img, "DPX:FramePosition"), "42");
  EXPECT_EQ(text_of(*img, "DPX:FrameRate"), "24");
  EXPECT_EQ(text_of(*img, "DPX:TimeCode"), "12:34:56:78");
  set_be32(b, 1920, 0x1A000000);
  set_be32(b, 1724, std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()));
  img = dpx(b);
  EXPECT_EQ(text_of(*img, "DPX:TimeCode"), "0x1a000000");
  EXPECT_EQ(text_of(*img, "DPX:FrameRate"), "(none)");
}

TEST(Dpx, WritesEachDepthAndReadsBack) {
  const auto rgb = *RasterImage::make(3, 2, M::Rgb, S::U8, ByteBuffer{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
  EncodeOptions o;
  auto file = encode(rgb, ImageFormat::Dpx, o);
  ASSERT_TRUE(file) << file.error().display();
  EXPECT_EQ(file->size(), 2072u);
  EXPECT_EQ(be32(*file, 16), 2072u);
  EXPECT_EQ((*file)[800], 50);
  EXPECT_EQ(be32(*file, 792), 255u);
  EXPECT_EQ((*file)[2048 + 9], 0);  // fill after 9 sample bytes
  EXPECT_EQ(std::string(file->begin() + 160, file->begin() + 169), "Prismadel");
  EXPECT_EQ(dpx(*file)->pixels, rgb.pixels);

  std::vector<std::uint16_t> wide = {0, 65535, 32768, 1234, 40000, 65535, 7, 8};
  const auto gray = *RasterImage::from_u16_samples(4, 2, M::Gray, wide);
  for (std::uint8_t depth : {1, 2, 3}) {
    o.dpx_depth = depth;
    auto f = encode(gray, ImageFormat::Dpx, o);
    ASSERT_TRUE(f) << f.error().display();
    auto back = dpx(*f);
    ASSERT_TRUE(back) << back.error().display();
    const unsigned bits = depth == 1 ? 10 : depth == 2 ? 12 : 16;
    const std::uint64_t top = (1u << bits) - 1;
    for (std::size_t i = 0; i < wide.size(); ++i) {
      const std::uint64_t stored = (wide[i] * top + 32767) / 65535;
      EXPECT_EQ(back->u16_samples()->at(i), (stored * 131070 + top) / (2 * top)) << bits << " bits, sample " << i;
    }
    if (bits == 10) {
      EXPECT_EQ(be32(*f, 2052), 19u << 22);  // the fourth sample, 1234 -> 19, alone at the top
    }
  }
  o.dpx_depth = 2;
  auto twelve = encode(*RasterImage::from_u16_samples(1, 1, M::Gray, {65535}), ImageFormat::Dpx, o);
  EXPECT_EQ((*twelve)[2048], 0xFF);
  EXPECT_EQ((*twelve)[2049], 0xF0);
}

TEST(Dpx, MetadataWrittenFromTextEntries) {
  auto img = *RasterImage::make(1, 1, M::Gray, S::U8, ByteBuffer{5});
  img.metadata.text = {{"DPX:Creator", std::string(150, 'c')}, {"DPX:Project", "caf\xC3\xA9"},
                       {"DPX:Transfer", "+7"},                 {"DPX:Colorimetric", "300"},
                       {"DPX:TimeCode", "0x1a"},               {"DPX:FrameRate", "24"},
                       {"DPX:FramePosition", " 12 "},          {"DPX:CreationTime", "2026:12:18"}};
  EncodeOptions o;
  auto f = encode(img, ImageFormat::Dpx, o);
  ASSERT_TRUE(f) << f.error().display();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f->data() + 160)).size(), 99u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f->data() + 260)), "caf?");
  EXPECT_EQ((*f)[801], 7);
  EXPECT_EQ((*f)[802], 255);
  EXPECT_EQ(be32(*f, 1920), 0x1Au);
  EXPECT_EQ(be32(*f, 1724), std::bit_cast<std::uint32_t>(24.0f));
  auto back = dpx(*f);
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(text_of(*back, "DPX:FramePosition"), "12");
  EXPECT_EQ(text_of(*back, "DPX:FrameRate"), "24");
  EXPECT_EQ(text_of(*back, "DPX:CreationTime"), "2026:12:18");
  EXPECT_EQ(text_of(*back, "DPX:Transfer"), "7");

  img.metadata.text = {{"DPX:TimeCode", "1:02:03:04"}, {"DPX:FrameRate", "inf"}, {"DPX:Transfer", "+"}};
  f = encode(img, ImageFormat::Dpx, o);
  EXPECT_EQ(be32(*f, 1920), 0xFFFFFFFFu);
  EXPECT_EQ(be32(*f, 1724), 0xFFFFFFFFu);
  EXPECT_EQ((*f)[801], 255);
  img.metadata.text = {{"DPX:TimeCode", "01:02:03:04"}, {"DPX:Project", "kept out"}};
  f = encode(img, ImageFormat::Dpx, o);
  EXPECT_EQ(be32(*f, 1920), 0x01020304u);
  o.keep_metadata = 0;
  f = encode(img, ImageFormat::Dpx, o);
  EXPECT_EQ(be32(*f, 1920), 0xFFFFFFFFu);
  EXPECT_EQ((*f)[260], 0);
}

TEST(Cineon, ReadsImageMagickAndRoundTrips) {
  auto im = decode(ImageFormat::Cineon, as_bytes(read_fixture("rgb10.cin")), {});
  ASSERT_TRUE(im) << im.error().display();
  EXPECT_EQ(im->color_model, M::Rgb);
  EXPECT_EQ(im->width, 16u);
  // ImageMagick stores log printing densities; we read the codes as they are, so compare with the file's first unit.
  const ByteBuffer cin = read_fixture("rgb10.cin");
  const std::uint32_t unit = be32(cin, be32(cin, 4));
  for (unsigned c = 0; c < 3; ++c) {
    const std::uint32_t code = unit >> (22 - 10 * c) & 0x3FF;
    EXPECT_EQ(im->u16_samples()->at(c), (code * 131070 + 1022) / 2046) << c;
  }

  const std::vector<std::uint16_t> wide = {0, 65535, 32768, 1234};
  const auto gray = *RasterImage::from_u16_samples(4, 1, M::Gray, wide);
  auto f = encode(gray, ImageFormat::Cineon, {});
  ASSERT_TRUE(f) << f.error().display();
  EXPECT_EQ(f->size(), 2048u + 8);
  EXPECT_EQ(be32(*f, 20), f->size());
  auto back = decode(ImageFormat::Cineon, as_bytes(*f), {});
  ASSERT_TRUE(back) << back.error().display();
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const std::uint32_t stored = (1023u * wide[i] + 32767) / 65535;
    EXPECT_EQ(back->u16_samples()->at(i), (stored * 131070 + 1022) / 2046);
  }
  // RGBA is written as RGB through the dispatch.
  auto rgba = encode(*RasterImage::make(2, 1, M::Rgba, S::U8, ByteBuffer(8, 200)), ImageFormat::Cineon, {});
  ASSERT_TRUE(rgba) << rgba.error().display();
  EXPECT_EQ((*rgba)[193], 3);
  EXPECT_EQ(rgba->size(), 2048u + 8);
}

TEST(Cineon, HeaderFaults) {
  const ByteBuffer good = *encode(*RasterImage::from_u16_samples(2, 2, M::Gray, {1, 2, 3, 4}), ImageFormat::Cineon, {});
  const std::pair<std::function<void(ByteBuffer&)>, std::string> cases[] = {
      {[](ByteBuffer& b) { std::reverse(b.begin(), b.begin() + 4); }, "missing the Cineon magic number (802A5FD7)"},
      {[](ByteBuffer& b) { b.resize(7); }, "the header ends before the image data offset"},
      {[](ByteBuffer& b) { b.resize(193); }, "the header ends before the channel count"},
      {[](ByteBuffer& b) { b.resize(198); }, "the header ends before the bits per pixel"},
      {[](ByteBuffer& b) { b[198] = 12, b[193] = 4; }, "12-bit samples (Cineon frames are 10-bit)"},
      {[](ByteBuffer& b) { b[193] = 4; }, "4 channels (Cineon frames have 1 or 3)"},
      {[](ByteBuffer& b) { b.resize(203); }, "the header ends before the pixels per line"},
      {[](ByteBuffer& b) { b.resize(207); }, "the header ends before the lines per image"},
      {[](ByteBuffer& b) { set_be32(b, 4, 5000); }, "the image data offset is past the end of the file"},
      {[](ByteBuffer& b) { b.pop_back(); }, "truncated image data"},
      {[](ByteBuffer& b) { set_be32(b, 204, 0x10000000); }, "truncated image data"},
  };
  for (const auto& [edit, message] : cases) {
    ByteBuffer b = good;
    edit(b);
    const auto r = decode(ImageFormat::Cineon, as_bytes(b), {});
    ASSERT_FALSE(r) << message;
    EXPECT_EQ(r.error().message, message);
  }
  DecodeLimits small;
  small.max_pixels = 3;
  EXPECT_EQ(decode(ImageFormat::Cineon, as_bytes(good), small).error().kind, CodecError::Kind::LimitExceeded);
}
