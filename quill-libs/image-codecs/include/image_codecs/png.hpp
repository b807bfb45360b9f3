#pragma once
// PNG writing: the whole-image encoder, the band compressor it shares, and the streaming band writer that writes
// a picture a band of rows at a time without ever holding all of it.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "image_codecs/codec.hpp"

namespace image_codecs::png {

CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& options);

struct CompressedBand {
  ByteBuffer data;              // raw deflate bytes
  std::uint64_t filtered = 0;   // filtered bytes the band holds
  std::uint32_t adler = 1;      // Adler-32 of those bytes
};

// Filters and deflates rows in independent bands on the task pool; the bands concatenate into one deflate stream.
// None when a band fails (the caller then takes another path).
std::optional<std::vector<CompressedBand>> compress_bands(const std::uint8_t* pixels, std::size_t total,
                                                          const std::uint8_t* previous_row, std::size_t stride,
                                                          std::size_t bytes_per_pixel, std::size_t rows_per_band,
                                                          int level, bool finish_last, unsigned threads);

// Appends the filter-type byte and the filtered row with the smallest sum of absolute differences.
void filter_row(const std::uint8_t* row, const std::uint8_t* previous_row, std::size_t stride, std::size_t bpp,
                std::uint8_t* scratch, ByteBuffer& output);

std::uint32_t adler32_combine(std::uint32_t a, std::uint32_t b, std::uint64_t b_length);
std::size_t rows_per_band_for(std::size_t row_bytes);

// Receives the bytes of the file as they are written; false reports a write failure.
using PngSink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

class PngBandWriter {
 public:
  static CodecResult<PngBandWriter> begin(PngSink sink, const RasterImage& templ, std::uint32_t height,
                                          const EncodeOptions& options);
  CodecStatus write_band(const RasterImage& band);
  CodecStatus finish();  // the writer is spent afterwards

 private:
  PngSink sink_;
  std::uint32_t width_ = 0, height_ = 0, rows_received_ = 0, adler_ = 1;
  SampleType sample_type_ = SampleType::U8;
  ColorModel color_model_ = ColorModel::Rgba;
  bool zlib_header_written_ = false, finished_ = false;
  std::uint8_t compression_ = 2;
  ByteBuffer pending_, previous_row_;
};

}  // namespace image_codecs::png
