#include <algorithm>

#include "image_codecs/exif.hpp"
#include "metadata/metadata.hpp"

namespace image_codecs {
namespace {

constexpr std::size_t kMaxEntries = 1024;
constexpr std::uint16_t kExifPointer = 34665, kGpsPointer = 34853, kInteropPointer = 40965;

unsigned type_size(std::uint16_t t) {
  static constexpr unsigned k[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
  return t < std::size(k) ? k[t] : 0;
}

// Copies the entries that pass `want` while the value budget lasts.
template <class Want>
void keep(const metadata::TiffBlock& block, const metadata::Ifd& ifd, Want want, std::uint64_t& budget,
          std::vector<ExifEntry>& out) {
  for (const auto& e : ifd.entries) {
    if (!want(e.tag)) continue;
    if (out.size() >= kMaxEntries) return;
    const unsigned size = type_size(e.type);
    if (size == 0 || e.count >= (1ull << 32)) continue;
    const std::uint64_t bytes = e.count * size;
    if (e.value_pos > block.bytes.size() || block.bytes.size() - e.value_pos < bytes || bytes > budget) continue;
    budget -= bytes;
    const auto* p = block.bytes.data() + e.value_pos;
    out.push_back({e.tag, e.type, static_cast<std::uint32_t>(e.count), ByteBuffer(p, p + bytes)});
  }
}

void put(ByteBuffer& out, std::uint64_t v, unsigned size, bool be) {
  for (unsigned i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(be ? v >> (8 * (size - 1 - i)) : v >> (8 * i)));
}

std::uint64_t directory_size(const std::vector<ExifEntry>& entries) {
  std::uint64_t data = 0;
  for (const auto& e : entries)
    if (e.value.size() > 4) data += e.value.size() + (e.value.size() & 1);
  return 2 + 12 * entries.size() + 4 + data;
}

void write_directory(ByteBuffer& out, std::vector<ExifEntry> entries, bool be) {
  std::stable_sort(entries.begin(), entries.end(), [](const ExifEntry& a, const ExifEntry& b) { return a.tag < b.tag; });
  const std::uint64_t start = out.size();
  std::uint64_t data = start + 12 * entries.size() + 6;
  put(out, entries.size(), 2, be);
  for (const auto& e : entries) {
    put(out, e.tag, 2, be);
    put(out, e.type, 2, be);
    put(out, e.count, 4, be);
    if (e.value.size() <= 4) {
      out.insert(out.end(), e.value.begin(), e.value.end());
      out.insert(out.end(), 4 - e.value.size(), 0);
    } else {
      put(out, data, 4, be);
      data += e.value.size() + (e.value.size() & 1);
    }
  }
  put(out, 0, 4, be);
  for (const auto& e : entries) {
    if (e.value.size() <= 4) continue;
    out.insert(out.end(), e.value.begin(), e.value.end());
    if (e.value.size() & 1) out.push_back(0);
  }
}

}  // namespace

std::optional<ExifTags> read_exif_block(Bytes bytes) {
  const auto block = metadata::parse_tiff_header(bytes);
  if (!block || block->bigtiff) return std::nullopt;
  const auto first = metadata::read_tiff_ifd(*block, block->first_ifd);
  if (!first) return std::nullopt;
  ExifTags tags;
  tags.big_endian = block->big_endian;
  std::uint64_t budget = std::min<std::uint64_t>(block->bytes.size(), 4u << 20);
  static constexpr std::uint16_t kDescriptive[] = {270, 271, 272, 305, 306, 315, 33432};
  keep(*block, *first, [](std::uint16_t t) { return std::find(std::begin(kDescriptive), std::end(kDescriptive), t) != std::end(kDescriptive); },
       budget, tags.first);
  for (const std::uint16_t pointer : {kGpsPointer, kExifPointer}) {
    auto& list = pointer == kGpsPointer ? tags.gps : tags.exif;
    const auto it = std::find_if(first->entries.begin(), first->entries.end(), [&](const auto& e) { return e.tag == pointer; });
    if (it == first->entries.end()) continue;
    const auto offset = metadata::tiff_entry_value(*block, *it, 0);
    if (!offset || *offset == first->offset) continue;
    const auto sub = metadata::read_tiff_ifd(*block, *offset);
    if (!sub) continue;
    keep(*block, *sub, [](std::uint16_t t) { return t != kExifPointer && t != kGpsPointer && t != kInteropPointer; }, budget, list);
  }
  return tags;
}

ByteBuffer write_exif_block(const ExifTags& tags) {
  const bool be = tags.big_endian;
  std::vector<ExifEntry> first = tags.first;
  if (!tags.exif.empty()) first.push_back({kExifPointer, 4, 1, ByteBuffer(4, 0)});
  if (!tags.gps.empty()) first.push_back({kGpsPointer, 4, 1, ByteBuffer(4, 0)});
  const std::uint64_t exif_at = 8 + directory_size(first);
  const std::uint64_t gps_at = tags.exif.empty() ? exif_at : exif_at + directory_size(tags.exif);
  for (auto& e : first) {
    if (e.tag != kExifPointer && e.tag != kGpsPointer) continue;
    e.value.clear();
    put(e.value, e.tag == kExifPointer ? exif_at : gps_at, 4, be);
  }
  ByteBuffer out;
  if (be) out = {0x4D, 0x4D, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08};
  else out = {0x49, 0x49, 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00};
  write_directory(out, first, be);
  if (!tags.exif.empty()) write_directory(out, tags.exif, be);
  if (!tags.gps.empty()) write_directory(out, tags.gps, be);
  return out;
}

}  // namespace image_codecs
