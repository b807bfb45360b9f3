#include "value_stream.hpp"

#include <charconv>

namespace corvenna {

namespace {
bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool plain_ascii(std::string_view v) {
  for (char c : v)
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\n' || c == '\r' || c == '\\') return false;
  return true;
}
}  // namespace

void ValueStream::code_line(int code) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, code);
  auto n = static_cast<std::size_t>(r.ptr - buf);
  if (n < 3) out_.append(3 - n, ' ');
  out_.append(buf, n);
  out_ += "\r\n";
}

void ValueStream::tag(const DxfTag& t) {
  if (binary_) {
    collected_.push_back(t);
    return;
  }
  switch (t.value.v.index()) {
    case 0: text(t.code, t.value.str()); return;
    case 1: real(t.code, std::get<quill_dxf::DxfValue::Real>(t.value.v).value); return;
    case 2: integer(t.code, std::get<quill_dxf::DxfValue::Integer>(t.value.v).value); return;
    case 3: integer(t.code, std::get<quill_dxf::DxfValue::Flag>(t.value.v).value ? 1 : 0); return;
    default: {
      std::string_view hex = t.value.str();
      constexpr std::size_t kPerLine = 254;
      std::size_t written = 0;
      code_line(t.code);
      for (char c : hex) {
        if (!is_hex(c)) continue;
        if (written && written % kPerLine == 0) {
          out_ += "\r\n";
          code_line(t.code);
        }
        out_ += c;
        ++written;
      }
      if (written % 2) out_ += '0';
      out_ += "\r\n";
    }
  }
}

void ValueStream::text(int code, std::string_view v) {
  if (binary_) {
    collected_.push_back(DxfTag::text(code, std::string(v)));
    return;
  }
  code_line(code);
  if (plain_ascii(v))
    out_.append(v);
  else
    out_ += quill_dxf::escapes::encode_text(v, mode_);
  out_ += "\r\n";
}

void ValueStream::real(int code, double v) {
  if (binary_) {
    collected_.push_back(DxfTag::real(code, v));
    return;
  }
  code_line(code);
  quill_dxf::format_real(v, out_);
  out_ += "\r\n";
}

void ValueStream::integer(int code, std::int64_t v) {
  if (binary_) {
    collected_.push_back(DxfTag::integer(code, v));
    return;
  }
  code_line(code);
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, static_cast<std::size_t>(r.ptr - buf));
  out_ += "\r\n";
}

void ValueStream::handle(int code, Handle h) { text(code, handle_text(h)); }

void ValueStream::point(int code, const Vec3& p) {
  real(code, p[0]);
  real(code + 10, p[1]);
  real(code + 20, p[2]);
}

void ValueStream::point2(int code, double x, double y) {
  real(code, x);
  real(code + 10, y);
}

}  // namespace corvenna
