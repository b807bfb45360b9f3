#pragma once
// What the JPEG branch learns from the markers before decoding: completeness, scan bytes and header segments.
#include "image_codecs/image.hpp"

namespace image_codecs::jpeg {

struct JpegHeaderInfo {
  std::optional<ByteBuffer> icc, exif, photoshop;
  std::optional<std::string> xmp;
  bool has_frame = false;
  std::uint8_t frame_marker = 0, precision = 0;
  std::uint32_t width = 0, height = 0;
  std::uint8_t components = 0;
  std::optional<std::pair<float, float>> resolution;
  bool adobe = false, adobe_has_transform = false;
  std::uint8_t adobe_transform = 0;
};

struct MarkerWalk {
  bool truncated = false;
  bool image_data_seen = false;
  std::uint64_t scan_bytes = 0;
};

CodecResult<MarkerWalk> walk_markers(Bytes bytes);
JpegHeaderInfo read_header_info(Bytes bytes);
// The bytes without APP1 segments carrying extended XMP.
ByteBuffer without_extended_xmp(Bytes bytes);

}  // namespace image_codecs::jpeg
