// Filtering and deflating PNG rows in independent bands that concatenate into one deflate stream: every band but
// the last ends on a sync flush, and every row is filtered against the true row above it.
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <zlib.h>

#include <cstdlib>
#include <new>

#include "image_codecs/png.hpp"

namespace image_codecs::png {
namespace {

std::uint32_t adler32_of(const std::uint8_t* p, std::size_t n) {
  std::uint32_t a = 1, b = 0;
  while (n > 0) {
    const std::size_t k = std::min<std::size_t>(n, 5552);
    for (std::size_t i = 0; i < k; ++i) {
      a += p[i];
      b += a;
    }
    a %= 65521;
    b %= 65521;
    p += k;
    n -= k;
  }
  return b << 16 | a;
}

unsigned cost(std::uint8_t v) { return v < 128 ? v : 256u - v; }

std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

std::optional<CompressedBand> compress_band(const std::uint8_t* pixels, std::size_t total, const std::uint8_t* above,
                                            std::size_t stride, std::size_t bpp, std::size_t first_row,
                                            std::size_t rows, int level, bool final_band) {
  CompressedBand out;
  ByteBuffer filtered, scratch;
  try {
    filtered.reserve((stride + 1) * rows);
    scratch.assign(stride, 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < rows; ++i) {
    const std::size_t r = first_row + i;
    if ((r + 1) * stride > total) return std::nullopt;
    const std::uint8_t* prev = r == 0 ? above : pixels + (r - 1) * stride;
    filter_row(pixels + r * stride, prev, stride, bpp, scratch.data(), filtered);
  }
  out.filtered = filtered.size();
  out.adler = adler32_of(filtered.data(), filtered.size());
  const std::size_t n = filtered.size();
  try {
    out.data.assign(n + n / 8 + 1024, 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  z.next_in = filtered.data();
  z.avail_in = static_cast<uInt>(n);
  z.next_out = out.data.data();
  z.avail_out = static_cast<uInt>(out.data.size());
  const int rc = deflate(&z, final_band ? Z_FINISH : Z_SYNC_FLUSH);
  const bool ok = final_band ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0);
  out.data.resize(out.data.size() - z.avail_out);
  deflateEnd(&z);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

void filter_row(const std::uint8_t* row, const std::uint8_t* prev, std::size_t stride, std::size_t bpp,
                std::uint8_t* scratch, ByteBuffer& output) {
  const std::size_t at = output.size();
  output.push_back(0);
  output.insert(output.end(), row, row + stride);
  std::uint64_t best = 0;
  for (std::size_t i = 0; i < stride; ++i) best += cost(row[i]);
  for (int type = 1; type <= 4 && best > 0; ++type) {
    std::uint64_t c = 0;
    std::size_t i = 0;
    for (; i < stride && c < best; ++i) {
      const int a = i >= bpp ? row[i - bpp] : 0;
      const int b = prev ? prev[i] : 0;
      const int ul = (prev && i >= bpp) ? prev[i - bpp] : 0;
      std::uint8_t v = row[i];
      switch (type) {
        case 1: v = static_cast<std::uint8_t>(v - a); break;
        case 2: v = static_cast<std::uint8_t>(v - b); break;
        case 3: v = static_cast<std::uint8_t>(v - ((a + b) >> 1)); break;
        default: v = static_cast<std::uint8_t>(v - paeth(a, b, ul)); break;
      }
      scratch[i] = v;
      c += cost(v);
    }
    if (i == stride && c < best) {
      best = c;
      output[at] = static_cast<std::uint8_t>(type);
      std::copy(scratch, scratch + stride, output.begin() + static_cast<std::ptrdiff_t>(at + 1));
    }
  }
}

std::uint32_t adler32_combine(std::uint32_t a, std::uint32_t b, std::uint64_t len) {
  return static_cast<std::uint32_t>(::adler32_combine64(a, b, static_cast<z_off64_t>(len)));
}

std::size_t rows_per_band_for(std::size_t row_bytes) {
  const std::size_t n = row_bytes + 1 > 524288 ? 0 : 524288 / (row_bytes + 1);
  return std::max<std::size_t>(n, 1);
}

std::optional<std::vector<CompressedBand>> compress_bands(const std::uint8_t* pixels, std::size_t total,
                                                          const std::uint8_t* previous_row, std::size_t stride,
                                                          std::size_t bpp, std::size_t rows_per_band, int level,
                                                          bool finish_last, unsigned threads) {
  const std::size_t rows = total / (stride == 0 ? 1 : stride);
  rows_per_band = std::max<std::size_t>(rows_per_band, 1);
  const std::size_t bands = (rows + rows_per_band - 1) / rows_per_band;
  std::vector<std::optional<CompressedBand>> results(bands);
  auto run = [&](std::size_t k) {
    const std::size_t first = k * rows_per_band, count = std::min(rows, first + rows_per_band) - first;
    results[k] = compress_band(pixels, total, previous_row, stride, bpp, first, count, level,
                               finish_last && k + 1 == bands);
  };
  if (threads > 1 && bands >= 2) {
    tbb::task_arena arena(static_cast<int>(std::min(threads, 32u)));
    arena.execute([&] { tbb::parallel_for(std::size_t{0}, bands, run); });
  } else {
    for (std::size_t k = 0; k < bands; ++k) {
      run(k);
      if (!results[k]) return std::nullopt;
    }
  }
  std::vector<CompressedBand> out;
  out.reserve(bands);
  for (auto& r : results) {
    if (!r) return std::nullopt;
    out.push_back(std::move(*r));
  }
  return out;
}

}  // namespace image_codecs::png
