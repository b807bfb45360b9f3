// OpenEXR reading and writing through the OpenEXR library. Every part is sized against max_alloc, and the file
// length must make the claim plausible, before any pixel is decoded. Deep files are refused for now.
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputPart.h>
#include <ImfMultiPartInputFile.h>
#include <ImfOutputFile.h>
#include <ImfPartType.h>
#include <ImfVersion.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>

#include "codecs/codecs.hpp"
#include "image_codecs/color.hpp"

namespace image_codecs::exr {
namespace {

class MemoryIStream : public Imf::IStream {
 public:
  explicit MemoryIStream(Bytes b) : Imf::IStream("memory"), b_(b) {}
  bool read(char c[], int n) override {
    if (n < 0 || static_cast<std::uint64_t>(n) > b_.size() - std::min<std::uint64_t>(pos_, b_.size()))
      throw std::runtime_error("unexpected end of file");
    std::memcpy(c, b_.data() + pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::uint64_t>(n);
    return pos_ < b_.size();
  }
  uint64_t tellg() override { return pos_; }
  void seekg(uint64_t p) override { pos_ = p; }

 private:
  Bytes b_;
  std::uint64_t pos_ = 0;
};

class MemoryOStream : public Imf::OStream {
 public:
  explicit MemoryOStream(ByteBuffer& out) : Imf::OStream("memory"), out_(out) {}
  void write(const char c[], int n) override {
    if (pos_ + static_cast<std::uint64_t>(n) > out_.size()) out_.resize(pos_ + static_cast<std::uint64_t>(n));
    std::memcpy(out_.data() + pos_, c, static_cast<std::size_t>(n));
    pos_ += static_cast<std::uint64_t>(n);
  }
  uint64_t tellp() override { return pos_; }
  void seekp(uint64_t p) override { pos_ = p; }

