// PNG encoding. Chunks are written here; zlib deflates. Large images are filtered and compressed in bands on the
// task pool, smaller ones in one band on the caller's thread.
#include <fmt/format.h>
#include <zlib.h>

#include <new>

#include "codecs/codecs.hpp"
#include "codecs/png_write.hpp"

namespace image_codecs::png {
namespace {

void put_be32(ByteBuffer& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

ByteBuffer big_endian_copy(const ByteBuffer& px) {
  ByteBuffer out(px);
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
  return out;
}

// One zlib stream over `raw` at `level`.
std::optional<ByteBuffer> zlib_stream(const ByteBuffer& raw, int level) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  ByteBuffer out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level) != Z_OK) return std::nullopt;
  out.resize(size);
  return out;
}

std::optional<ByteBuffer> interlaced_data(const std::uint8_t* px, std::uint32_t w, std::uint32_t h, std::size_t bpp,
                                          int level) {
  static constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  ByteBuffer raw;
  try {
    raw.reserve(std::size_t{w} * h * bpp + 7 * std::size_t{h});
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  for (const auto& p : kPass) {
    if (static_cast<std::uint32_t>(p[0]) >= w || static_cast<std::uint32_t>(p[1]) >= h) continue;
    for (std::uint32_t y = p[1]; y < h; y += p[3]) {
      raw.push_back(0);
      for (std::uint32_t x = p[0]; x < w; x += p[2]) {
        const std::uint8_t* s = px + (std::size_t{y} * w + x) * bpp;
        raw.insert(raw.end(), s, s + bpp);
      }
    }
  }
  return zlib_stream(raw, level);
}

// The zlib stream of the bands: header, bands in order, combined Adler-32.
ByteBuffer assemble(const std::vector<CompressedBand>& bands, std::uint8_t compression, bool with_header,
                    std::uint32_t& adler, bool with_trailer) {
  std::size_t size = 6;
  for (const auto& b : bands) size += b.data.size();
  ByteBuffer out;
  out.reserve(size);
  if (with_header) out.insert(out.end(), {0x78, zlib_second_byte(compression)});
  for (const auto& b : bands) {
    out.insert(out.end(), b.data.begin(), b.data.end());
    adler = adler32_combine(adler, b.adler, b.filtered);
  }
  if (with_trailer) put_be32(out, adler);
  return out;
}

}  // namespace

CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& o) {
  RasterImage converted;
  const RasterImage* src = &in_layout(image, type, model, converted);
  auto header = header_chunks(*src, src->height, type, model, o);
  if (!header) return header;
  ByteBuffer out = std::move(*header);
  ByteBuffer swapped;
  const std::uint8_t* px = src->pixels.data();
  if (type == SampleType::U16) {
    swapped = big_endian_copy(src->pixels);
    px = swapped.data();
  }
  const std::size_t bpp = src->bytes_per_pixel(), stride = bpp * src->width;
  const int level = 3 * std::min<int>(o.compression, 3);
  if (o.interlace) {
    auto data = interlaced_data(px, src->width, src->height, bpp, level);
    if (!data) return std::unexpected(CodecError::encode(ImageFormat::Png, "not enough memory for PNG rows"));
    put_idat(out, data->data(), data->size());
  } else {
    const std::size_t total = stride * src->height;
    const bool parallel = total >= 0x400000 && o.compression != 0;
    std::optional<std::vector<CompressedBand>> bands;
    if (o.compression == 0) {
      // Stored blocks without row filtering.
      ByteBuffer raw;
      raw.reserve(total + src->height);
      for (std::uint32_t y = 0; y < src->height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), px + y * stride, px + (y + 1) * stride);
      }
      auto data = zlib_stream(raw, 0);
      if (!data) return std::unexpected(CodecError::encode(ImageFormat::Png, "not enough memory for PNG output"));
      put_idat(out, data->data(), data->size());
    } else {
      const unsigned threads = parallel ? thread_count() : 1;
      const std::size_t rows_per_band = parallel ? rows_per_band_for(stride) : src->height;
      bands = compress_bands(px, total, nullptr, stride, bpp, rows_per_band, level, true, threads);
      if (!bands) return std::unexpected(CodecError::encode(ImageFormat::Png, "not enough memory for PNG output"));
      std::uint32_t adler = 1;
      const ByteBuffer stream = assemble(*bands, o.compression, true, adler, true);
      put_idat(out, stream.data(), stream.size());
    }
  }
  put_chunk(out, "IEND", nullptr, 0);
  return out;
}

