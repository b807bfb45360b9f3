#pragma once
// The raster formats the image codecs know, and identification of a file's format from its bytes alone.
// No file name or extension is ever consulted.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace image_codecs {

enum class ImageFormat : std::uint8_t {
  Png, Jpeg, Tiff, WebP, Gif, Bmp, Tga, Ico, Pnm, Pcx, Xpm, Dds, Qoi, OpenExr, Hdr, Avif, Heif, Fits, Dpx, Jxl,
  Cineon, Dicom, Iff, Jp2, SunRaster, Sgi, JpegLs,
};
inline constexpr int kFormatCount = 27;

using Bytes = std::span<const std::uint8_t>;

// The variant name ("Png", "JpegLs"), which is also how errors print a format.
std::string_view format_name(ImageFormat f);

// The format of a file from its content, or none. Looks at the first 132 bytes, the last 18 and, for JPEG-LS,
// along the JPEG marker chain; never reads past the bytes given.
std::optional<ImageFormat> identify(Bytes bytes);

bool is_avif_brand(Bytes bytes);
bool is_heif_brand(Bytes bytes);
bool is_iff_header(Bytes bytes);
bool is_tga_header(Bytes bytes);

namespace jpegls {
bool is_jpegls(Bytes bytes);
}
namespace pcx {
bool is_pcx_header(Bytes bytes);
}

}  // namespace image_codecs
