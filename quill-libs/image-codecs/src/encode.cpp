#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "codecs/codecs.hpp"

namespace image_codecs {
namespace {

using F = ImageFormat;
using M = ColorModel;
using S = SampleType;

struct LayoutRow {
  std::vector<M> models;
  std::vector<S> types;
  bool drop_alpha;
};

LayoutRow layout_row(F f) {
  const std::vector<M> kAll = {M::Gray, M::GrayA, M::Rgb, M::Rgba, M::Cmyk, M::CmykA, M::Lab, M::LabA};
  switch (f) {
    case F::Png: case F::Sgi: return {{M::Gray, M::GrayA, M::Rgb, M::Rgba}, {S::U8, S::U16}, false};
    case F::Jpeg: return {{M::Gray, M::Rgb, M::Cmyk}, {S::U8}, true};
    case F::Tiff: return {kAll, {S::U8, S::U16, S::F32}, false};
    case F::WebP: case F::Bmp: case F::Avif: return {{M::Rgb, M::Rgba}, {S::U8}, false};
    case F::Gif: case F::Ico: case F::Xpm: return {{M::Rgba}, {S::U8}, false};
    case F::Tga: return {{M::Gray, M::GrayA, M::Rgb, M::Rgba}, {S::U8}, false};
    case F::Pnm: return {{M::Gray, M::GrayA, M::Rgb, M::Rgba, M::Cmyk, M::CmykA}, {S::U8, S::U16, S::F32}, false};
    case F::Pcx: return {{M::Rgb}, {S::U8}, true};
    case F::Dds: return {{M::Gray, M::GrayA, M::Rgb, M::Rgba}, {S::U8}, false};
    case F::Qoi: case F::Iff: return {{M::Rgb, M::Rgba}, {S::U8}, false};
    case F::OpenExr: return {{M::Gray, M::GrayA, M::Rgb, M::Rgba}, {S::F16, S::F32}, false};
    case F::Hdr: return {{M::Rgb}, {S::F32}, true};
    case F::Heif: return {{M::Rgb, M::Rgba}, {S::U8, S::U16}, false};
    case F::Fits: return {{M::Gray, M::Rgb}, {S::U8, S::U16, S::F32}, true};
    case F::Dpx: return {{M::Gray, M::Rgb, M::Rgba}, {}, false};
    case F::Jxl: return {{M::Gray, M::Rgb, M::Rgba}, {S::U8, S::U16}, false};
    case F::Cineon: return {{M::Gray, M::Rgb}, {S::U16}, true};
    case F::Dicom: case F::JpegLs: return {{M::Gray, M::Rgb}, {S::U8, S::U16}, true};
    case F::Jp2: return {{M::Gray, M::GrayA, M::Rgb, M::Rgba, M::Cmyk, M::CmykA}, {S::U8}, false};
    case F::SunRaster: return {{M::Gray, M::Rgb, M::Rgba}, {S::U8}, false};
  }
  return {{M::Rgba}, {S::U8}, false};
}

bool holds(const auto& list, auto v) { return std::find(list.begin(), list.end(), v) != list.end(); }

M without_alpha(M m) { return has_alpha(m) ? static_cast<M>(static_cast<unsigned>(m) - 1) : m; }

std::optional<std::uint32_t> largest_side(F f) {
  switch (f) {
    case F::Jpeg: case F::Gif: case F::Iff: case F::JpegLs: return 65535;
    case F::WebP: return 16384;
    case F::Ico: return 256;
    default: return std::nullopt;
  }
}

CodecError not_built(F f) { return CodecError::unsupported(f, "encoding this format is not available yet"); }

}  // namespace

std::pair<SampleType, ColorModel> encodable_layout(const RasterImage& image, ImageFormat f, const EncodeOptions& o) {
  const S s = image.sample_type;
  M m = image.color_model;
  const bool is_float = s == S::F16 || s == S::F32;
  if (f == F::Tiff && (m == M::Lab || m == M::LabA) && is_float) return {S::U16, m};
  if (f == F::Pnm && is_float) return {S::F32, (m == M::Gray || m == M::GrayA) ? M::Gray : M::Rgb};
  if (f == F::Dds) {
    if (o.dds_format >= 1 && o.dds_format <= 3) return {S::U8, M::Rgba};
    if (o.dds_format == 4) return {S::U8, M::Gray};
    if (o.dds_format == 5) return {S::U8, M::Rgb};
  }
  const LayoutRow row = layout_row(f);
  if (row.drop_alpha) m = without_alpha(m);
  if (f == F::Dpx && m == M::GrayA) m = M::Gray;

  M model;
  const M sub = (m == M::Gray || m == M::Cmyk || m == M::Lab) ? M::Rgb
                : (m == M::GrayA || m == M::CmykA || m == M::LabA) ? M::Rgba : m;
  if (holds(row.models, m)) model = m;
  else if (holds(row.models, sub)) model = sub;
  else if (sub == M::Rgb && holds(row.models, M::Rgba)) model = M::Rgba;
  else if (sub == M::Rgba && holds(row.models, M::Rgb)) model = M::Rgb;
  else model = row.models.front();

  if (f == F::Dpx) {
    if (o.dpx_depth == 0) return {S::U8, model};
    if (o.dpx_depth == 255) return {s == S::U8 ? S::U8 : S::U16, model};
    return {S::U16, model};
  }
  if (holds(row.types, s)) return {s, model};
  static const std::vector<S> kPrefs[] = {{S::U16, S::F32, S::F16}, {S::F32, S::U8, S::F16}, {S::F32, S::U16, S::U8},
                                         {S::F16, S::U16, S::U8}};
  for (S t : kPrefs[static_cast<unsigned>(s)])
    if (holds(row.types, t)) return {t, model};
  return {row.types.front(), model};
}

CodecResult<ByteBuffer> encode(const RasterImage& image, ImageFormat f, const EncodeOptions& options) {
  switch (f) {
    case F::Pcx: case F::Xpm: case F::Avif: case F::Heif: case F::Dicom: case F::Jp2: case F::SunRaster: case F::Sgi:
      return std::unexpected(CodecError::unsupported(f, "encoding is not available in this build"));
    default: break;
  }
  if (image.width == 0 || image.height == 0) return std::unexpected(CodecError::invalid("cannot encode an empty image"));
  if (const auto side = largest_side(f); side && (image.width > *side || image.height > *side))
    return std::unexpected(CodecError::encode(f, fmt::format("dimensions exceed {}x{}", *side, *side)));
  const auto [type, model] = encodable_layout(image, f, options);
  switch (f) {
    case F::Png: return png::encode(image, type, model, options);
    case F::Jpeg: return jpeg::encode(image, type, model, options);
    case F::Tiff: return tiff::encode(image, type, model, options);
    case F::Pnm: return pnm::encode(image, type, model, options);
    case F::WebP: return webp::encode(image, type, model, options);
    case F::JpegLs: return jpegls::encode(image, type, model);
    case F::Fits: return fits::encode(image, type, model, options);
    case F::OpenExr: return exr::encode(image, type, model, options);
    case F::Dpx: return dpx::encode(image, type, model, options);
    case F::Dds: return dds_glue::encode(image, type, model, options);
    case F::Cineon: return dpx::encode_cineon(image, type, model);
    default: return std::unexpected(not_built(f));
  }
}

}  // namespace image_codecs
