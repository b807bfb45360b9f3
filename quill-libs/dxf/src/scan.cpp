#include "quill_dxf/scan.hpp"

#include <cmath>
#include <limits>

#include <fast_float/fast_float.h>

#include "line_scan.hpp"
#include "quill_dxf/read.hpp"

namespace quill_dxf {

namespace {

// Group code of a code line through the general parser: Unicode blanks around it, a sign, any number of
// digits; false for what is no integer or does not fit 32 bits.
bool parse_code_slow(std::string_view s, std::int32_t& code) {
  std::int64_t w = 0;
  if (!parse_int64(trim_ws(s), w)) return false;
  if (w < std::numeric_limits<std::int32_t>::min() || w > std::numeric_limits<std::int32_t>::max()) return false;
  code = static_cast<std::int32_t>(w);
  return true;
}

}  // namespace

TagScanner::TagScanner(std::string_view text)
    : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {
  if (text.starts_with("\xEF\xBB\xBF")) p_ += 3;
}

TagScanner::Step TagScanner::next(TagView& tag) {
  if (stop_ != Step::Tag) return stop_;
  const char* const end = end_;
  while (true) {
    if (p_ == end) return stop_ = Step::End;
    const char* q = p_;
    std::int32_t code3 = 0;
    if (end - q >= 4 && detail::three_column_code(q, code3)) {
      // What writers produce: the code right-aligned in three columns.
      ++line_;
      tag.code = code3;
      q += 3;
    } else if (!slow_code_line(q, tag)) {
      if (stop_ != Step::Tag) return stop_;
      continue;  // a blank line between tags
    }
    p_ = detail::skip_eol(q, end);
    if (p_ == end) return stop_ = Step::UnexpectedEof;
    q = detail::find_eol(p_, end);
    tag.value = std::string_view(p_, static_cast<std::size_t>(q - p_));
    p_ = detail::skip_eol(q, end);
    ++line_;
    return Step::Tag;
  }
}

bool TagScanner::slow_code_line(const char*& q, TagView& tag) {
  const char* const end = end_;
  // Nearly every other code line is a few blanks and a few digits: parse it while finding its end.
  while (q != end && *q == ' ') ++q;
  bool neg = false;
  if (q != end && (*q == '-' || *q == '+')) neg = *q++ == '-';
  const char* d0 = q;
  std::int32_t v = 0;
  while (q != end && q - d0 < 9 && static_cast<unsigned char>(*q - '0') < 10) v = v * 10 + (*q++ - '0');
  const bool digits = q != d0 && q - d0 < 9;
  while (q != end && *q == ' ') ++q;
  ++line_;
  if (digits && (q == end || *q == '\n' || *q == '\r')) {
    tag.code = neg ? -v : v;
    return true;
  }
  q = detail::find_eol(p_, end);
  std::string_view line(p_, static_cast<std::size_t>(q - p_));
  if (parse_code_slow(line, tag.code)) return true;
  std::string_view t = trim_ws(line);
  if (!t.empty()) {
    bad_ = t;
    stop_ = Step::BadGroupCode;
  } else {
    p_ = detail::skip_eol(q, end);
  }
  return false;
}

DxfValue TagView::decode() const { return value_from_line(code, value); }

double real_from_line(std::string_view line) {
  // Most lines are a bare number that fast_float takes whole; whatever it does not (blanks, a plus
  // sign, an overflow) goes through the checked parser.
  double d = 0.0;
  const char* end = line.data() + line.size();
  if (auto [p, ec] = fast_float::from_chars(line.data(), end, d); ec == std::errc{} && p == end)
    return std::isfinite(d) ? d : 0.0;
  d = 0.0;
  if (!parse_real(trim_ws(line), d) || !std::isfinite(d)) d = 0.0;
  return d;
}

}  // namespace quill_dxf
