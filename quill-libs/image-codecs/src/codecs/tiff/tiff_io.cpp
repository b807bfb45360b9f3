#include "codecs/tiff/tiff_io.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace image_codecs::tiff {
namespace {

MemoryFile& file_of(thandle_t h) { return *static_cast<MemoryFile*>(h); }

tmsize_t read_proc(thandle_t h, void* buf, tmsize_t n) {
  auto& f = file_of(h);
  if (!f.data || n < 0) return -1;
  const std::uint64_t left = f.pos < f.size ? f.size - f.pos : 0;
  const auto k = static_cast<std::uint64_t>(n) < left ? static_cast<std::uint64_t>(n) : left;
  if (k) std::memcpy(buf, f.data + f.pos, k);
  f.pos += k;
  return static_cast<tmsize_t>(k);
}

tmsize_t write_proc(thandle_t h, void* buf, tmsize_t n) {
  auto& f = file_of(h);
  if (!f.out || n < 0) return -1;
  const std::uint64_t end = f.pos + static_cast<std::uint64_t>(n);
  try {
    if (end > f.out->size()) f.out->resize(end);
  } catch (...) {
    return -1;
  }
  if (n) std::memcpy(f.out->data() + f.pos, buf, static_cast<std::size_t>(n));
  f.pos = end;
  f.size = f.out->size();
  return n;
}

toff_t seek_proc(thandle_t h, toff_t off, int whence) {
  auto& f = file_of(h);
  const std::uint64_t size = f.out ? f.out->size() : f.size;
  std::uint64_t base = whence == SEEK_CUR ? f.pos : whence == SEEK_END ? size : 0;
  f.pos = base + off;
  return f.pos;
}

int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t h) { return file_of(h).out ? file_of(h).out->size() : file_of(h).size; }
int map_proc(thandle_t, void**, toff_t*) { return 0; }
void unmap_proc(thandle_t, void*, toff_t) {}

int on_error(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto& f = *static_cast<MemoryFile*>(user);
  if (f.error.empty()) {
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    f.error = module ? std::string(module) + ": " + buf : buf;
  }
  return 1;
}
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

TiffHandle open_memory(MemoryFile& file, const char* mode, std::uint64_t max_alloc) {
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opts, on_error, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, on_warning, &file);
  if (max_alloc < static_cast<std::uint64_t>(INT64_MAX))
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, static_cast<tmsize_t>(max_alloc));
  TIFF* t = TIFFClientOpenExt("memory", mode, &file, read_proc, write_proc, seek_proc, close_proc, size_proc, map_proc,
                              unmap_proc, opts);
  TIFFOpenOptionsFree(opts);
  return TiffHandle(t);
}

}  // namespace image_codecs::tiff
