#pragma once
// libtiff over bytes in memory: a read-only source for decoding and a growable sink for encoding, with errors
// kept per handle instead of printed.
#include <tiffio.h>

#include <memory>
#include <string>

#include "image_codecs/image.hpp"

namespace image_codecs::tiff {

struct MemoryFile {
  const std::uint8_t* data = nullptr;  // source when reading
  ByteBuffer* out = nullptr;           // sink when writing
  std::uint64_t size = 0, pos = 0;
  std::string error;
};

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// mode "r" or "w"/"w8" (BigTIFF); `max_alloc` bounds any single allocation of libtiff.
TiffHandle open_memory(MemoryFile& file, const char* mode, std::uint64_t max_alloc);

}  // namespace image_codecs::tiff
