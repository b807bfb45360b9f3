#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "quill_dxf/codepage.hpp"
#include "quill_dxf/escapes.hpp"
#include "quill_dxf/read.hpp"
#include "quill_dxf/utf8.hpp"
#include "quill_dxf/version.hpp"

namespace quill_dxf {

namespace {

// Little-endian fields over the bytes of a binary body; every read says whether the bytes were there.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : b_(bytes) {}
  bool at_end() const { return pos_ == b_.size(); }

  template <class T>
  bool le(T& out) {
    if (b_.size() - pos_ < sizeof(T)) return false;
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, b_.data() + pos_, sizeof(T));
    std::uint64_t v = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) v = (v << 8) | raw[i];
    if constexpr (sizeof(T) == 8 && std::is_floating_point_v<T>) std::memcpy(&out, &v, 8);
    else out = static_cast<T>(v);
    pos_ += sizeof(T);
    return true;
  }

  bool bytes(std::size_t n, std::string_view& out) {
    if (b_.size() - pos_ < n) return false;
    out = b_.substr(pos_, n);
    pos_ += n;
    return true;
  }

  // The bytes up to the next 0 byte, which is consumed.
  bool zstring(std::string_view& out) {
    const void* z = std::memchr(b_.data() + pos_, 0, b_.size() - pos_);
    if (!z) return false;
    std::size_t n = static_cast<std::size_t>(static_cast<const char*>(z) - (b_.data() + pos_));
    out = b_.substr(pos_, n);
    pos_ += n + 1;
    return true;
  }

 private:
  std::string_view b_;
  std::size_t pos_ = 0;
};

// One-byte codes (255 escapes a two-byte code) or two-byte codes, told from the first bytes.
bool one_byte_codes(std::string_view b) {
  if (b.size() < 2) return false;
  auto u = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  if (u(0) == 0) return u(1) != 0;
  if (u(0) == 255 && b.size() > 2) {
    unsigned escaped = u(1) | (u(2) << 8);
    return escaped >= 255 && escaped <= 1071;
  }
  return false;
}

bool read_code(Cursor& c, bool one_byte, std::int32_t& code) {
  std::int16_t wide = 0;
  if (one_byte) {
    std::uint8_t b = 0;
    if (!c.le(b)) return false;
    if (b != 255) {
      code = b;
      return true;
    }
  }
  if (!c.le(wide)) return false;
  code = wide;
  return true;
}

std::string upper_hex(std::string_view data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex(data.size() * 2, '0');
  for (std::size_t i = 0; i < data.size(); ++i) {
    auto v = static_cast<unsigned char>(data[i]);
    hex[2 * i] = kDigits[v >> 4];
    hex[2 * i + 1] = kDigits[v & 15];
  }
  return hex;
}

// A little-endian signed integer of the width T, widened.
template <class T>
std::optional<DxfValue> integer(Cursor& c) {
  T v = 0;
  if (!c.le(v)) return std::nullopt;
  return DxfValue::Integer{v};
}

// The value of one tag, or none when the body ends inside it.
std::optional<DxfValue> read_value(Cursor& c, std::int32_t code, BinaryTextState& state) {
  switch (value_kind(code)) {
    case ValueKind::Real: {
      double d = 0.0;
      if (!c.le(d)) return std::nullopt;
      return DxfValue::Real{std::isfinite(d) ? d : 0.0};
    }
    case ValueKind::Int16: return integer<std::int16_t>(c);
    case ValueKind::Int32: return integer<std::int32_t>(c);
    case ValueKind::Int64: return integer<std::int64_t>(c);
    case ValueKind::Flag: {
      std::uint8_t v = 0;
      if (!c.le(v)) return std::nullopt;
      return DxfValue::Flag{v != 0};
    }
    case ValueKind::Binary: {
      std::uint8_t n = 0;
      std::string_view data;
      if (!c.le(n) || !c.bytes(n, data)) return std::nullopt;
      return DxfValue::Binary{upper_hex(data)};
    }
    case ValueKind::Text: break;
  }
  std::string_view raw;
  if (!c.zstring(raw)) return std::nullopt;
  std::string text = decode_binary_text(state, code, raw);
  if (escapes::has_escape(text)) return DxfValue::Text{escapes::decode(text)};
  return DxfValue::Text{std::move(text)};
}

