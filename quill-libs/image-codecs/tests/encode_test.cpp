#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>

#include "image_codecs/codec.hpp"
#include "image_codecs/png.hpp"
#include "test_util.hpp"

using namespace image_codecs;
using M = ColorModel;
using S = SampleType;

namespace {

RasterImage noise(std::uint32_t w, std::uint32_t h, M m, S t, unsigned seed = 1) {
  std::mt19937 rng(seed);
  ByteBuffer px(std::size_t{w} * h * channels(m) * bytes_per_sample(t));
  // Smooth ramps with a little noise, like real pictures, so that every filter type gets chosen somewhere.
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i / 7) + (rng() & 3));
  return *RasterImage::make(w, h, m, t, std::move(px));
}

RasterImage blank(M m, S t) { return *RasterImage::make(1, 1, m, t, ByteBuffer(channels(m) * bytes_per_sample(t))); }

std::vector<std::pair<std::string, ByteBuffer>> chunks(const ByteBuffer& png) {
  std::vector<std::pair<std::string, ByteBuffer>> out;
  for (std::size_t i = 8; i + 12 <= png.size();) {
    const std::uint32_t n = png[i] << 24 | png[i + 1] << 16 | png[i + 2] << 8 | png[i + 3];
    out.emplace_back(std::string(reinterpret_cast<const char*>(&png[i + 4]), 4),
                     ByteBuffer(png.begin() + i + 8, png.begin() + i + 8 + n));
    i += 12 + n;
  }
  return out;
}

ByteBuffer inflate_all(const ByteBuffer& z, bool raw) {
  z_stream s{};
  inflateInit2(&s, raw ? -15 : 15);
  ByteBuffer out(1 << 24);
  s.next_in = const_cast<Bytef*>(z.data());
  s.avail_in = static_cast<uInt>(z.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  inflate(&s, Z_FINISH);
  out.resize(s.total_out);
  inflateEnd(&s);
  return out;
}

ByteBuffer sequential_filter(const ByteBuffer& px, std::size_t stride, std::size_t bpp) {
  ByteBuffer out, scratch(stride);
  for (std::size_t r = 0; r * stride < px.size(); ++r)
    png::filter_row(px.data() + r * stride, r ? px.data() + (r - 1) * stride : nullptr, stride, bpp, scratch.data(), out);
  return out;
}

RasterImage roundtrip(const RasterImage& img, ImageFormat f, const EncodeOptions& o = {}) {
  auto bytes = encode(img, f, o);
  EXPECT_TRUE(bytes) << bytes.error().display();
  auto back = decode(f, as_bytes(*bytes), {});
  EXPECT_TRUE(back) << back.error().display();
  return back ? std::move(*back) : RasterImage{};
}

}  // namespace

TEST(EncodableLayout, TableCases) {
  struct Case { ImageFormat f; M m; S s; S want_s; M want_m; };
  const Case cases[] = {
      {ImageFormat::Png, M::Rgba, S::F32, S::U16, M::Rgba}, {ImageFormat::Png, M::Cmyk, S::U8, S::U8, M::Rgb},
      {ImageFormat::Png, M::LabA, S::U16, S::U16, M::Rgba}, {ImageFormat::Jpeg, M::Rgba, S::U16, S::U8, M::Rgb},
      {ImageFormat::Jpeg, M::CmykA, S::U8, S::U8, M::Cmyk}, {ImageFormat::Jpeg, M::GrayA, S::U8, S::U8, M::Gray},
      {ImageFormat::Jpeg, M::Lab, S::F16, S::U8, M::Rgb},   {ImageFormat::Gif, M::Gray, S::U8, S::U8, M::Rgba},
      {ImageFormat::OpenExr, M::Rgb, S::U8, S::F32, M::Rgb}, {ImageFormat::Tiff, M::Lab, S::F16, S::U16, M::Lab},
      {ImageFormat::Tiff, M::Rgb, S::F16, S::F32, M::Rgb},  {ImageFormat::Dpx, M::GrayA, S::U8, S::U8, M::Gray},
      {ImageFormat::Dpx, M::Rgba, S::F32, S::U16, M::Rgba},
  };
  for (const auto& c : cases) {
    const auto [s, m] = encodable_layout(blank(c.m, c.s), c.f, {});
    EXPECT_EQ(s, c.want_s) << format_name(c.f) << " " << color_model_name(c.m);
    EXPECT_EQ(m, c.want_m) << format_name(c.f) << " " << color_model_name(c.m);
  }
}

