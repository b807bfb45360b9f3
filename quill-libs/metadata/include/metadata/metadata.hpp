#pragma once
// Resolution and orientation in EXIF blocks (TIFF-structured, with or without the "Exif\0\0" marker), XMP packets
// and Photoshop image resources. Every offset is bounds-checked; nothing here fails.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace metadata {

using Bytes = std::span<const std::uint8_t>;
using Resolution = std::pair<float, float>;  // dots per inch, x then y

// One entry of a TIFF image directory; `value_pos` is where its value lies in the block.
struct IfdEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint64_t count = 0;
  std::uint64_t value_pos = 0;
  std::uint64_t entry_pos = 0;  // where the entry itself starts
};
struct Ifd {
  std::vector<IfdEntry> entries;
  std::uint64_t offset = 0;
  std::uint64_t next = 0;
};
struct TiffBlock {
  Bytes bytes;
  bool big_endian = false;
  bool bigtiff = false;
  std::uint64_t first_ifd = 0;
};

std::optional<TiffBlock> parse_tiff_header(Bytes bytes);  // also strips a leading "Exif\0\0"
std::optional<Ifd> read_tiff_ifd(const TiffBlock& block, std::uint64_t offset);
std::optional<std::uint64_t> tiff_entry_value(const TiffBlock& block, const IfdEntry& entry, std::uint64_t index);

std::optional<Resolution> exif_resolution(Bytes exif);
std::uint16_t exif_orientation(Bytes exif);
std::vector<std::uint8_t> exif_clear_orientation(Bytes exif);
// Thumbnail removed, resolution tags set when `resolution` is given (values in (0, 1e6]); unparsable input is
// returned unchanged.
std::vector<std::uint8_t> exif_for_export(Bytes exif, std::optional<Resolution> resolution, bool add_missing);

std::optional<Resolution> xmp_resolution(std::string_view xmp);
std::string xmp_clear_orientation(std::string_view xmp);
std::string xmp_set_resolution(std::string_view xmp, float x, float y);
std::string xmp_for_export(std::string_view xmp, std::optional<Resolution> resolution);

std::optional<Resolution> photoshop_resolution(Bytes resources);

}  // namespace metadata