 private:
  ByteBuffer& out_;
  std::uint64_t pos_ = 0;
};

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::OpenExr, std::move(m)); }

struct Selection {
  ColorModel model = ColorModel::Gray;
  std::vector<std::string> channels;
};

// The channels that become the image: the layer offering the most of R, G, B, A or Y.
std::optional<Selection> select_channels(const std::vector<std::string>& names) {
  std::map<std::string, std::map<char, std::string>> groups;
  for (const auto& name : names) {
    const std::size_t dot = name.rfind('.');
    const bool split = dot != std::string::npos && dot != 0 && dot + 1 != name.size();
    const std::string prefix = split ? name.substr(0, dot) : "", base = split ? name.substr(dot + 1) : name;
    if (base.size() == 1 && std::strchr("RGBAY", base[0])) groups[prefix].emplace(base[0], name);
  }
  std::optional<Selection> best;
  for (const auto& [prefix, g] : groups) {
    Selection s;
    const bool a = g.count('A');
    if (g.count('R') && g.count('G') && g.count('B')) {
      s.model = a ? ColorModel::Rgba : ColorModel::Rgb;
      s.channels = {g.at('R'), g.at('G'), g.at('B')};
    } else if (g.count('Y')) {
      s.model = a ? ColorModel::GrayA : ColorModel::Gray;
      s.channels = {g.at('Y')};
    } else {
      continue;
    }
    if (a) s.channels.push_back(g.at('A'));
    if (!best || s.channels.size() > best->channels.size()) best = s;
  }
  if (!best && names.size() == 1) best = Selection{ColorModel::Gray, {names[0]}};
  return best;
}

CodecResult<RasterImage> decode_checked(Bytes b, const DecodeLimits& limits) {
  MemoryIStream stream(b);
  Imf::MultiPartInputFile file(stream, Imf::globalThreadCount(), false);
  const int parts = file.parts();
  std::uint64_t total = 0, dwa = 0;
  for (int p = 0; p < parts; ++p) {
    const Imf::Header& h = file.header(p);
    const auto& dw = h.dataWindow();
    const std::int64_t w64 = std::int64_t{dw.max.x} - dw.min.x + 1, h64 = std::int64_t{dw.max.y} - dw.min.y + 1;
    const auto w = static_cast<std::uint32_t>(std::clamp<std::int64_t>(w64, 0, UINT32_MAX));
    const auto ht = static_cast<std::uint32_t>(std::clamp<std::int64_t>(h64, 0, UINT32_MAX));
    if (auto r = limits.check_dimensions(w, ht); !r) return std::unexpected(r.error());
    std::uint64_t count = 0;
    for (auto it = h.channels().begin(); it != h.channels().end(); ++it) ++count;
    const std::uint64_t bytes = saturating_mul(saturating_mul(std::max<std::uint64_t>(count, 1) * 4, w), ht);
    if (bytes > limits.max_alloc)
      return std::unexpected(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", bytes, limits.max_alloc)));
    total = total > UINT64_MAX - bytes ? UINT64_MAX : total + bytes;
    if (h.compression() == Imf::DWAA_COMPRESSION || h.compression() == Imf::DWAB_COMPRESSION) dwa += bytes;
  }
  if (total > limits.max_alloc)
    return std::unexpected(CodecError::limit(fmt::format("{} bytes across {} parts exceed max_alloc {}", total, parts, limits.max_alloc)));
  const bool deep = parts > 0 && Imf::isDeepData(file.header(0).type());
  if (deep) return std::unexpected(CodecError::unsupported(ImageFormat::OpenExr, "deep OpenEXR files are not supported yet"));
  const std::uint64_t estimate = dwa / 4 + (total - dwa);
  if (b.size() <= (1ull << 48) - 1)
    if (auto r = DecodeLimits::check_file_holds(estimate, b.size(), 65536); !r) return std::unexpected(r.error());
  // The part with the most usable colour channels.
  int chosen = 0;
  std::size_t best = 0;
  std::vector<std::vector<std::string>> names(static_cast<std::size_t>(parts));
  for (int p = 0; p < parts; ++p) {
    for (auto it = file.header(p).channels().begin(); it != file.header(p).channels().end(); ++it) names[p].push_back(it.name());
    const auto s = select_channels(names[p]);
    if (s && s->channels.size() > best) best = s->channels.size(), chosen = p;
  }
  const auto selection = select_channels(names[chosen]);
  if (!selection) return std::unexpected(CodecError::unsupported(ImageFormat::OpenExr, "no R/G/B or Y channels"));
  Imf::InputPart part(file, chosen);
  const Imf::Header& h = part.header();
  const auto& dw = h.dataWindow();
  const auto w = static_cast<std::uint32_t>(dw.max.x - dw.min.x + 1), ht = static_cast<std::uint32_t>(dw.max.y - dw.min.y + 1);
  bool all_half = true;
  for (const auto& n : selection->channels) {
    const Imf::Channel* c = h.channels().findChannel(n);
    if (!c) return std::unexpected(bad("selected channel is missing"));
    if (c->xSampling != 1 || c->ySampling != 1)
      return std::unexpected(bad("channel sample count mismatch (subsampled channels are unsupported)"));
    all_half = all_half && c->type == Imf::HALF;
  }
  const SampleType type = all_half ? SampleType::F16 : SampleType::F32;
  const std::size_t ch = selection->channels.size(), bps = bytes_per_sample(type);
  auto pixels = try_zeroed_buffer(std::uint64_t{w} * ht * ch * bps);
  if (!pixels) return std::unexpected(pixels.error());
  Imf::FrameBuffer fb;
  char* base = reinterpret_cast<char*>(pixels->data()) - (static_cast<std::ptrdiff_t>(dw.min.y) * w + dw.min.x) * static_cast<std::ptrdiff_t>(ch * bps);
  for (std::size_t i = 0; i < ch; ++i)
    fb.insert(selection->channels[i], Imf::Slice(all_half ? Imf::HALF : Imf::FLOAT, base + i * bps, ch * bps, std::size_t{w} * ch * bps));
  part.setFrameBuffer(fb);
  part.readPixels(dw.min.y, dw.max.y);
  auto img = RasterImage::make(w, ht, selection->model, type, std::move(*pixels));
  if (!img) return img;
  if (parts > 1) img->notes.push_back(note::PartCount{static_cast<std::uint32_t>(parts)});
  return img;
}

}  // namespace

CodecResult<RasterImage> decode(Bytes b, const DecodeLimits& limits) {
  // The library reports damage by throwing; its message becomes the error and nothing escapes this call.
  try {
    return decode_checked(b, limits);
  } catch (const std::exception& e) {
    return std::unexpected(bad(e.what()));
  } catch (...) {
    return std::unexpected(bad("the file could not be read"));
  }
}

CodecResult<ByteBuffer> encode(const RasterImage& image, SampleType type, ColorModel model, const EncodeOptions& o) {
  RasterImage converted;
  const RasterImage& src = in_layout(image, type, model, converted);
  if (static_cast<unsigned>(model) > static_cast<unsigned>(ColorModel::Rgba))
    return std::unexpected(CodecError::encode(ImageFormat::OpenExr, fmt::format("unsupported layout {}", color_model_name(model))));
  if (type != SampleType::F16 && type != SampleType::F32)
    return std::unexpected(CodecError::encode(ImageFormat::OpenExr, fmt::format("unsupported sample {}", sample_type_name(type))));
  static const char* kNames[4][4] = {{"Y"}, {"Y", "A"}, {"R", "G", "B"}, {"R", "G", "B", "A"}};
  static constexpr Imf::Compression kCompression[] = {Imf::NO_COMPRESSION, Imf::RLE_COMPRESSION, Imf::ZIPS_COMPRESSION,
                                                      Imf::ZIP_COMPRESSION, Imf::PIZ_COMPRESSION, Imf::PXR24_COMPRESSION,
                                                      Imf::B44_COMPRESSION, Imf::B44A_COMPRESSION};
  ByteBuffer out;
  try {
    Imf::Header header(static_cast<int>(src.width), static_cast<int>(src.height));
    header.compression() = kCompression[std::min<unsigned>(o.exr_compression, 7)];
    const std::size_t ch = channels(model), bps = bytes_per_sample(type);
    const Imf::PixelType pt = type == SampleType::F16 ? Imf::HALF : Imf::FLOAT;
    Imf::FrameBuffer fb;
    char* base = reinterpret_cast<char*>(const_cast<std::uint8_t*>(src.pixels.data()));
    for (std::size_t i = 0; i < ch; ++i) {
      header.channels().insert(kNames[static_cast<unsigned>(model)][i], Imf::Channel(pt));
      fb.insert(kNames[static_cast<unsigned>(model)][i], Imf::Slice(pt, base + i * bps, ch * bps, std::size_t{src.width} * ch * bps));
    }
    MemoryOStream stream(out);
    Imf::OutputFile file(stream, header);
    file.setFrameBuffer(fb);
    file.writePixels(static_cast<int>(src.height));
  } catch (const std::exception& e) {
    return std::unexpected(CodecError::encode(ImageFormat::OpenExr, e.what()));
  }
  return out;
}

}  // namespace image_codecs::exr
