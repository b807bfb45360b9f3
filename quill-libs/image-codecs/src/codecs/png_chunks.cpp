#include "codecs/png_chunks.hpp"

#include <zlib.h>

#include <cstring>

#include "codecs/text_util.hpp"

namespace image_codecs::png {
namespace {

constexpr std::size_t kPiece = 8192;
constexpr std::string_view kXmpKey = "XML:com.adobe.xmp";

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

CodecError text_limit() { return CodecError::limit("PNG decoded text metadata exceeds max_alloc"); }

struct TextState {
  std::uint64_t budget;
  PngChunks* out;
  std::vector<std::pair<std::string, std::string>> ztxt, itxt;
};

CodecStatus add_text_entry(TextState& st, std::string keyword, std::string text, int kind) {
  const bool ok = valid_utf8(text);
  if (!ok) {
    if (text.size() > st.budget) return std::unexpected(text_limit());
    st.budget -= text.size();
    return {};
  }
  if (keyword.size() > st.budget) return std::unexpected(text_limit());
  st.budget -= keyword.size();
  if (text.size() > st.budget) return std::unexpected(text_limit());
  st.budget -= text.size();
  if (keyword == kXmpKey) {
    st.out->xmp = std::move(text);
  } else {
    auto& list = kind == 0 ? st.out->text : kind == 1 ? st.ztxt : st.itxt;
    list.emplace_back(std::move(keyword), std::move(text));
  }
  return {};
}

// Appends one piece of payload; Latin-1 becomes UTF-8. False with `dropped` for international text over budget.
CodecStatus append_text(std::string& text, Bytes piece, bool latin1, std::uint64_t budget, bool& dropped) {
  std::size_t grow = piece.size();
  if (latin1)
    for (auto b : piece) grow += b >= 0x80;
  if (text.size() + grow > budget) {
    if (!latin1) {
      dropped = true;
      return {};
    }
    return std::unexpected(text_limit());
  }
  for (auto b : piece) {
    if (latin1 && b >= 0x80) {
      text.push_back(static_cast<char>(0xC0 | b >> 6));
      text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    } else {
      text.push_back(static_cast<char>(b));
    }
  }
  return {};
}

// Feeds a stored or zlib-compressed payload to append_text in pieces of at most 8 KiB.
CodecStatus read_text_payload(std::string& text, Bytes payload, bool compressed, bool latin1, std::uint64_t budget,
                              bool& dropped) {
  if (!compressed) {
    for (std::size_t at = 0; at < payload.size() && !dropped; at += kPiece)
      if (auto r = append_text(text, payload.subspan(at, std::min(kPiece, payload.size() - at)), latin1, budget, dropped); !r)
        return r;
    return {};
  }
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::unexpected(text_limit());
  z.next_in = const_cast<Bytef*>(payload.data());
  z.avail_in = static_cast<uInt>(payload.size());
  std::uint8_t buf[kPiece];
  int rc = Z_OK;
  while (rc == Z_OK && !dropped) {
    z.next_out = buf;
    z.avail_out = kPiece;
    rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t got = kPiece - z.avail_out;
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    if (got == 0 && rc == Z_OK) break;
    if (auto r = append_text(text, Bytes(buf, got), latin1, budget, dropped); !r) {
      inflateEnd(&z);
      return r;
    }
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END && !dropped) dropped = true;  // a damaged stream gives no entry
  return {};
}

CodecStatus text_chunk(TextState& st, std::string_view type, Bytes data) {
  const auto* z = static_cast<const std::uint8_t*>(std::memchr(data.data(), 0, std::min<std::size_t>(data.size(), 80)));
  if (!z) return {};
  const std::size_t klen = static_cast<std::size_t>(z - data.data());
  if (klen < 1 || klen > 79) return {};
  std::string keyword(reinterpret_cast<const char*>(data.data()), klen);
  Bytes rest = data.subspan(klen + 1);
  bool compressed = false, latin1 = true;
  int kind = 0;
  if (type == "zTXt") {
    if (rest.empty() || rest[0] != 0) return {};
    rest = rest.subspan(1);
    compressed = true;
    kind = 1;
  } else if (type == "iTXt") {
    if (rest.size() < 2) return {};
    compressed = rest[0] != 0;
    if (compressed && rest[1] != 0) return {};
    rest = rest.subspan(2);
    for (int skip = 0; skip < 2; ++skip) {  // language tag and translated keyword
      const auto* e = static_cast<const std::uint8_t*>(std::memchr(rest.data(), 0, rest.size()));
      if (!e) return {};
      rest = rest.subspan(static_cast<std::size_t>(e - rest.data()) + 1);
    }
    latin1 = false;
    kind = 2;
  }
  std::string text;
  bool dropped = false;
  if (auto r = read_text_payload(text, rest, compressed, latin1, st.budget, dropped); !r) return r;
  if (dropped) return {};
  return add_text_entry(st, std::move(keyword), std::move(text), kind);
}

}  // namespace

std::optional<ByteBuffer> inflate_bounded(Bytes data, std::uint64_t limit, bool& over) {
  over = false;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  ByteBuffer out;
  std::uint8_t buf[kPiece];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = buf;
    z.avail_out = kPiece;
    rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t got = kPiece - z.avail_out;
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    if (out.size() + got > limit) {
      over = true;
      break;
    }
    out.insert(out.end(), buf, buf + got);
    if (got == 0 && rc == Z_OK) break;
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

CodecResult<PngChunks> read_chunks(Bytes file, std::uint64_t max_alloc) {
  PngChunks out;
  TextState st{max_alloc, &out, {}, {}};
  bool idat_seen = false, fctl_before_idat = false;
  std::size_t pos = 8;
  while (file.size() - pos >= 12 && pos <= file.size()) {
    const std::uint32_t len = be32(file.data() + pos);
    const std::string_view type(reinterpret_cast<const char*>(file.data() + pos + 4), 4);
    if (len > file.size() - pos - 12) break;
    const Bytes data = file.subspan(pos + 8, len);
    if (type == "IEND") break;
    if (type == "IDAT") idat_seen = true;
    else if (type == "fcTL" && !idat_seen) fctl_before_idat = true;
    else if (type == "acTL" && len >= 8) out.image_count = be32(data.data());
    else if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
      if (auto r = text_chunk(st, type, data); !r) return std::unexpected(r.error());
    } else if (type == "eXIf") out.exif = ByteBuffer(data.begin(), data.end());
    else if (type == "pHYs" && len >= 9) {
      const std::uint32_t x = be32(data.data()), y = be32(data.data() + 4);
      if (data[8] == 1 && x != 0 && y != 0) out.phys = std::pair{x, y};
    } else if (type == "cICP" && len >= 4) out.cicp = Cicp{data[0], data[1], data[2], data[3] != 0};
    else if (type == "cLLI" && len >= 8) out.clli = std::pair{be32(data.data()), be32(data.data() + 4)};
    else if (type == "iCCP" && !out.icc) {
      const auto* z = static_cast<const std::uint8_t*>(std::memchr(data.data(), 0, std::min<std::size_t>(len, 80)));
      if (z && static_cast<std::size_t>(z - data.data()) + 2 <= len) {
        bool over = false;
        out.icc = inflate_bounded(data.subspan(static_cast<std::size_t>(z - data.data()) + 2), max_alloc, over);
      }
    }
    pos += 12 + len;
  }
  if (out.image_count && !fctl_before_idat) *out.image_count += 1;  // the default image is not part of it
  for (auto& e : st.ztxt) out.text.push_back(std::move(e));
  for (auto& e : st.itxt) out.text.push_back(std::move(e));
  return out;
}

}  // namespace image_codecs::png
