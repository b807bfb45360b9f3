// Stored width and height of PNG, JPEG, TIFF and BMP files, read from their headers alone.
#include <fmt/format.h>

#include <cstdlib>

#include "codecs/codecs.hpp"
#include "metadata/metadata.hpp"

namespace image_codecs {
namespace {

using Size = std::pair<std::uint32_t, std::uint32_t>;
std::uint32_t be32(Bytes b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

CodecResult<Size> fail(ImageFormat f, const char* m) { return std::unexpected(CodecError::malformed(f, m)); }

CodecResult<Size> png_size(Bytes b) {
  if (b.size() < 24 || std::string_view(reinterpret_cast<const char*>(b.data() + 12), 4) != "IHDR")
    return fail(ImageFormat::Png, "missing IHDR chunk");
  const std::uint32_t w = be32(b, 16), h = be32(b, 20);
  if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return fail(ImageFormat::Png, "image size out of range");
  return Size{w, h};
}

CodecResult<Size> jpeg_size(Bytes b) {
  std::size_t pos = 2;
  while (pos + 1 < b.size()) {
    if (b[pos] != 0xFF) return fail(ImageFormat::Jpeg, "marker expected");
    const std::uint8_t m = b[pos + 1];
    if (m == 0xFF) { ++pos; continue; }
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) { pos += 2; continue; }
    if (m == 0xD9 || m == 0xDA) break;
    if (pos + 4 > b.size()) break;
    const std::size_t len = std::size_t{b[pos + 2]} << 8 | b[pos + 3];
    if (len < 2) return fail(ImageFormat::Jpeg, "bad segment length");
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      if (len < 8 || pos + 2 + len > b.size()) break;
      return Size{static_cast<std::uint32_t>(b[pos + 7] << 8 | b[pos + 8]),
                  static_cast<std::uint32_t>(b[pos + 5] << 8 | b[pos + 6])};
    }
    pos += 2 + len;
  }
  return fail(ImageFormat::Jpeg, "no frame header");
}

CodecResult<Size> tiff_size(Bytes b) {
  const auto block = metadata::parse_tiff_header(b);
  if (!block) return fail(ImageFormat::Tiff, "bad TIFF header");
  const auto ifd = metadata::read_tiff_ifd(*block, block->first_ifd);
  if (!ifd) return fail(ImageFormat::Tiff, "unreadable first directory");
  std::optional<std::uint64_t> w, h;
  for (const auto& e : ifd->entries) {
    if (e.tag == 256) w = metadata::tiff_entry_value(*block, e, 0);
    if (e.tag == 257) h = metadata::tiff_entry_value(*block, e, 0);
  }
  if (!w || !h || *w > UINT32_MAX || *h > UINT32_MAX) return fail(ImageFormat::Tiff, "missing image size");
  return Size{static_cast<std::uint32_t>(*w), static_cast<std::uint32_t>(*h)};
}

CodecResult<Size> bmp_size(Bytes b) {
  auto le32 = [&](std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 3]} << 24;
  };
  if (b.size() < 26) return fail(ImageFormat::Bmp, "truncated header");
  const std::uint32_t header = le32(14);
  if (header == 12) return Size{static_cast<std::uint32_t>(b[18] | b[19] << 8), static_cast<std::uint32_t>(b[20] | b[21] << 8)};
  const auto w = static_cast<std::int32_t>(le32(18)), h = static_cast<std::int32_t>(le32(22));
  if (header < 40 || w <= 0 || h == INT32_MIN) return fail(ImageFormat::Bmp, "bad header");
  return Size{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(std::abs(h))};
}

}  // namespace

CodecResult<Size> read_stored_size(ImageFormat format, Bytes bytes, const DecodeLimits& limits) {
  CodecResult<Size> r = std::unexpected(CodecError::unknown_format());
  switch (format) {
    case ImageFormat::Png: r = png_size(bytes); break;
    case ImageFormat::Jpeg: r = jpeg_size(bytes); break;
    case ImageFormat::Tiff: r = tiff_size(bytes); break;
    case ImageFormat::Bmp: r = bmp_size(bytes); break;
    default: break;
  }
  (void)limits;  // the caller checks the read size against its limits
  return r;
}

}  // namespace image_codecs
