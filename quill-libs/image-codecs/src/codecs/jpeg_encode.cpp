// JPEG encoding through libjpeg-turbo: quality, 4:2:0 or 4:4:4 sampling, baseline, optimised or progressive scans,
// and the image's ICC profile, EXIF and XMP as application segments.
#include <fmt/format.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "codecs/codecs.hpp"
#include "codecs/jpeg_error.hpp"
#include "metadata/metadata.hpp"

namespace image_codecs::jpeg {
namespace {


struct Compress {
  jpeg_compress_struct cinfo{};
  ErrorMgr err{};
  unsigned char* out = nullptr;
  unsigned long size = 0;
  bool created = false;
  ~Compress() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(out);
  }
};

struct Segments {
  ByteBuffer exif;
  std::string xmp;
  const ByteBuffer* icc = nullptr;
};

bool run(Compress& c, const RasterImage& img, const EncodeOptions& o, const Segments& seg) {
  if (setjmp(c.err.jump)) return false;
  jpeg_create_compress(&c.cinfo);
  c.created = true;
  jpeg_mem_dest(&c.cinfo, &c.out, &c.size);
  c.cinfo.image_width = img.width;
  c.cinfo.image_height = img.height;
  c.cinfo.input_components = static_cast<int>(channels(img.color_model));
  c.cinfo.in_color_space = img.color_model == ColorModel::Gray ? JCS_GRAYSCALE
                           : img.color_model == ColorModel::Cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c.cinfo);
  const int quality = std::clamp<int>(o.quality, 1, 100);
  jpeg_set_quality(&c.cinfo, quality, TRUE);
  if (img.color_model == ColorModel::Rgb) {
    const int h = o.subsampling == 1 ? 2 : 1;
    c.cinfo.comp_info[0].h_samp_factor = h;
    c.cinfo.comp_info[0].v_samp_factor = h;
  }
  if (o.jpeg_mode >= 1) c.cinfo.optimize_coding = TRUE;
  if (o.jpeg_mode == 2) jpeg_simple_progression(&c.cinfo);
  jpeg_start_compress(&c.cinfo, TRUE);
  if (!seg.exif.empty()) jpeg_write_marker(&c.cinfo, JPEG_APP0 + 1, seg.exif.data(), static_cast<unsigned>(seg.exif.size()));
  if (!seg.xmp.empty())
    jpeg_write_marker(&c.cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(seg.xmp.data()), static_cast<unsigned>(seg.xmp.size()));
  if (seg.icc) jpeg_write_icc_profile(&c.cinfo, seg.icc->data(), static_cast<unsigned>(seg.icc->size()));
  const std::size_t stride = std::size_t{img.width} * channels(img.color_model);
  while (c.cinfo.next_scanline < c.cinfo.image_height) {
    auto* row = const_cast<JSAMPROW>(img.pixels.data() + c.cinfo.next_scanline * stride);
    jpeg_write_scanlines(&c.cinfo, &row, 1);
  }
  jpeg_finish_compress(&c.cinfo);
  return true;
}

}  // namespace

CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& o) {
  if (type != SampleType::U8 || !(model == ColorModel::Gray || model == ColorModel::Rgb || model == ColorModel::Cmyk))
    return std::unexpected(CodecError::encode(ImageFormat::Jpeg, fmt::format("unsupported layout {} {}", color_model_name(model), sample_type_name(type))));
  if (image.width > 65535 || image.height > 65535)
    return std::unexpected(CodecError::encode(ImageFormat::Jpeg, "dimensions exceed 65535x65535"));
  RasterImage converted;
  const RasterImage* src = &in_layout(image, type, model, converted);
  if (model == ColorModel::Cmyk) {  // stored complemented, as the Adobe segment that libjpeg writes announces
    if (src != &converted) converted = *src;
    for (auto& v : converted.pixels) v = static_cast<std::uint8_t>(255 - v);
    src = &converted;
  }
  Segments seg;
  constexpr std::size_t kMaxSegment = 65533;
  if (o.keep_metadata && src->metadata.exif) {
    const auto exif = metadata::exif_for_export(*src->metadata.exif, src->metadata.resolution_dpi, true);
    const bool marked = exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0;
    if (!marked) seg.exif = {'E', 'x', 'i', 'f', 0, 0};
    seg.exif.insert(seg.exif.end(), exif.begin(), exif.end());
    if (seg.exif.size() > kMaxSegment) seg.exif.clear();  // too large for one segment: left out, not cut
  }
  if (o.keep_metadata && src->metadata.xmp) {
    seg.xmp = std::string("http://ns.adobe.com/xap/1.0/\0", 29) + metadata::xmp_for_export(*src->metadata.xmp, src->metadata.resolution_dpi);
    if (seg.xmp.size() > kMaxSegment) seg.xmp.clear();
  }
  if (o.embed_icc && src->icc_profile && !src->icc_profile->empty()) seg.icc = &*src->icc_profile;
  Compress c;
  c.cinfo.err = jpeg_std_error(&c.err.pub);
  c.err.pub.error_exit = on_error;
  if (!run(c, *src, o, seg)) return std::unexpected(CodecError::encode(ImageFormat::Jpeg, c.err.message));
  return ByteBuffer(c.out, c.out + c.size);
}

}  // namespace image_codecs::jpeg
