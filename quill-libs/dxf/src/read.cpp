#include "quill_dxf/read.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <fmt/format.h>
#include <tbb/parallel_for.h>

#include "quill_dxf/codepage.hpp"
#include "quill_dxf/escapes.hpp"
#include "quill_dxf/scan.hpp"
#include "quill_dxf/utf8.hpp"
#include "line_scan.hpp"

namespace quill_dxf {

std::string DxfReadError::message() const {
  switch (kind) {
    case Kind::NotDxf: return "not a DXF file";
    case Kind::BadGroupCode: return fmt::format("line {}: bad group code `{}`", line, code_text);
    case Kind::UnexpectedEof: return "unexpected end of file";
    case Kind::TooManyTags:
      return fmt::format(
          "drawing too large: {} DXF group codes, more than the {} Vellmore reads (set VELLMORE_MAX_DXF_TAGS to "
          "read more)",
          count, limit);
    case Kind::OutOfMemory: return fmt::format("not enough memory to read this drawing's {} DXF group codes", count);
  }
  return "not a DXF file";
}

namespace {

using detail::next_line;

bool ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && ascii_space(s.back())) s.remove_suffix(1);
  return s;
}

std::int64_t clamp_to(std::int64_t v, ValueKind k) {
  switch (k) {
    case ValueKind::Int16: return std::clamp<std::int64_t>(v, -32768, 65535);
    case ValueKind::Int32: return std::clamp<std::int64_t>(v, -2147483648LL, 4294967295LL);
    default: return v;
  }
}

