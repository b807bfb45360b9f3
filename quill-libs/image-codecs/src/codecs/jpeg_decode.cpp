// JPEG branch of the decoder: the marker walk and header segments are ours, the pixels come from libjpeg-turbo.
#include <fmt/format.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "codecs/codecs.hpp"
#include "codecs/jpeg_error.hpp"
#include "codecs/jpeg_header.hpp"

namespace image_codecs::jpeg {
namespace {

void on_message(j_common_ptr) {}

struct Decompress {
  jpeg_decompress_struct cinfo{};
  ErrorMgr err{};
  bool created = false;
  ~Decompress() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

CodecError malformed(std::string m) { return CodecError::malformed(ImageFormat::Jpeg, std::move(m)); }

// No object with a destructor lives in the frames below while libjpeg can jump.
bool read_header(Decompress& d, const ByteBuffer& data) {
  if (setjmp(d.err.jump)) return false;
  jpeg_create_decompress(&d.cinfo);
  d.created = true;
  jpeg_mem_src(&d.cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&d.cinfo, TRUE);
  return true;
}

bool read_pixels(Decompress& d, J_COLOR_SPACE out_space, std::uint8_t* out, std::size_t row_bytes, std::size_t height) {
  if (setjmp(d.err.jump)) return false;
  d.cinfo.out_color_space = out_space;
  jpeg_start_decompress(&d.cinfo);
  while (d.cinfo.output_scanline < d.cinfo.output_height && d.cinfo.output_scanline < height) {
    JSAMPROW row = out + d.cinfo.output_scanline * row_bytes;
    jpeg_read_scanlines(&d.cinfo, &row, 1);
  }
  return true;
}

std::uint8_t clamp_round(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

}  // namespace

CodecResult<RasterImage> decode(Bytes bytes, const DecodeLimits& limits) {
  auto walk = walk_markers(bytes);
  if (!walk) return std::unexpected(walk.error());
  JpegHeaderInfo info = read_header_info(bytes);
  if (info.has_frame) {
    if (auto r = limits.check_bytes(info.width, info.height, std::max<unsigned>(info.components, 1)); !r)
      return std::unexpected(r.error());
  }
  const bool lossless = info.frame_marker == 0xC3 || info.frame_marker == 0xC7 || info.frame_marker == 0xCB ||
                        info.frame_marker == 0xCF;
  if (info.has_frame && lossless)
    return std::unexpected(CodecError::unsupported(ImageFormat::Jpeg, "lossless JPEG frames are not supported yet"));
  if (info.has_frame && info.precision != 8)
    return std::unexpected(
        CodecError::unsupported(ImageFormat::Jpeg, fmt::format("{}-bit JPEG precision is not supported yet", info.precision)));

  const ByteBuffer data = without_extended_xmp(bytes);
  Decompress d;
  d.cinfo.err = jpeg_std_error(&d.err.pub);
  d.err.pub.error_exit = on_error;
  d.err.pub.output_message = on_message;
  if (!read_header(d, data)) return std::unexpected(malformed(d.err.message));
  const std::uint32_t width = d.cinfo.image_width, height = d.cinfo.image_height;
  if (width == 0 || height == 0) return std::unexpected(malformed("no dimensions"));
  if (width > 65535 || height > 65535) return std::unexpected(malformed("image is larger than 65535 pixels a side"));
  ColorModel model = ColorModel::Rgb;
  J_COLOR_SPACE out_space = JCS_RGB;
  switch (d.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: model = ColorModel::Gray, out_space = JCS_GRAYSCALE; break;
    case JCS_YCCK: model = ColorModel::Cmyk, out_space = JCS_CMYK; break;  // converted below: libjpeg keeps YCCK as is
    case JCS_CMYK: model = ColorModel::Cmyk, out_space = JCS_CMYK; break;
    default: break;
  }
  const bool ycck = d.cinfo.jpeg_color_space == JCS_YCCK;
  if (ycck) out_space = JCS_YCCK;
  if (auto r = limits.check_image(width, height, model, SampleType::U8); !r) return std::unexpected(r.error());
  if (walk->scan_bytes < std::uint64_t{width} * height / 2048)
    return std::unexpected(malformed(fmt::format("{} is too short for the frame it declares",
                                                 walk->truncated ? "the truncated scan" : "the scan data")));
  const std::size_t ch = channels(model);
  auto pixels = try_zeroed_buffer(std::uint64_t{width} * height * ch);
  if (!pixels) return std::unexpected(pixels.error());
  if (!read_pixels(d, out_space, pixels->data(), std::size_t{width} * ch, height)) {
    // A truncated file that libjpeg gave up on keeps what it decoded only when the walk saw it end early.
    if (!walk->truncated) return std::unexpected(malformed(d.err.message));
  }
  if (d.cinfo.output_components != static_cast<int>(ch) && !walk->truncated)
    return std::unexpected(malformed("short pixel buffer"));
  auto& px = *pixels;
  if (ycck) {
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
      const float y = px[i], cb = px[i + 1] - 128.0f, cr = px[i + 2] - 128.0f;
      px[i] = clamp_round(y + 1.402f * cr);
      px[i + 1] = clamp_round(y - 0.344136f * cb - 0.714136f * cr);
      px[i + 2] = clamp_round(y + 1.772f * cb);
      px[i + 3] = static_cast<std::uint8_t>(255 - px[i + 3]);
    }
  } else if (model == ColorModel::Cmyk && info.adobe) {
    for (auto& v : px) v = static_cast<std::uint8_t>(255 - v);
  }
  auto img = RasterImage::make(width, height, model, SampleType::U8, std::move(px));
  if (!img) return img;
  img->icc_profile = std::move(info.icc);
  img->metadata.exif = std::move(info.exif);
  img->metadata.xmp = std::move(info.xmp);
  img->metadata.photoshop_resources = std::move(info.photoshop);
  img->metadata.resolution_dpi = info.resolution;
  if (walk->truncated) img->notes.push_back(note::Truncated{ImageFormat::Jpeg});
  return img;
}

}  // namespace image_codecs::jpeg