TEST(EncodeDispatch, Refusals) {
  const RasterImage empty;
  EXPECT_EQ(encode(empty, ImageFormat::Pcx, {}).error().display(), "Pcx: encoding is not available in this build");
  EXPECT_EQ(encode(empty, ImageFormat::Png, {}).error().display(), "invalid image: cannot encode an empty image");
  auto wide = *RasterImage::make(257, 10, M::Rgba, S::U8, ByteBuffer(257 * 10 * 4));
  EXPECT_EQ(encode(wide, ImageFormat::Ico, {}).error().display(), "Ico: encode failed: dimensions exceed 256x256");
  auto webp = *RasterImage::make(16385, 1, M::Rgb, S::U8, ByteBuffer(16385 * 3));
  EXPECT_EQ(encode(webp, ImageFormat::WebP, {}).error().message, "dimensions exceed 16384x16384");
  EXPECT_TRUE(encode(webp, ImageFormat::Png, {}));
}

TEST(PngEncode, LosslessRoundTrips) {
  struct Case { M m; S s; std::uint8_t interlace, compression; };
  for (auto c : {Case{M::Rgb, S::U8, 0, 2}, Case{M::Rgba, S::U16, 0, 3}, Case{M::Gray, S::U8, 1, 1},
                 Case{M::GrayA, S::U16, 1, 0}, Case{M::Rgba, S::U8, 0, 0}}) {
    const auto img = noise(37, 23, c.m, c.s);
    EncodeOptions o;
    o.interlace = c.interlace;
    o.compression = c.compression;
    const auto back = roundtrip(img, ImageFormat::Png, o);
    EXPECT_EQ(back.pixels, img.pixels) << color_model_name(c.m) << int(c.interlace);
    EXPECT_EQ(back.color_model, c.m);
  }
}

TEST(PngEncode, LargeImagesTakeTheParallelPathAndDecodeTheSame) {
  const auto img = noise(1100, 1000, M::Rgba, S::U8, 7);  // 4.4 MB of pixels
  auto bytes = encode(img, ImageFormat::Png, {});
  ASSERT_TRUE(bytes);
  const auto back = decode(ImageFormat::Png, as_bytes(*bytes), {});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels, img.pixels);
}

TEST(PngEncode, ChunksAndMetadata) {
  auto img = noise(4, 3, M::Rgb, S::U8);
  img.metadata.resolution_dpi = std::pair{300.0f, 300.0f};
  img.metadata.text = {{"Title", "plan"}, {"Note", "\xE2\x82\xAC"}, {"", "dropped"}};
  img.metadata.xmp = "<rdf:Description tiff:Orientation=\"6\"/>";
  img.metadata.content_light_level = std::pair{1000u, 400u};
  img.icc_profile = ByteBuffer(100, 7);
  img.cicp = Cicp{1, 13, 0, true};
  EncodeOptions o;
  o.stereo_layout = 1;
  auto bytes = encode(img, ImageFormat::Png, o);
  ASSERT_TRUE(bytes);
  std::vector<std::string> names;
  for (const auto& [n, d] : chunks(*bytes)) {
    names.push_back(n);
    if (n == "pHYs") {
      EXPECT_EQ(d, (ByteBuffer{0, 0, 0x2E, 0x23, 0, 0, 0x2E, 0x23, 1}));  // 11811 per metre
    }
    if (n == "cICP") {
      EXPECT_EQ(d, (ByteBuffer{1, 13, 0, 1}));
    }
    if (n == "sTER") {
      EXPECT_EQ(d, ByteBuffer{1});
    }
  }
  for (const char* want : {"IHDR", "iCCP", "pHYs", "tEXt", "iTXt", "cICP", "cLLI", "sTER", "IDAT", "IEND"})
    EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
  auto back = decode(ImageFormat::Png, as_bytes(*bytes), {});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->icc_profile, img.icc_profile);
  EXPECT_EQ(back->cicp, img.cicp);
  EXPECT_EQ(back->metadata.content_light_level, img.metadata.content_light_level);
  EXPECT_NE(back->metadata.xmp->find("tiff:Orientation=\"1\""), std::string::npos);
  ASSERT_EQ(back->metadata.text.size(), 2u);
  EXPECT_EQ(back->metadata.text[1].second, "\xE2\x82\xAC");

  img.cicp = Cicp{300, 1, 0, false};
  EXPECT_EQ(encode(img, ImageFormat::Png, {}).error().message, "CICP primaries value 300 does not fit in a byte");
  EXPECT_EQ(png::encode(img, S::F32, M::Rgb, {}).error().message, "unsupported sample F32");
  EXPECT_EQ(png::encode(img, S::U8, M::Cmyk, {}).error().message, "unsupported layout Cmyk");
}