std::int64_t read_integer(std::string_view raw, ValueKind k) {
  std::string_view t = trim_ws(raw);
  if (t.empty()) return 0;
  std::int64_t i = 0;
  if (parse_int64(t, i)) return i;
  double d = 0.0;
  if (!parse_real(t, d) || !std::isfinite(d)) return 0;
  std::int64_t s;
  if (d >= 9223372036854775807.0) s = std::numeric_limits<std::int64_t>::max();
  else if (d <= -9223372036854775808.0) s = std::numeric_limits<std::int64_t>::min();
  else s = static_cast<std::int64_t>(d);
  return clamp_to(s, k);
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

DxfValue value_from_line(std::int32_t code, std::string_view line) {
  switch (value_kind(code)) {
    case ValueKind::Real: return DxfValue::Real{real_from_line(line)};
    case ValueKind::Int16: return DxfValue::Integer{read_integer(line, ValueKind::Int16)};
    case ValueKind::Int32: return DxfValue::Integer{read_integer(line, ValueKind::Int32)};
    case ValueKind::Int64: return DxfValue::Integer{read_integer(line, ValueKind::Int64)};
    case ValueKind::Flag: {
      std::int64_t i = 0;
      return DxfValue::Flag{parse_int64(trim_ws(line), i) && i != 0};
    }
    case ValueKind::Binary: {
      std::string hex;
      hex.reserve(line.size() + 1);
      for (char c : line)
        if (is_hex(c)) hex += c;
      if (hex.size() % 2) hex += '0';
      return DxfValue::Binary{std::move(hex)};
    }
    case ValueKind::Text: break;
  }
  if (escapes::has_escape(line)) return DxfValue::Text{escapes::decode(line)};
  return DxfValue::Text{std::string(line)};
}

std::optional<std::pair<std::size_t, std::string_view>> Lines::next() {
  std::string_view line;
  if (!next_line(rest_, line)) return std::nullopt;
  return std::pair{index_++, line};
}

std::uint64_t tag_limit() {
  const char* env = std::getenv("VELLMORE_MAX_DXF_TAGS");
  if (!env) return kDefaultTagLimit;
  std::string_view raw(env);
  if (!utf8::valid(raw)) return kDefaultTagLimit;
  std::string digits;
  for (char c : trim_ws(raw))
    if (c != '_') digits += c;
  std::string_view d = digits;
  if (!d.empty() && d[0] == '+') d.remove_prefix(1);
  if (d.empty()) return kDefaultTagLimit;
  std::uint64_t v = 0;
  for (char c : d) {
    if (c < '0' || c > '9') return kDefaultTagLimit;
    if (v > (std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(c - '0')) / 10)
      return kDefaultTagLimit;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v == 0 ? kDefaultTagLimit : v;
}

namespace {

// The code/value line pairs of ASCII DXF bytes up to and including 0/EOF, and where they end:
// whatever follows the marker (padding, a second copy, stray lines) is not part of the file.
struct TextExtent {
  std::uint64_t tags = 0;
  std::size_t end = 0;
};

TextExtent text_extent(std::string_view bytes) {
  TextExtent out;
  std::string_view rest = bytes, code, value;
  while (!rest.empty()) {
    bool code_0 = false;
    std::int32_t three = 0;
    if (rest.size() >= 4 && detail::three_column_code(rest.data(), three)) {
      // The common form needs no trimming: it is "0" only as "  0".
      code_0 = rest[0] == ' ' && rest[1] == ' ' && rest[2] == '0';
      const char* after = detail::skip_eol(rest.data() + 3, rest.data() + rest.size());
      rest.remove_prefix(static_cast<std::size_t>(after - rest.data()));
    } else {
      next_line(rest, code);
      std::string_view c = trim_ascii(code);
      if (c.empty()) continue;
      code_0 = c == "0";
    }
    if (!next_line(rest, value)) break;
    ++out.tags;
    if (code_0 && is_eof_marker(value)) {
      out.end = bytes.size() - rest.size();
      return out;
    }
  }
  out.end = bytes.size();
  return out;
}

}  // namespace

bool is_eof_marker(std::string_view value) { return trim_end_ws(value) == "EOF"; }

std::uint64_t count_tags(std::string_view bytes) { return text_extent(bytes).tags; }

namespace {

std::expected<DxfTags, DxfReadError> parse_lines_in_order(std::string_view text, std::uint64_t limit, std::uint64_t count) {
  DxfTags tags;
  try {
    tags.reserve(static_cast<std::size_t>(std::min(limit, count)));
  } catch (const std::bad_alloc&) {
    return std::unexpected(DxfReadError::out_of_memory(count));
  } catch (const std::length_error&) {
    return std::unexpected(DxfReadError::out_of_memory(count));
  }
  TagScanner scan(text);
  TagView tag;
  while (true) {
    switch (scan.next(tag)) {
      case TagScanner::Step::Tag: break;
      case TagScanner::Step::End:
        if (tags.empty()) return std::unexpected(DxfReadError::not_dxf());
        return tags;
      case TagScanner::Step::BadGroupCode:
        return std::unexpected(DxfReadError::bad_group_code(scan.line(), std::string(scan.bad_code())));
      case TagScanner::Step::UnexpectedEof: return std::unexpected(DxfReadError::unexpected_eof());
    }
    tags.push_back(DxfTag{tag.code, value_from_line(tag.code, tag.value)});
    if (tags.size() > limit) return std::unexpected(DxfReadError::too_many_tags(tags.size(), limit));
    if (tag.code == 0) {
      if (auto* t = std::get_if<DxfValue::Text>(&tags.back().value.v); t && is_eof_marker(t->value)) {
        t->value = "EOF";  // blanks after the marker are padding
        return tags;
      }
    }
  }
}


// Asks the system to back the reserved storage of a large tag list with large pages: the list is
// written once from end to end, and a fault per 2 MB instead of per 4 KB saves a good part of the time
// spent filling it. Only advice: nothing changes where the system does not follow it.
void back_with_large_pages(DxfTags& tags) {
#ifdef __linux__
  constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
  auto begin = reinterpret_cast<std::uintptr_t>(tags.data());
  auto end = begin + tags.capacity() * sizeof(DxfTag);
  begin = (begin + kLarge - 1) & ~(kLarge - 1);
  end &= ~(kLarge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)tags;
#endif
}

// Texts of at least this size are parsed in pieces of about kPieceBytes, many at once.
constexpr std::size_t kPiecesFrom = 8u << 20;
constexpr std::size_t kPieceBytes = 2u << 20;

// The first position at or after `from` that starts a line reading "  0", the three-column form of
// code 0 that writers put before every record; npos when there is none. Such a line can still be a
// value: the piece before it then ends in the middle of a tag, which its scan notices.
std::size_t record_line_at_or_after(std::string_view text, std::size_t from) {
  while (from < text.size()) {
    std::size_t at = text.find("\n  0", from == 0 ? 0 : from - 1);
    if (at == std::string_view::npos) return at;
    std::size_t line = at + 1;
    if (line + 3 < text.size() && (text[line + 3] == '\r' || text[line + 3] == '\n')) return line;
    from = line + 1;
  }
  return std::string_view::npos;
}

// Where the pieces of a large text start: the first at 0, the others at record lines.
std::vector<std::size_t> piece_starts(std::string_view text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t want = kPieceBytes; want < text.size(); want += kPieceBytes) {
    std::size_t at = record_line_at_or_after(text, std::max(want, starts.back() + 1));
    if (at == std::string_view::npos) break;
    if (at > starts.back()) starts.push_back(at);
  }
  return starts;
}

// One piece's tag count and where its tags end (after the end-of-file marker's line, else at the
// piece's end); none when the piece does not hold whole tags only (it starts or ends in the middle of
// one, a code line is bad) or holds the marker anywhere but as the last tag of the last piece.
struct PieceCount {
  std::size_t tags = 0;
  std::size_t end = 0;
};

std::optional<PieceCount> count_piece(std::string_view piece, bool last) {
  TagScanner scan(piece);
  TagView tag;
  PieceCount out{0, piece.size()};
  bool eof_seen = false;
  while (true) {
    TagScanner::Step step = scan.next(tag);
    if (step == TagScanner::Step::End) break;
    if (step != TagScanner::Step::Tag || eof_seen) return std::nullopt;
    ++out.tags;
    if (tag.code == 0 && is_eof_marker(tag.value)) {
      if (!last) return std::nullopt;
      eof_seen = true;
      out.end = scan.offset();
    }
  }
  return out;
}

// A large text cut into pieces of whole tags: where each starts, where its stretch of the tag list
// starts, and where the tags of the text end.
struct Pieces {
  std::vector<std::size_t> starts;
  std::vector<std::size_t> offsets;  // one more than starts: the last is the number of tags
  std::size_t end = 0;

  std::size_t tags() const { return offsets.back(); }
  std::string_view piece(std::string_view text, std::size_t k) const {
    std::size_t to = k + 1 < starts.size() ? starts[k + 1] : text.size();
    return text.substr(starts[k], to - starts[k]);
  }
};

// The pieces of a large text with each one's tags counted, at once; none when the text does not cut
// cleanly into pieces of whole tags or holds none.
std::optional<Pieces> count_pieces(std::string_view text) {
  Pieces p;
  p.starts = piece_starts(text);
  if (p.starts.size() < 2) return std::nullopt;
  std::vector<std::optional<PieceCount>> counts(p.starts.size());
  tbb::parallel_for(std::size_t{0}, p.starts.size(), [&](std::size_t k) {
    counts[k] = count_piece(p.piece(text, k), k + 1 == p.starts.size());
  });
  p.offsets.assign(p.starts.size() + 1, 0);
  for (std::size_t k = 0; k < p.starts.size(); ++k) {
    if (!counts[k]) return std::nullopt;
    p.offsets[k + 1] = p.offsets[k] + counts[k]->tags;
  }
  if (p.tags() == 0) return std::nullopt;
  p.end = p.starts.back() + counts.back()->end;
  return p;
}

// The tags of counted pieces, each piece converted into its own stretch of the one list at once.
DxfTags fill_pieces(std::string_view text, const Pieces& p) {
  DxfTags tags;
  tags.reserve(p.tags());
  back_with_large_pages(tags);
  tags.resize(p.tags());
  tbb::parallel_for(std::size_t{0}, p.starts.size(), [&](std::size_t k) {
    TagScanner scan(p.piece(text, k));
    TagView tag;
    for (std::size_t i = p.offsets[k]; i < p.offsets[k + 1] && scan.next(tag) == TagScanner::Step::Tag; ++i)
      tags[i] = DxfTag{tag.code, value_from_line(tag.code, tag.value)};
  });
  if (tags.back().code == 0)
    if (auto* t = std::get_if<DxfValue::Text>(&tags.back().value.v); t && is_eof_marker(t->value)) t->value = "EOF";
  return tags;
}

std::expected<DxfTags, DxfReadError> parse_lines(std::string_view text, std::uint64_t limit, std::uint64_t count) {
  // Pieces that do not cut cleanly send the text to the reader in order, which gives the same tags or
  // the exact error with its line.
  if (text.size() >= kPiecesFrom)
    if (std::optional<Pieces> pieces = count_pieces(text); pieces && pieces->tags() <= limit)
      return fill_pieces(text, *pieces);
  return parse_lines_in_order(text, limit, count);
}

}  // namespace

std::expected<DxfTags, DxfReadError> parse_text(std::string_view text, std::uint64_t limit, std::uint64_t count) {
  // The list can outgrow its reservation when the pre-count was low; memory running out there is
  // the same failure as running out while reserving.
  try {
    return parse_lines(text, limit, count);
  } catch (const std::bad_alloc&) {
    return std::unexpected(DxfReadError::out_of_memory(count));
  } catch (const std::length_error&) {
    return std::unexpected(DxfReadError::out_of_memory(count));
  }
}

std::expected<DxfTags, DxfReadError> read_tags(std::string_view bytes, std::uint64_t limit) {
  if (bytes.size() >= kBinarySentinel.size() && bytes.starts_with(kBinarySentinel))
    return read_binary(bytes.substr(kBinarySentinel.size()), limit);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (bytes.size() >= kPiecesFrom) {
    // The pieces' counts stand for the counting pass: a large file is walked once in order less.
    if (std::optional<Pieces> pieces = count_pieces(bytes)) {
      const std::uint64_t count = pieces->tags();
      if (count > limit) return std::unexpected(DxfReadError::too_many_tags(count, limit));
      std::string_view cut = bytes.substr(0, pieces->end);
      if (std::optional<std::string> decoded = codepage::decode_document_if_needed(cut))
        return parse_text(*decoded, limit, count);
      try {
        return fill_pieces(bytes, *pieces);
      } catch (const std::bad_alloc&) {
        return std::unexpected(DxfReadError::out_of_memory(count));
      } catch (const std::length_error&) {
        return std::unexpected(DxfReadError::out_of_memory(count));
      }
    }
  }
  const TextExtent extent = text_extent(bytes);
  bytes = bytes.substr(0, extent.end);
  const std::uint64_t count = extent.tags;
  if (count > limit) return std::unexpected(DxfReadError::too_many_tags(count, limit));
  std::optional<std::string> decoded = codepage::decode_document_if_needed(bytes);
  return parse_text(decoded ? std::string_view(*decoded) : bytes, limit, count);
}

}  // namespace quill_dxf
