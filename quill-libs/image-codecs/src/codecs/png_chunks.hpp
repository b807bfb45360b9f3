#pragma once
// The ancillary chunks of a PNG file read straight from its bytes: text under a byte budget, ICC, EXIF, pHYs,
// cICP, cLLI and the animation control.
#include "image_codecs/image.hpp"

namespace image_codecs::png {

struct PngChunks {
  std::vector<std::pair<std::string, std::string>> text;  // tEXt, then zTXt, then iTXt entries
  std::optional<std::string> xmp;
  std::optional<ByteBuffer> icc;
  std::optional<ByteBuffer> exif;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> phys;  // pixels per metre (unit 1 only)
  std::optional<Cicp> cicp;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> clli;
  std::optional<std::uint64_t> image_count;  // from acTL
};

CodecResult<PngChunks> read_chunks(Bytes file, std::uint64_t max_alloc);

// Raw deflate or zlib inflation into at most `limit` bytes; none on a damaged stream, `over` set past the limit.
std::optional<ByteBuffer> inflate_bounded(Bytes data, std::uint64_t limit, bool& over);

}  // namespace image_codecs::png