TEST(PngBands, FilterChoice) {
  ByteBuffer zero(100, 0), out, scratch(100);
  png::filter_row(zero.data(), nullptr, 100, 1, scratch.data(), out);
  EXPECT_EQ(out[0], 0);
  ByteBuffer ramp(100);
  for (int i = 0; i < 100; ++i) ramp[i] = static_cast<std::uint8_t>(i);
  out.clear();
  png::filter_row(ramp.data(), nullptr, 100, 1, scratch.data(), out);
  EXPECT_EQ(out[0], 1);  // Sub; Paeth ties and loses
  out.clear();
  png::filter_row(ramp.data(), ramp.data(), 100, 1, scratch.data(), out);
  EXPECT_EQ(out[0], 2);  // Up, cost 0
}

TEST(PngBands, BandsInflateToTheSequentialFilteringWhateverTheThreads) {
  const auto img = noise(50, 41, M::Rgb, S::U8, 3);
  const std::size_t stride = 150;
  const ByteBuffer want = sequential_filter(img.pixels, stride, 3);
  for (std::size_t rows_per_band : {1u, 7u, 41u}) {
    auto one = png::compress_bands(img.pixels.data(), img.pixels.size(), nullptr, stride, 3, rows_per_band, 6, true, 1);
    auto many = png::compress_bands(img.pixels.data(), img.pixels.size(), nullptr, stride, 3, rows_per_band, 6, true, 32);
    ASSERT_TRUE(one && many);
    EXPECT_EQ(one->size(), (41 + rows_per_band - 1) / rows_per_band);
    ByteBuffer joined;
    std::uint32_t adler = 1;
    for (std::size_t k = 0; k < one->size(); ++k) {
      EXPECT_EQ((*one)[k].data, (*many)[k].data);
      joined.insert(joined.end(), (*one)[k].data.begin(), (*one)[k].data.end());
      adler = png::adler32_combine(adler, (*one)[k].adler, (*one)[k].filtered);
    }
    EXPECT_EQ(inflate_all(joined, true), want);
    EXPECT_EQ(adler, static_cast<std::uint32_t>(adler32(1, want.data(), static_cast<uInt>(want.size()))));
  }
}

TEST(PngBandWriter, StreamsTheSameImage) {
  const auto img = noise(1000, 300, M::Rgba, S::U8, 5);
  ByteBuffer file;
  auto sink = [&](const std::uint8_t* d, std::size_t n) {
    file.insert(file.end(), d, d + n);
    return true;
  };
  auto w = png::PngBandWriter::begin(sink, img, 300, {});
  ASSERT_TRUE(w);
  std::size_t idat_after_131 = 0;
  for (std::uint32_t y = 0; y < 300; ++y) {
    auto row = *RasterImage::make(1000, 1, M::Rgba, S::U8,
                                  ByteBuffer(img.pixels.begin() + y * 4000, img.pixels.begin() + (y + 1) * 4000));
    ASSERT_TRUE(w->write_band(row));
    if (y == 129) idat_after_131 = file.size();
    if (y == 130) {
      EXPECT_GT(file.size(), idat_after_131);  // the 131st row completes a band
    }
  }
  ASSERT_TRUE(w->finish());
  auto back = decode(ImageFormat::Png, as_bytes(file), {});
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(back->pixels, img.pixels);
  // One band of all rows gives the same deflate bytes.
  ByteBuffer whole;
  auto w2 = png::PngBandWriter::begin([&](const std::uint8_t* d, std::size_t n) { whole.insert(whole.end(), d, d + n); return true; },
                                      img, 300, {});
  ASSERT_TRUE(w2->write_band(img));
  ASSERT_TRUE(w2->finish());
  ByteBuffer a, b;
  for (const auto& [n, d] : chunks(file)) if (n == "IDAT") a.insert(a.end(), d.begin(), d.end());
  for (const auto& [n, d] : chunks(whole)) if (n == "IDAT") b.insert(b.end(), d.begin(), d.end());
  EXPECT_EQ(a, b);
}

