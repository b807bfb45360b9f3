#include <zlib.h>

#include "svg/neutral_document.hpp"

namespace svg {
namespace {
bool gzip_start(std::span<const std::uint8_t> b) { return b.size() >= 2 && b[0] == 0x1F && b[1] == 0x8B; }
}  // namespace

std::expected<std::vector<std::uint8_t>, SvgzError> decompress_svgz(std::span<const std::uint8_t> in, std::size_t limit) {
  if (!gzip_start(in)) {
    if (in.size() > limit) return std::unexpected(SvgzError{SvgzError::Kind::TooLarge, {}});
    return std::vector<std::uint8_t>(in.begin(), in.end());
  }
  std::vector<std::uint8_t> out;
  std::size_t pos = 0;
  bool first = true;
  std::uint8_t buf[16384];
  while (pos < in.size() && gzip_start(in.subspan(pos))) {
    z_stream z{};
    if (inflateInit2(&z, 16 + 15) != Z_OK) return std::unexpected(SvgzError{SvgzError::Kind::Damaged, "inflate setup"});
    z.next_in = const_cast<Bytef*>(in.data() + pos);
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size() - pos, UINT32_MAX));
    const std::size_t member_start = out.size();
    int rc = Z_OK;
    gz_header head{};
    inflateGetHeader(&z, &head);
    while (rc == Z_OK) {
      z.next_out = buf;
      z.avail_out = sizeof buf;
      rc = inflate(&z, Z_NO_FLUSH);
      const std::size_t got = sizeof buf - z.avail_out;
      if (out.size() + got > limit) {
        inflateEnd(&z);
        return std::unexpected(SvgzError{SvgzError::Kind::TooLarge, {}});
      }
      out.insert(out.end(), buf, buf + got);
      if (rc == Z_OK && got == 0 && z.avail_in == 0) rc = Z_BUF_ERROR;
    }
    const std::size_t consumed = in.size() - pos - z.avail_in;
    const bool header_read = head.done == 1;
    std::string detail = z.msg ? z.msg : "unexpected end of stream";
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
      // A later member whose header cannot be read is taken as the end of the data.
      if (!first && !header_read) {
        out.resize(member_start);
        break;
      }
      return std::unexpected(SvgzError{SvgzError::Kind::Damaged, detail});
    }
    if (consumed == 0) break;
    pos += consumed;
    first = false;
  }
  if (gzip_start(out)) return std::unexpected(SvgzError{SvgzError::Kind::Nested, {}});
  return out;
}

}  // namespace svg