CodecResult<PngBandWriter> PngBandWriter::begin(PngSink sink, const RasterImage& templ, std::uint32_t height,
                                                const EncodeOptions& o) {
  if (o.interlace)
    return std::unexpected(CodecError::unsupported(ImageFormat::Png, "an interlaced PNG can't be written a band of rows at a time"));
  if (height == 0 || templ.width == 0) return std::unexpected(CodecError::invalid("cannot encode an empty image"));
  const auto [type, model] = encodable_layout(templ, ImageFormat::Png, o);
  auto header = header_chunks(templ, height, type, model, o);
  if (!header) return std::unexpected(header.error());
  if (!sink(header->data(), header->size()))
    return std::unexpected(CodecError::encode(ImageFormat::Png, "the PNG header could not be written"));
  PngBandWriter w;
  w.sink_ = std::move(sink);
  w.width_ = templ.width;
  w.height_ = height;
  w.sample_type_ = type;
  w.color_model_ = model;
  w.compression_ = std::min<std::uint8_t>(o.compression, 3);
  return w;
}

CodecStatus PngBandWriter::write_band(const RasterImage& band) {
  if (band.width != width_)
    return std::unexpected(CodecError::invalid(fmt::format("a {} px wide band for a {} px wide image", band.width, width_)));
  if (std::uint64_t{rows_received_} + band.height > height_)
    return std::unexpected(CodecError::invalid(fmt::format("more than the image's {} rows", height_)));
  RasterImage converted;
  const RasterImage* src = &band;
  if (band.sample_type != sample_type_ || band.color_model != color_model_) {
    converted = band.convert(color_model_, sample_type_);
    src = &converted;
  }
  const std::size_t at = pending_.size();
  try {
    pending_.insert(pending_.end(), src->pixels.begin(), src->pixels.end());
  } catch (const std::bad_alloc&) {
    return std::unexpected(CodecError::encode(ImageFormat::Png, "not enough memory for a band of rows"));
  }
  if (sample_type_ == SampleType::U16)
    for (std::size_t i = at; i + 1 < pending_.size(); i += 2) std::swap(pending_[i], pending_[i + 1]);
  rows_received_ += band.height;
  const bool final_call = rows_received_ == height_;
  const std::size_t bpp = channels(color_model_) * bytes_per_sample(sample_type_), row_bytes = bpp * width_;
  const std::size_t per_band = rows_per_band_for(row_bytes);
  std::size_t n = pending_.size() / row_bytes;
  if (!final_call) n -= n % per_band;
  if (n == 0) return {};
  std::vector<CompressedBand> bands;
  if (n > 0) {
    auto compressed = compress_bands(pending_.data(), n * row_bytes, previous_row_.empty() ? nullptr : previous_row_.data(),
                                     row_bytes, bpp, per_band, 3 * compression_, final_call, thread_count());
    if (!compressed) return std::unexpected(CodecError::encode(ImageFormat::Png, "a band of rows could not be compressed"));
    bands = std::move(*compressed);
  }
  ByteBuffer data = assemble(bands, compression_, !zlib_header_written_, adler_, final_call);
  zlib_header_written_ = true;
  ByteBuffer chunks;
  put_idat(chunks, data.data(), data.size());
  if (!chunks.empty() && !sink_(chunks.data(), chunks.size()))
    return std::unexpected(CodecError::encode(ImageFormat::Png, "the PNG data could not be written"));
  if (n > 0) {
    previous_row_.assign(pending_.begin() + static_cast<std::ptrdiff_t>((n - 1) * row_bytes),
                         pending_.begin() + static_cast<std::ptrdiff_t>(n * row_bytes));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n * row_bytes));
  }
  return {};
}

CodecStatus PngBandWriter::finish() {
  const bool complete = rows_received_ == height_ && pending_.empty();
  pending_.clear();
  pending_.shrink_to_fit();
  previous_row_.clear();
  previous_row_.shrink_to_fit();
  if (!complete)
    return std::unexpected(CodecError::invalid(fmt::format("{} of the image's {} rows were written", rows_received_, height_)));
  ByteBuffer iend;
  put_chunk(iend, "IEND", nullptr, 0);
  if (!sink_(iend.data(), iend.size())) return std::unexpected(CodecError::encode(ImageFormat::Png, "the PNG end could not be written"));
  finished_ = true;
  return {};
}

}  // namespace image_codecs::png