TEST(PngBandWriter, SmallPictureAndErrors) {
  const auto img = noise(10, 3, M::Rgba, S::U8);
  ByteBuffer file;
  auto sink = [&](const std::uint8_t* d, std::size_t n) { file.insert(file.end(), d, d + n); return true; };
  EncodeOptions il;
  il.interlace = 1;
  EXPECT_EQ(png::PngBandWriter::begin(sink, img, 3, il).error().display(),
            "Png: an interlaced PNG can't be written a band of rows at a time");
  EXPECT_EQ(png::PngBandWriter::begin(sink, img, 0, {}).error().message, "cannot encode an empty image");
  EXPECT_TRUE(file.empty());
  auto w = png::PngBandWriter::begin(sink, img, 3, {});
  ASSERT_TRUE(w);
  const std::size_t header = file.size();
  auto row = [&](std::uint32_t y, std::uint32_t n = 1) {
    return *RasterImage::make(10, n, M::Rgba, S::U8, ByteBuffer(img.pixels.begin() + y * 40, img.pixels.begin() + (y + n) * 40));
  };
  auto wide = *RasterImage::make(11, 1, M::Rgba, S::U8, ByteBuffer(44));
  EXPECT_EQ(w->write_band(wide).error().message, "a 11 px wide band for a 10 px wide image");
  EXPECT_TRUE(w->write_band(*RasterImage::make(10, 0, M::Rgba, S::U8, {})));
  ASSERT_TRUE(w->write_band(row(0)));
  ASSERT_TRUE(w->write_band(row(1)));
  EXPECT_EQ(file.size(), header);  // nothing written before the last row
  EXPECT_EQ(w->write_band(row(1, 2)).error().message, "more than the image's 3 rows");
  ASSERT_TRUE(w->write_band(row(2)));
  const auto c = chunks(file);
  const auto& idat = c[c.size() - 1].second;
  EXPECT_EQ(idat[0], 0x78);
  EXPECT_EQ(idat[1], 0x9C);
  ASSERT_TRUE(w->finish());
  auto back = decode(ImageFormat::Png, as_bytes(file), {});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels, img.pixels);

  auto w3 = png::PngBandWriter::begin(sink, img, 3, {});
  ASSERT_TRUE(w3->write_band(row(0)));
  EXPECT_EQ(w3->finish().error().message, "1 of the image's 3 rows were written");
}

TEST(JpegEncode, RoundTripWithinTolerance) {
  struct Case { M m; std::uint8_t mode, subsampling; };
  for (auto c : {Case{M::Rgb, 0, 0}, Case{M::Rgb, 2, 1}, Case{M::Gray, 1, 0}, Case{M::Cmyk, 0, 0}}) {
    ByteBuffer px(64 * 48 * channels(c.m));
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(64 + (i / channels(c.m)) % 64);
    const auto img = *RasterImage::make(64, 48, c.m, S::U8, px);
    EncodeOptions o;
    o.quality = 95;
    o.jpeg_mode = c.mode;
    o.subsampling = c.subsampling;
    const auto back = roundtrip(img, ImageFormat::Jpeg, o);
    ASSERT_EQ(back.pixels.size(), px.size()) << color_model_name(c.m);
    double err = 0;
    for (std::size_t i = 0; i < px.size(); ++i) err += std::abs(int(back.pixels[i]) - int(px[i]));
    EXPECT_LT(err / px.size(), 3.0) << color_model_name(c.m);
  }
}

TEST(JpegEncode, MetadataSegments) {
  auto img = noise(8, 8, M::Rgb, S::U8);
  img.icc_profile = ByteBuffer(70000, 3);  // spans two APP2 chunks
  img.metadata.xmp = "<x/>";
  img.metadata.resolution_dpi = std::pair{200.0f, 200.0f};
  img.metadata.exif = ByteBuffer{};
  auto bytes = encode(img, ImageFormat::Jpeg, {});
  ASSERT_TRUE(bytes);
  auto back = decode(ImageFormat::Jpeg, as_bytes(*bytes), {});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->icc_profile, img.icc_profile);
  ASSERT_TRUE(back->metadata.resolution_dpi);
  EXPECT_FLOAT_EQ(back->metadata.resolution_dpi->first, 200.0f);
}

TEST(DdsEncode, ThroughTheDispatchers) {
  const auto rgb = *RasterImage::make(16, 12, ColorModel::Rgb, SampleType::U8, read_fixture("ref/rgb8.rgb"));
  EncodeOptions o;
  auto plain = encode(rgb, ImageFormat::Dds, o);
  ASSERT_TRUE(plain) << plain.error().display();
  auto back = decode(ImageFormat::Dds, as_bytes(*plain), {});
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(back->color_model, ColorModel::Rgb);
  EXPECT_EQ(back->pixels, rgb.pixels);
  // bc3 takes RGBA: the RGB image is converted first; a texture with mip-maps still decodes its first level.
  o.dds_format = 3;
  o.dds_flag = 1;
  auto bc3 = encode(rgb, ImageFormat::Dds, o);
  ASSERT_TRUE(bc3) << bc3.error().display();
  back = decode(ImageFormat::Dds, as_bytes(*bc3), {});
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(back->color_model, ColorModel::Rgba);
  EXPECT_EQ(back->width, 16u);
  o.dds_format = 9;
  EXPECT_EQ(encode(rgb, ImageFormat::Dds, o).error().display(), "Dds: encode failed: unknown DDS compression 9");
}
