#pragma once
// The chunk side of PNG writing shared by the whole-image encoder and the band writer.
#include "image_codecs/png.hpp"

namespace image_codecs::png {

void put_chunk(ByteBuffer& out, const char type[4], const std::uint8_t* data, std::size_t size);
// Signature, IHDR and the ancillary chunks before the image data, built from `image`'s profile and metadata.
CodecResult<ByteBuffer> header_chunks(const RasterImage& image, std::uint32_t height, SampleType type, ColorModel model,
                                      const EncodeOptions& options);
// IDAT chunks of at most 1 GiB each.
void put_idat(ByteBuffer& out, const std::uint8_t* data, std::size_t size);
std::uint8_t zlib_second_byte(std::uint8_t compression);
unsigned thread_count();

}  // namespace image_codecs::png
