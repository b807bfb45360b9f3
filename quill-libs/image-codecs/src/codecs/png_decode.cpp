// PNG branch of the decoder: libpng reads, unfilters and expands the pixels; the ancillary chunks are read from
// the bytes under the caller's budget (png_chunks.cpp). Sizes are checked before the pixel buffer is reserved.
#include <fmt/format.h>
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <new>

#include "codecs/codecs.hpp"
#include "codecs/text_util.hpp"
#include "codecs/png_chunks.hpp"

namespace image_codecs::png {
namespace {

struct Reader {
  Bytes bytes;
  std::size_t pos = 0;
  char message[256] = {};
  bool limit_hit = false;
};

void on_error(png_structp png, png_const_charp msg) {
  auto* r = static_cast<Reader*>(png_get_error_ptr(png));
  std::snprintf(r->message, sizeof r->message, "%s", msg ? msg : "PNG error");
  if (msg && (std::strstr(msg, "memory") || std::strstr(msg, "limit") || std::strstr(msg, "too large")))
    r->limit_hit = true;
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

void read_fn(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (r->bytes.size() - r->pos < n) png_error(png, "the file ends inside a chunk");
  std::memcpy(out, r->bytes.data() + r->pos, n);
  r->pos += n;
}

struct Header {
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, color_type = 0, interlace = 0;
  png_size_t rowbytes = 0;
  int out_color_type = 0, out_depth = 0;
};

// Stage of the read that failed inside libpng, to word the error.
enum class Stage { Header, Rows };

// Everything that can longjmp lives here; no object with a destructor is created in this frame.
bool read_header(png_structp png, png_infop info, Header& h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_get_IHDR(png, info, &h.width, &h.height, &h.bit_depth, &h.color_type, &h.interlace, nullptr, nullptr);
  return true;
}

bool setup_frame(png_structp png, png_infop info, Header& h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_expand(png);  // palette to RGB(A), tRNS to alpha, small depths to 8 bits
  if (h.interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
  png_read_update_info(png, info);
  h.out_color_type = png_get_color_type(png, info);
  h.out_depth = png_get_bit_depth(png, info);
  h.rowbytes = png_get_rowbytes(png, info);
  return true;
}

bool read_rows(png_structp png, std::uint8_t* base, std::size_t rowbytes, png_uint_32 height, bool interlaced) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int passes = interlaced ? png_set_interlace_handling(png) : 1;
  for (int p = 0; p < passes; ++p)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, base + y * rowbytes, nullptr);
  return true;
}

bool finish(png_structp png, png_infop end) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_end(png, end);
  return true;
}

CodecError decode_error(const Reader& r) {
  if (r.limit_hit) return CodecError::limit("PNG decoder memory limit");
  return CodecError::malformed(ImageFormat::Png, r.message[0] ? r.message : "PNG error");
}


struct PngHandles {
  png_structp png = nullptr;
  png_infop info = nullptr, end = nullptr;
  ~PngHandles() { png_destroy_read_struct(&png, info ? &info : nullptr, end ? &end : nullptr); }
};

}  // namespace

