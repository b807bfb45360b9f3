#pragma once
// Exif blocks in the TIFF structure: the descriptive tags of the first directory and the whole Exif and GPS
// directories, read from a block and written back as a compact one.
#include <cstdint>
#include <optional>
#include <vector>

#include "image_codecs/format.hpp"
#include "image_codecs/image.hpp"

namespace image_codecs {

struct ExifEntry {
  std::uint16_t tag = 0, type = 0;
  std::uint32_t count = 0;
  ByteBuffer value;  // as stored, in the block's byte order
  bool operator==(const ExifEntry&) const = default;
};

struct ExifTags {
  std::vector<ExifEntry> first, exif, gps;
  bool big_endian = false;
};

std::optional<ExifTags> read_exif_block(Bytes bytes);
ByteBuffer write_exif_block(const ExifTags& tags);

}  // namespace image_codecs
