#include <cstring>

#include "metadata/metadata.hpp"

namespace metadata {
namespace {

std::uint64_t read_uint(const TiffBlock& b, std::uint64_t pos, unsigned size) {
  std::uint64_t v = 0;
  for (unsigned i = 0; i < size; ++i) {
    const std::uint64_t byte = b.bytes[pos + i];
    v |= b.big_endian ? byte << (8 * (size - 1 - i)) : byte << (8 * i);
  }
  return v;
}

}  // namespace

unsigned tiff_type_size(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
    default: return 0;
  }
}

std::uint64_t tiff_read_uint(const TiffBlock& b, std::uint64_t pos, unsigned size) { return read_uint(b, pos, size); }

std::optional<TiffBlock> parse_tiff_header(Bytes bytes) {
  if (bytes.size() >= 6 && std::memcmp(bytes.data(), "Exif\0\0", 6) == 0) bytes = bytes.subspan(6);
  if (bytes.size() < 8) return std::nullopt;
  TiffBlock b;
  b.bytes = bytes;
  if (bytes[0] == 'I' && bytes[1] == 'I') b.big_endian = false;
  else if (bytes[0] == 'M' && bytes[1] == 'M') b.big_endian = true;
  else return std::nullopt;
  const auto magic = read_uint(b, 2, 2);
  if (magic == 42) {
    b.first_ifd = read_uint(b, 4, 4);
  } else if (magic == 43) {
    if (bytes.size() < 16 || read_uint(b, 4, 2) != 8) return std::nullopt;
    b.bigtiff = true;
    b.first_ifd = read_uint(b, 8, 8);
  } else {
    return std::nullopt;
  }
  return b;
}

std::optional<Ifd> read_tiff_ifd(const TiffBlock& b, std::uint64_t offset) {
  const std::uint64_t n = b.bytes.size();
  const std::uint64_t min_off = b.bigtiff ? 16 : 8;
  const unsigned count_size = b.bigtiff ? 8 : 2, entry_size = b.bigtiff ? 20 : 12, field = b.bigtiff ? 8 : 4;
  if (offset < min_off || offset > n || n - offset < count_size) return std::nullopt;
  const std::uint64_t count = read_uint(b, offset, count_size);
  if (b.bigtiff && count > 65535) return std::nullopt;
  const std::uint64_t table = offset + count_size;
  if ((n - table) / entry_size < count || n - table - count * entry_size < field) {
    if ((n - table) / entry_size < count) return std::nullopt;
  }
  Ifd ifd;
  ifd.offset = offset;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t e = table + i * entry_size;
    IfdEntry entry;
    entry.entry_pos = e;
    entry.tag = static_cast<std::uint16_t>(read_uint(b, e, 2));
    entry.type = static_cast<std::uint16_t>(read_uint(b, e + 2, 2));
    entry.count = read_uint(b, e + 4, b.bigtiff ? 8 : 4);
    const std::uint64_t vfield = e + (b.bigtiff ? 12 : 8);
    const unsigned tsize = tiff_type_size(entry.type);
    if (tsize == 0 && entry.tag != 330) continue;
    const bool inline_value = tsize != 0 && entry.count <= field / tsize;
    entry.value_pos = inline_value ? vfield : read_uint(b, vfield, field);
    ifd.entries.push_back(entry);
  }
  const std::uint64_t next_pos = table + count * entry_size;
  ifd.next = n - next_pos >= field ? read_uint(b, next_pos, field) : 0;
  return ifd;
}

std::optional<std::uint64_t> tiff_entry_value(const TiffBlock& b, const IfdEntry& e, std::uint64_t index) {
  unsigned size;
  switch (e.type) {
    case 1: size = 1; break;
    case 3: size = 2; break;
    case 4: case 13: size = 4; break;
    case 16: case 18: size = 8; break;
    default: return std::nullopt;
  }
  if (index >= e.count) return std::nullopt;
  const std::uint64_t pos = e.value_pos + index * size;
  if (pos < e.value_pos || pos > b.bytes.size() || b.bytes.size() - pos < size) return std::nullopt;
  return read_uint(b, pos, size);
}

}  // namespace metadata
