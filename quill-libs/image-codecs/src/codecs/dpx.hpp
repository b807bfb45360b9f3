#pragma once
// What the DPX reader and writer and the Cineon reader and writer share: the row unpacker, line sizes, sample
// scaling and the header's text fields.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codecs/codecs.hpp"

namespace image_codecs::dpx {

constexpr std::size_t kHeaderSize = 2048;

// A 16-bit or 32-bit number of the file's byte order; the caller has checked the bytes are there.
inline std::uint32_t read_u16(Bytes b, std::size_t at, bool big) {
  return big ? (std::uint32_t{b[at]} << 8 | b[at + 1]) : (std::uint32_t{b[at + 1]} << 8 | b[at]);
}
inline std::uint32_t read_u32(Bytes b, std::size_t at, bool big) {
  return big ? (std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3])
             : (std::uint32_t{b[at + 3]} << 24 | std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 1]} << 8 | b[at]);
}
inline void put_be16(ByteBuffer& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v >> 8);
  out[at + 1] = static_cast<std::uint8_t>(v);
}
inline void put_be32(ByteBuffer& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
inline void append_be32(ByteBuffer& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * i)));
}

// Bytes of one line of n samples (before end-of-line padding).
std::uint64_t line_bytes(std::uint64_t n, unsigned bits, unsigned packing);
// Fills out[0..n) from the line's bytes; "truncated image data" of `format` when they run out.
CodecStatus unpack_row(Bytes line, bool big_endian, unsigned bits, unsigned packing, std::uint16_t* out, std::size_t n,
                       ImageFormat format);
// v * 65535 / m rounded half up, at most 65535.
void scale_to_16(std::vector<std::uint16_t>& samples, std::uint32_t m);
// 16-bit samples down to `bits` bits, rounded to nearest.
void scale_from_16(std::vector<std::uint16_t>& samples, unsigned bits);
// Three 10-bit samples to a 32-bit unit, first at bits 22-31 (filled method A); a short last group leaves zeros.
void append_packed10(ByteBuffer& out, const std::uint16_t* samples, std::size_t n);

// A zeroed header with the magic and the data offset, room reserved for `line` x `height` data bytes; the errors
// of too large a file ("... for a {name} file (4 GiB)") and of no memory are Encode errors of `format`.
CodecResult<ByteBuffer> start_file(std::uint64_t line, std::uint32_t height, Bytes magic, ImageFormat format,
                                   std::string_view name);

std::vector<std::pair<std::string, std::string>> read_text_metadata(Bytes header, bool big_endian, std::uint8_t transfer,
                                                                    std::uint8_t colorimetric);
std::string ascii_field(std::string_view text, std::size_t k);
std::uint8_t metadata_code(const EncodeOptions& options, const RasterImage& image, std::string_view key);

}  // namespace image_codecs::dpx
