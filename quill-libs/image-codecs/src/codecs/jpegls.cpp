// JPEG-LS through CharLS: the frame is checked against the limits before any plane is reserved; samples of 2 to
// 16 bits are scaled to 8 or 16. Writing is lossless, one frame, one scan per component.
#include <charls/charls.h>
#include <fmt/format.h>

#include <memory>

#include "codecs/codecs.hpp"

namespace image_codecs::jpegls {
namespace {

struct DecoderCloser {
  void operator()(charls_jpegls_decoder* d) const { charls_jpegls_decoder_destroy(d); }
};
struct EncoderCloser {
  void operator()(charls_jpegls_encoder* e) const { charls_jpegls_encoder_destroy(e); }
};

constexpr auto kOk = charls::jpegls_errc::success;

// Interleaved pixels to planes one after the other, or back.
ByteBuffer reorder(const ByteBuffer& in, std::size_t n, std::size_t ch, std::size_t bps, bool to_planes) {
  ByteBuffer out(in.size());
  for (std::size_t c = 0; c < ch; ++c)
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t planar = (c * n + i) * bps, interleaved = (i * ch + c) * bps;
      for (std::size_t k = 0; k < bps; ++k)
        out[to_planes ? planar + k : interleaved + k] = in[to_planes ? interleaved + k : planar + k];
    }
  return out;
}

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::JpegLs, std::move(m)); }
CodecError failed(std::string m) { return CodecError::encode(ImageFormat::JpegLs, std::move(m)); }

}  // namespace

CodecResult<RasterImage> decode(Bytes b, const DecodeLimits& limits) {
  if (!is_jpegls(b)) return std::unexpected(bad("not a JPEG-LS file"));
  // The library spins for seconds when a damaged scan runs into the end of the buffer instead of a marker, so a
  // file that does not end in EOI is handed over with one: the scan then stops at the file's end, as it should.
  ByteBuffer terminated;
  if (b.size() < 2 || b[b.size() - 2] != 0xFF || b[b.size() - 1] != 0xD9) {
    terminated.assign(b.begin(), b.end());
    terminated.insert(terminated.end(), {0xFF, 0xD9});
    b = Bytes(terminated.data(), terminated.size());
  }
  std::unique_ptr<charls_jpegls_decoder, DecoderCloser> dec(charls_jpegls_decoder_create());
  if (!dec) return std::unexpected(bad("pixel buffer is too large"));
  charls_frame_info info{};
  if (auto ec = charls_jpegls_decoder_set_source_buffer(dec.get(), b.data(), b.size()); ec != kOk)
    return std::unexpected(bad(charls_get_error_message(ec)));
  if (auto ec = charls_jpegls_decoder_read_header(dec.get()); ec != kOk)
    return std::unexpected(bad(charls_get_error_message(ec)));
  if (auto ec = charls_jpegls_decoder_get_frame_info(dec.get(), &info); ec != kOk)
    return std::unexpected(bad(charls_get_error_message(ec)));
  if (info.bits_per_sample < 2 || info.bits_per_sample > 16 || (info.component_count != 1 && info.component_count != 3))
    return std::unexpected(bad("unsupported frame header"));
  const ColorModel model = info.component_count == 1 ? ColorModel::Gray : ColorModel::Rgb;
  const SampleType type = info.bits_per_sample >= 9 ? SampleType::U16 : SampleType::U8;
  if (auto r = limits.check_image(info.width, info.height, model, type); !r) return std::unexpected(r.error());
  // The library decodes 2 to 8 bits into bytes and 9 to 16 bits into 16-bit samples: the same size as the output.
  auto px = try_zeroed_buffer(std::uint64_t{info.width} * info.height * info.component_count * bytes_per_sample(type));
  if (!px) return std::unexpected(px.error());
  if (auto ec = charls_jpegls_decoder_decode_to_buffer(dec.get(), px->data(), px->size(), 0); ec != kOk)
    return std::unexpected(bad(charls_get_error_message(ec)));
  charls_interleave_mode mode = charls::interleave_mode::sample;
  if (charls_jpegls_decoder_get_interleave_mode(dec.get(), &mode) != kOk) return std::unexpected(bad("unsupported frame header"));
  if (mode == charls::interleave_mode::none && info.component_count == 3) {  // planes come one after the other
    *px = reorder(*px, std::size_t{info.width} * info.height, 3, bytes_per_sample(type), false);
  }
  const unsigned p = static_cast<unsigned>(info.bits_per_sample);
  const std::uint32_t max = (1u << p) - 1;
  if (type == SampleType::U8 && p != 8) {
    for (auto& v : *px) v = static_cast<std::uint8_t>(std::min<std::uint32_t>(v, max) * 255 / max);
  } else if (type == SampleType::U16 && p != 16) {
    for (std::size_t i = 0; i + 1 < px->size(); i += 2) {
      const std::uint32_t v = std::min<std::uint32_t>((*px)[i] | (*px)[i + 1] << 8, max);
      const auto s = static_cast<std::uint16_t>((v << (16 - p)) | (v >> (2 * p - 16)));
      (*px)[i] = static_cast<std::uint8_t>(s);
      (*px)[i + 1] = static_cast<std::uint8_t>(s >> 8);
    }
  }
  return RasterImage::make(info.width, info.height, model, type, std::move(*px));
}

CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model) {
  RasterImage converted;
  const RasterImage& src = in_layout(image, type, model, converted);
  if (model != ColorModel::Gray && model != ColorModel::Rgb)
    return std::unexpected(failed(fmt::format("no JPEG-LS layout for {}", color_model_name(model))));
  if (type != SampleType::U8 && type != SampleType::U16)
    return std::unexpected(failed(fmt::format("JPEG-LS stores 8 or 16 bits per sample, not {}", sample_type_name(type))));
  if (src.width > 65535 || src.height > 65535)
    return std::unexpected(failed(fmt::format("dimensions exceed 65535x65535: {}x{}", src.width, src.height)));
  std::unique_ptr<charls_jpegls_encoder, EncoderCloser> enc(charls_jpegls_encoder_create());
  if (!enc) return std::unexpected(failed("invalid coding parameters"));
  const charls_frame_info info{src.width, src.height, type == SampleType::U8 ? 8 : 16, static_cast<std::int32_t>(channels(model))};
  if (charls_jpegls_encoder_set_frame_info(enc.get(), &info) != kOk ||
      charls_jpegls_encoder_set_interleave_mode(enc.get(), charls::interleave_mode::none) != kOk)
    return std::unexpected(failed("invalid coding parameters"));
  // Our pixels are interleaved; the library takes planes in "none" interleave mode.
  const ByteBuffer planes = reorder(src.pixels, std::size_t{src.width} * src.height, channels(model), bytes_per_sample(type), true);
  std::size_t estimate = 0;
  if (charls_jpegls_encoder_get_estimated_destination_size(enc.get(), &estimate) != kOk)
    return std::unexpected(failed("invalid coding parameters"));
  ByteBuffer out(estimate);
  if (charls_jpegls_encoder_set_destination_buffer(enc.get(), out.data(), out.size()) != kOk)
    return std::unexpected(failed("invalid coding parameters"));
  if (auto ec = charls_jpegls_encoder_encode_from_buffer(enc.get(), planes.data(), planes.size(), 0); ec != kOk)
    return std::unexpected(failed(charls_get_error_message(ec)));
  std::size_t written = 0;
  if (charls_jpegls_encoder_get_bytes_written(enc.get(), &written) != kOk) return std::unexpected(failed("invalid coding parameters"));
  out.resize(written);
  return out;
}

}  // namespace image_codecs::jpegls
