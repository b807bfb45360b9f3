// WebP reading and writing through libwebp: the first frame of animations, the ICC, EXIF and XMP chunks, lossless
// or lossy coding, and the metadata chunks added with libwebpmux.
#include <fmt/format.h>
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cmath>
#include <cstring>

#include "codecs/codecs.hpp"
#include "codecs/text_util.hpp"
#include "metadata/metadata.hpp"

namespace image_codecs::webp {
namespace {

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::WebP, std::move(m)); }
CodecError failed(std::string m) { return CodecError::encode(ImageFormat::WebP, std::move(m)); }

struct DemuxCloser {
  void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};

std::optional<ByteBuffer> chunk(WebPDemuxer* d, const char* fourcc) {
  WebPChunkIterator it;
  if (!WebPDemuxGetChunk(d, fourcc, 1, &it)) return std::nullopt;
  ByteBuffer out(it.chunk.bytes, it.chunk.bytes + it.chunk.size);
  WebPDemuxReleaseChunkIterator(&it);
  return out;
}

}  // namespace

CodecResult<RasterImage> decode(Bytes b, const DecodeLimits& limits) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(b.data(), b.size(), &features) != VP8_STATUS_OK) return std::unexpected(bad("not a readable WebP file"));
  const auto w = static_cast<std::uint32_t>(features.width), h = static_cast<std::uint32_t>(features.height);
  if (auto r = limits.check_dimensions(w, h); !r) return std::unexpected(r.error());
  const bool alpha = features.has_alpha || features.has_animation;
  const unsigned ch = alpha ? 4 : 3;
  const std::uint64_t bytes = saturating_mul(std::uint64_t{w} * h, ch);
  if (bytes > limits.max_alloc)
    return std::unexpected(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", bytes, limits.max_alloc)));
  if (auto r = DecodeLimits::check_file_holds(bytes, b.size(), 65536); !r) return std::unexpected(r.error());
  auto pixels = try_zeroed_buffer(bytes);
  if (!pixels) return std::unexpected(pixels.error());
  const WebPData data{b.data(), b.size()};
  std::unique_ptr<WebPDemuxer, DemuxCloser> demux(WebPDemux(&data));
  std::uint32_t frames = 1;
  if (features.has_animation) {
    WebPAnimDecoderOptions opts;
    WebPAnimDecoderOptionsInit(&opts);
    opts.color_mode = MODE_RGBA;
    WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, &opts);
    if (!dec) return std::unexpected(bad("cannot decode the animation"));
    WebPAnimInfo info;
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    const bool ok = WebPAnimDecoderGetInfo(dec, &info) && info.canvas_width == w &&
                    info.canvas_height == h && WebPAnimDecoderGetNext(dec, &frame, &timestamp);
    if (ok) {
      std::memcpy(pixels->data(), frame, pixels->size());
      frames = info.frame_count;
    }
    WebPAnimDecoderDelete(dec);
    if (!ok) return std::unexpected(bad("cannot decode the first frame"));
  } else {
    const int stride = static_cast<int>(w * ch);
    const auto* r = alpha ? WebPDecodeRGBAInto(b.data(), b.size(), pixels->data(), pixels->size(), stride)
                          : WebPDecodeRGBInto(b.data(), b.size(), pixels->data(), pixels->size(), stride);
    if (!r) return std::unexpected(bad("cannot decode the image data"));
  }
  auto img = RasterImage::make(w, h, alpha ? ColorModel::Rgba : ColorModel::Rgb, SampleType::U8, std::move(*pixels));
  if (!img) return img;
  if (demux) {
    img->icc_profile = chunk(demux.get(), "ICCP");
    img->metadata.exif = chunk(demux.get(), "EXIF");
    if (auto x = chunk(demux.get(), "XMP "); x) {
      std::string text(x->begin(), x->end());
      if (valid_utf8(text)) img->metadata.xmp = std::move(text);
    }
  }
  if (frames > 1) img->notes.push_back(note::FrameCount{frames});
  return img;
}

CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& o) {
  RasterImage converted;
  const RasterImage* src = &in_layout(image, type, model, converted);
  if (src->sample_type != SampleType::U8 || (src->color_model != ColorModel::Rgb && src->color_model != ColorModel::Rgba))
    return std::unexpected(failed(fmt::format("unsupported layout {}", color_model_name(src->color_model))));
  if (!o.webp_lossless && (src->width >= 16384 || src->height >= 16384))
    return std::unexpected(failed("lossy WebP holds at most 16383 pixels per side"));
  const bool rgba = src->color_model == ColorModel::Rgba;
  const int w = static_cast<int>(src->width), h = static_cast<int>(src->height), stride = w * (rgba ? 4 : 3);
  std::uint8_t* out = nullptr;
  std::size_t size = 0;
  const float quality = static_cast<float>(std::min<unsigned>(o.webp_quality, 100));
  if (o.webp_lossless) size = rgba ? WebPEncodeLosslessRGBA(src->pixels.data(), w, h, stride, &out)
                                   : WebPEncodeLosslessRGB(src->pixels.data(), w, h, stride, &out);
  else size = rgba ? WebPEncodeRGBA(src->pixels.data(), w, h, stride, quality, &out)
                   : WebPEncodeRGB(src->pixels.data(), w, h, stride, quality, &out);
  if (size == 0) {
    WebPFree(out);
    return std::unexpected(failed("Invalid dimensions"));
  }
  ByteBuffer file(out, out + size);
  WebPFree(out);

  std::optional<ByteBuffer> exif;
  std::string xmp;
  const auto& md = src->metadata;
  if (o.keep_metadata) {
    const auto& r = md.resolution_dpi;
    const bool unusual = r && (std::fabs(r->first - 72) >= 0.01f || std::fabs(r->second - 72) >= 0.01f);
    if (md.exif || unusual) {
      auto e = metadata::exif_for_export(md.exif ? Bytes(*md.exif) : Bytes{}, r, true);
      if (!e.empty()) exif = std::move(e);
    }
    if (md.xmp) xmp = metadata::xmp_for_export(*md.xmp, r);
  }
  const bool icc = o.embed_icc && src->icc_profile && !src->icc_profile->empty();
  if (!icc && !exif && xmp.empty()) return file;
  const WebPData plain{file.data(), file.size()};
  WebPMux* mux = WebPMuxCreate(&plain, 1);
  if (!mux) return std::unexpected(failed("cannot add the metadata chunks"));
  auto set = [&](const char* fourcc, const std::uint8_t* p, std::size_t n) {
    const WebPData d{p, n};
    return WebPMuxSetChunk(mux, fourcc, &d, 1) == WEBP_MUX_OK;
  };
  bool ok = true;
  if (icc) ok = ok && set("ICCP", src->icc_profile->data(), src->icc_profile->size());
  if (exif) ok = ok && set("EXIF", exif->data(), exif->size());
  if (!xmp.empty()) ok = ok && set("XMP ", reinterpret_cast<const std::uint8_t*>(xmp.data()), xmp.size());
  WebPData assembled{nullptr, 0};
  ok = ok && WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
  WebPMuxDelete(mux);
  if (!ok) {
    WebPDataClear(&assembled);
    return std::unexpected(failed("cannot add the metadata chunks"));
  }
  ByteBuffer result(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  return result;
}

}  // namespace image_codecs::webp