CodecResult<RasterImage> decode(Bytes bytes, const DecodeLimits& limits) {
  Reader reader{bytes, 0, {}, false};
  PngHandles h;
  h.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, on_error, on_warning);
  if (!h.png) return std::unexpected(CodecError::limit("PNG decoder memory limit"));
  h.info = png_create_info_struct(h.png);
  h.end = png_create_info_struct(h.png);
  if (!h.info || !h.end) return std::unexpected(CodecError::limit("PNG decoder memory limit"));
  png_set_read_fn(h.png, &reader, read_fn);
  png_set_user_limits(h.png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_chunk_malloc_max(h.png, static_cast<png_alloc_size_t>(std::min<std::uint64_t>(limits.max_alloc, PNG_SIZE_MAX)));
  // Text and profiles are read from the bytes by our own code, under the caller's budget.
  png_set_keep_unknown_chunks(h.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  static const png_byte kSkip[] = "tEXt\0zTXt\0iTXt\0iCCP\0eXIf\0sPLT\0";
  png_set_keep_unknown_chunks(h.png, PNG_HANDLE_CHUNK_NEVER, kSkip, 6);

  Header hd;
  if (!read_header(h.png, h.info, hd)) return std::unexpected(decode_error(reader));
  if (auto r = limits.check_dimensions(hd.width, hd.height); !r) return std::unexpected(r.error());
  const unsigned spp = hd.color_type == 4 ? 2 : hd.color_type == 2 ? 3 : hd.color_type == 6 ? 4 : 1;
  const std::uint64_t bits = saturating_mul(saturating_mul(std::uint64_t{hd.width} * hd.height, spp), hd.bit_depth);
  const std::uint64_t need = bits / 8 + (bits % 8 != 0);
  if (auto r = DecodeLimits::check_file_holds(need, bytes.size(), 1100); !r) return std::unexpected(r.error());
  if (!setup_frame(h.png, h.info, hd)) return std::unexpected(decode_error(reader));

  ColorModel model;
  switch (hd.out_color_type) {
    case PNG_COLOR_TYPE_GRAY: model = ColorModel::Gray; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: model = ColorModel::GrayA; break;
    case PNG_COLOR_TYPE_RGB: model = ColorModel::Rgb; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: model = ColorModel::Rgba; break;
    default: return std::unexpected(CodecError::malformed(ImageFormat::Png, "palette was not expanded"));
  }
  if (hd.out_depth != 8 && hd.out_depth != 16)
    return std::unexpected(CodecError::malformed(ImageFormat::Png, fmt::format("unexpected output bit depth {}", hd.out_depth)));
  const SampleType type = hd.out_depth == 16 ? SampleType::U16 : SampleType::U8;

  const auto row = checked_image_bytes(hd.width, 1, std::uint64_t{channels(model)} * bytes_per_sample(type));
  if (!row) return std::unexpected(CodecError::malformed(ImageFormat::Png, "image too large"));
  if (auto r = limits.check_image(hd.width, hd.height, model, type); !r) return std::unexpected(r.error());
  const auto total = checked_image_bytes(hd.rowbytes, hd.height, 1);
  if (!total || hd.rowbytes < *row) return std::unexpected(CodecError::malformed(ImageFormat::Png, "image too large"));
  if (*total > limits.max_alloc) return std::unexpected(CodecError::limit("PNG output exceeds max_alloc"));
  ByteBuffer pixels;
  try {
    pixels.resize(static_cast<std::size_t>(*total));
  } catch (const std::bad_alloc&) {
    return std::unexpected(CodecError::limit(fmt::format("cannot allocate {} bytes for the image", *total)));
  }
  if (!read_rows(h.png, pixels.data(), hd.rowbytes, hd.height, hd.interlace != PNG_INTERLACE_NONE)) {
    if (std::strstr(reader.message, "ends inside") || std::strstr(reader.message, "Not enough image data"))
      return std::unexpected(CodecError::malformed(ImageFormat::Png, "the image data ended early"));
    return std::unexpected(decode_error(reader));
  }
  if (!finish(h.png, h.end) && reader.limit_hit) return std::unexpected(CodecError::limit("PNG decoder memory limit"));

  if (type == SampleType::U16)
    for (std::size_t i = 0; i + 1 < pixels.size(); i += 2) std::swap(pixels[i], pixels[i + 1]);
  auto chunks = read_chunks(bytes, limits.max_alloc);
  if (!chunks) return std::unexpected(chunks.error());
  auto img = RasterImage::make(hd.width, hd.height, model, type, std::move(pixels));
  if (!img) return img;
  img->icc_profile = std::move(chunks->icc);
  img->metadata.exif = std::move(chunks->exif);
  img->metadata.xmp = std::move(chunks->xmp);
  img->metadata.text = std::move(chunks->text);
  img->metadata.content_light_level = chunks->clli;
  img->cicp = chunks->cicp;
  if (chunks->phys) img->metadata.resolution_dpi = std::pair{ppm_to_dpi(chunks->phys->first), ppm_to_dpi(chunks->phys->second)};
  if (chunks->image_count && *chunks->image_count >= 2) {
    const auto n = *chunks->image_count;
    img->notes.push_back(note::FrameCount{n <= UINT32_MAX ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(n)) : std::nullopt});
  }
  return img;
}

}  // namespace image_codecs::png