// The end marker, its padding blanks dropped.
bool take_eof(DxfTag& t) {
  auto* text = std::get_if<DxfValue::Text>(&t.value.v);
  if (t.code != 0 || !text || !is_eof_marker(text->value)) return false;
  text->value = "EOF";
  return true;
}

}  // namespace

std::string decode_binary_text(BinaryTextState& state, std::int32_t code, std::string_view bytes) {
  std::string text;
  if (state.version_is_utf8 || !state.code_page || !state.code_page->is_multibyte()) {
    text = codepage::decode(bytes, state.version_is_utf8 ? std::nullopt : state.code_page);
  } else if (state.forced) {
    text = codepage::decode(bytes, state.code_page);
  } else if (utf8::is_ascii(bytes)) {
    text = std::string(bytes);
  } else if (utf8::valid(bytes)) {
    state.saw_utf8 = true;
    text = std::string(bytes);
  } else {
    state.saw_other = true;
    text = codepage::decode(bytes, state.code_page);
  }

  BinaryTextState::Expect previous = state.expect;
  state.expect = BinaryTextState::Expect::Nothing;
  if (code == 9) {
    std::string_view name = trim_ws(text);
    if (name == "$DWGCODEPAGE") state.expect = BinaryTextState::Expect::DwgCodePage;
    else if (name == "$ACADVER") state.expect = BinaryTextState::Expect::AcadVer;
  } else if (code == 3 && previous == BinaryTextState::Expect::DwgCodePage) {
    state.code_page = codepage::for_name(text);
    if (!state.code_page) codepage::warn_unknown(text);
  } else if (code == 1 && previous == BinaryTextState::Expect::AcadVer) {
    auto v = DwgVersion::parse(text);
    state.version_is_utf8 = v && *v >= DwgVersion::AC1021;
  }
  return text;
}

std::expected<DxfTags, DxfReadError> parse_binary(std::string_view bytes, std::uint64_t limit,
                                                  BinaryTextState& state) {
  const bool one_byte = one_byte_codes(bytes);
  Cursor c(bytes);
  DxfTags tags;
  // Tags seldom take fewer than six bytes; reserved pages cost nothing until used, regrowing costs a copy.
  try {
    tags.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(limit, bytes.size() / 6 + 1)));
  } catch (const std::exception&) {
    // Too large a guess: the list grows as it goes, and a real shortage shows when a tag is appended.
  }
  while (!c.at_end()) {
    std::int32_t code = 0;
    if (!read_code(c, one_byte, code)) return std::unexpected(DxfReadError::unexpected_eof());
    std::optional<DxfValue> value;
    try {
      value = read_value(c, code, state);
      if (!value) return std::unexpected(DxfReadError::unexpected_eof());
      tags.push_back(DxfTag{code, std::move(*value)});
    } catch (const std::bad_alloc&) {
      return std::unexpected(DxfReadError::out_of_memory(tags.size() + 1));
    } catch (const std::length_error&) {
      return std::unexpected(DxfReadError::out_of_memory(tags.size() + 1));
    }
    if (tags.size() > limit) return std::unexpected(DxfReadError::too_many_tags(tags.size(), limit));
    if (take_eof(tags.back())) break;
  }
  if (tags.empty()) return std::unexpected(DxfReadError::not_dxf());
  return tags;
}

std::expected<DxfTags, DxfReadError> read_binary(std::string_view bytes, std::uint64_t limit) {
  BinaryTextState state;
  auto first = parse_binary(bytes, limit, state);
  if (!first || state.forced || !(state.saw_utf8 && state.saw_other)) return first;
  BinaryTextState forced;
  forced.forced = true;
  return parse_binary(bytes, limit, forced);
}

}  // namespace quill_dxf
