#pragma once
// The caller's decoding limits and the small checks every decoder runs before it reserves memory.
#include <cstdint>

#include "image_codecs/image.hpp"

namespace image_codecs {

struct DecodeLimits {
  std::uint64_t max_pixels = UINT64_MAX;
  std::uint64_t max_alloc = UINT64_MAX;
  std::uint32_t max_width = UINT32_MAX;
  std::uint32_t max_height = UINT32_MAX;
  bool keep_orientation = false;

  CodecStatus check_dimensions(std::uint32_t width, std::uint32_t height) const;
  CodecStatus check_bytes(std::uint32_t width, std::uint32_t height, std::uint64_t bytes_per_pixel) const;
  CodecStatus check_image(std::uint32_t width, std::uint32_t height, ColorModel model, SampleType type) const;
  static CodecStatus check_file_holds(std::uint64_t needed, std::uint64_t available, std::uint64_t ratio);
};

// n zero bytes, or LimitExceeded when the memory cannot be had.
CodecResult<ByteBuffer> try_zeroed_buffer(std::uint64_t n);

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b);

}  // namespace image_codecs
