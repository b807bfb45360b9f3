// Group-code emission shared by every record writer, and the handle allocator of one write.
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "io/dxf_write.hpp"

namespace io::dxf_write {

namespace {
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }
}  // namespace

namespace {

// The upper-case hexadecimal digits of `v` into `buf`; their count.
std::size_t hex_digits(std::uint64_t v, char (&buf)[20]) {
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  for (char* p = buf; p != r.ptr; ++p)
    if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
  return static_cast<std::size_t>(r.ptr - buf);
}

}  // namespace

std::string hex(std::uint64_t v) {
  char buf[20];
  return std::string(buf, hex_digits(v, buf));
}

// Each tag is made in its place at the end of the list, without a whole tag made first and moved in.
void TagWriter::push_text(std::int32_t code, std::string_view text) {
  DxfTag& t = tags.emplace_back();  // a tag starts as an empty text
  t.code = code;
  std::get<quill_dxf::DxfValue::Text>(t.value.v).value.assign(text);
}

void TagWriter::push_int(std::int32_t code, std::int64_t value) {
  DxfTag& t = tags.emplace_back();
  t.code = code;
  t.value.v.emplace<quill_dxf::DxfValue::Integer>(value);
}

void TagWriter::push_real(std::int32_t code, double value) {
  DxfTag& t = tags.emplace_back();
  t.code = code;
  t.value.v.emplace<quill_dxf::DxfValue::Real>(finite_or_zero(value));
}

void TagWriter::push_point2(std::int32_t code, double x, double y) {
  push_real(code, x);
  push_real(code + 10, y);
}

void TagWriter::push_point3(std::int32_t code, geom::Vec3 p) {
  push_real(code, p.x);
  push_real(code + 10, p.y);
  push_real(code + 20, p.z);
}

void TagWriter::push_handle(std::int32_t code, doc::Handle h) {
  char buf[20];
  push_text(code, std::string_view(buf, hex_digits(h.value, buf)));
}

void TagWriter::push_brace_group(std::string_view name, std::int32_t item_code, const std::vector<std::string>& items) {
  std::string open = "{";
  open += name;
  push_text(102, open);
  for (const std::string& i : items) push_text(item_code, i);
  push_text(102, "}");
}

std::string TagWriter::sub_record_handle() {
  if (sequence && sequence_at < sequence->size()) return hex((*sequence)[sequence_at++].value);
  return alloc_handle();
}

std::string TagWriter::alloc_handle() {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (std::size_t tries = 0; tries <= used.size(); ++tries) {
    std::uint64_t h = next;
    next = h == kMax ? doc::Drawing::kWrapRegion : h + 1;
    if (h != 0 && used.insert(h).second) return hex(h);
  }
  std::uint64_t h = next++;
  used.insert(h);
  return hex(h);
}

std::string escape_mtext(std::string_view text) {
  bool plain = true;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || c == '^' || u == 127) plain = false;
  }
  // Characters 128-159 are C1 controls only as code points (two UTF-8 bytes starting with 0xC2).
  if (plain && text.find('\xC2') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto u = static_cast<unsigned char>(text[i]);
    if (u == '\t') out += "^I";
    else if (u == '\n') out += "^J";
    else if (u == '^') out += "^ ";
    else if (u < 32 || u == 127) continue;
    else if (u == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
             static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      ++i;
    else out += text[i];
  }
  return out;
}

namespace {

std::uint8_t nearest_index(doc::Rgb c) {
  const auto& pal = doc::index_palette();
  int best = 7;
  long best_d = std::numeric_limits<long>::max();
  for (int i = 1; i < 256; ++i) {
    long dr = long{pal[static_cast<std::size_t>(i)].r} - c.r, dg = long{pal[static_cast<std::size_t>(i)].g} - c.g,
         db = long{pal[static_cast<std::size_t>(i)].b} - c.b;
    long d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

}  // namespace

void push_color(TagWriter& w, const doc::Color& c, std::int32_t index_code, std::int32_t true_code,
                bool true_colour) {
  switch (c.kind) {
    case doc::Color::Kind::ByLayer: w.push_int(index_code, 256); break;
    case doc::Color::Kind::ByBlock: w.push_int(index_code, 0); break;
    case doc::Color::Kind::Index: w.push_int(index_code, c.index); break;
    case doc::Color::Kind::True:
      w.push_int(index_code, nearest_index(c.rgb));
      if (true_colour)
        w.push_int(true_code, (std::int64_t{c.rgb.r} << 16) | (std::int64_t{c.rgb.g} << 8) | c.rgb.b);
      break;
  }
}

double degrees(double radians) {
  constexpr double kDeg = std::numbers::pi / 180.0;
  if (!std::isfinite(radians)) return 0.0;
  // The reader multiplies by pi/180; of the few doubles next to the quotient, take one that maps back
  // exactly, so that repeated saves never drift.
  double d = radians / kDeg;
  if (d * kDeg == radians) return d;
  double up = d, down = d;
  for (int i = 0; i < 4; ++i) {
    up = std::nextafter(up, std::numeric_limits<double>::infinity());
    down = std::nextafter(down, -std::numeric_limits<double>::infinity());
    if (up * kDeg == radians) return up;
    if (down * kDeg == radians) return down;
  }
  return d;
}

std::int64_t lineweight_code(const doc::Lineweight& lw) {
  switch (lw.kind) {
    case doc::Lineweight::Kind::ByLayer: return -1;
    case doc::Lineweight::Kind::ByBlock: return -2;
    case doc::Lineweight::Kind::Default: return -3;
    case doc::Lineweight::Kind::Mm100: return std::min<std::int64_t>(lw.mm100, 211);
  }
  return -1;
}

std::optional<std::int64_t> transparency_code(const doc::Transparency& t) {
  switch (t.kind) {
    case doc::Transparency::Kind::ByLayer: return std::nullopt;
    case doc::Transparency::Kind::ByBlock: return 16777216;
    case doc::Transparency::Kind::Percent: {
      std::int64_t pct = std::min<std::int64_t>(t.percent, 90);
      return 33554432 + (((100 - pct) * 1336965) >> 19);
    }
  }
  return std::nullopt;
}

}  // namespace io::dxf_write
