#include "image_codecs/limits.hpp"

#include <fmt/format.h>

#include <new>

namespace image_codecs {

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  return __builtin_mul_overflow(a, b, &r) ? UINT64_MAX : r;
}

CodecStatus DecodeLimits::check_dimensions(std::uint32_t width, std::uint32_t height) const {
  if (width == 0 || height == 0) return std::unexpected(CodecError::invalid(fmt::format("zero-sized image {}x{}", width, height)));
  if (width > max_width || height > max_height)
    return std::unexpected(CodecError::limit(
        fmt::format("dimensions {}x{} exceed max {}x{}", width, height, max_width, max_height)));
  const std::uint64_t px = std::uint64_t{width} * height;
  if (px > max_pixels) return std::unexpected(CodecError::limit(fmt::format("{} pixels exceed max {}", px, max_pixels)));
  return {};
}

CodecStatus DecodeLimits::check_bytes(std::uint32_t width, std::uint32_t height, std::uint64_t bpp) const {
  if (auto r = check_dimensions(width, height); !r) return r;
  const std::uint64_t bytes = saturating_mul(std::uint64_t{width} * height, bpp);
  if (bytes > max_alloc)
    return std::unexpected(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", bytes, max_alloc)));
  return {};
}

CodecStatus DecodeLimits::check_image(std::uint32_t width, std::uint32_t height, ColorModel model, SampleType type) const {
  return check_bytes(width, height, std::uint64_t{channels(model)} * bytes_per_sample(type));
}

CodecStatus DecodeLimits::check_file_holds(std::uint64_t needed, std::uint64_t available, std::uint64_t ratio) {
  std::uint64_t limit = saturating_mul(available, ratio);
  limit = limit > UINT64_MAX - 1048576 ? UINT64_MAX : limit + 1048576;
  if (needed > limit)
    return std::unexpected(
        CodecError::limit(fmt::format("a {} byte file cannot hold {} bytes of image data", available, needed)));
  return {};
}

CodecResult<ByteBuffer> try_zeroed_buffer(std::uint64_t n) {
  ByteBuffer out;
  if (n == 0) return out;
  try {
    if (n > out.max_size()) throw std::bad_alloc();
    out.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return std::unexpected(CodecError::limit(fmt::format("cannot allocate {} elements for the image", n)));
  }
  return out;
}

}  // namespace image_codecs
