#include <cstring>

#include "corvenna/acis/sab.hpp"
#include "sab_words.hpp"

namespace corvenna::acis {

namespace {

using Err = SabParseError;

struct Reader {
  std::string_view d;
  std::size_t pos = 0;

  std::expected<std::uint64_t, Err> uint(std::size_t width) {
    if (d.size() - pos < width) return std::unexpected(Err{Err::Kind::UnexpectedEnd});
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t(static_cast<unsigned char>(d[pos + i])) << (8 * i);
    pos += width;
    return v;
  }
  std::expected<std::string_view, Err> bytes(std::size_t n) {
    if (d.size() - pos < n) return std::unexpected(Err{Err::Kind::UnexpectedEnd});
    auto s = d.substr(pos, n);
    pos += n;
    return s;
  }
  std::expected<std::uint8_t, Err> tag() {
    if (pos >= d.size()) return std::unexpected(Err{Err::Kind::UnexpectedTag, 0, d.size()});
    return static_cast<std::uint8_t>(d[pos++]);
  }
};

std::size_t prefix_width(std::uint8_t tag) { return tag == 8 ? 2 : (tag == 9 || tag == 18) ? 4 : 1; }

// The text of a length-prefixed string (tags 7, 8, 9, 18 in the header; 13, 14 in names).
std::expected<std::string, Err> prefixed_text(Reader& r, std::uint8_t tag) {
  auto n = r.uint(prefix_width(tag));
  if (!n) return std::unexpected(n.error());
  auto s = r.bytes(static_cast<std::size_t>(*n));
  if (!s) return std::unexpected(s.error());
  if (!sab_words::utf8_valid(*s)) return std::unexpected(Err{Err::Kind::InvalidUtf8});
  return std::string(*s);
}

std::expected<std::string, Err> header_string(Reader& r) {
  std::size_t at = r.pos;
  auto t = r.tag();
  if (!t) return std::unexpected(t.error());
  if (*t != 7 && *t != 8 && *t != 9 && *t != 18) return std::unexpected(Err{Err::Kind::UnexpectedTag, *t, at});
  return prefixed_text(r, *t);
}

std::expected<double, Err> header_double(Reader& r) {
  std::size_t at = r.pos;
  auto t = r.tag();
  if (!t) return std::unexpected(t.error());
  if (*t != 6) return std::unexpected(Err{Err::Kind::UnexpectedTag, *t, at});
  auto b = r.bytes(8);
  if (!b) return std::unexpected(b.error());
  double v;
  std::memcpy(&v, b->data(), 8);
  return v;
}

std::expected<AcisRecord, Err> read_record(Reader& r) {
  AcisRecord rec;
  bool first = true;
  for (;;) {
    std::size_t at = r.pos;
    auto t = r.tag();
    if (!t) return std::unexpected(t.error());
    if (*t != 13 && *t != 14) return std::unexpected(Err{Err::Kind::UnexpectedTag, *t, at});
    auto part = prefixed_text(r, *t);
    if (!part) return std::unexpected(part.error());
    if (!first) rec.type_name += '-';
    first = false;
    rec.type_name += *part;
    if (*t == 13) break;
  }
  if (rec.type_name == "End-of-ASM-data" || rec.type_name == "End-of-ACIS-data") return rec;
  if (r.pos < r.d.size() && r.d[r.pos] == 12) {
    ++r.pos;
    auto v = r.uint(4);
    if (!v) return std::unexpected(v.error());
    rec.attribute = static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
  }
  if (r.pos < r.d.size() && r.d[r.pos] == 4) {
    ++r.pos;
    auto v = r.uint(4);
    if (!v) return std::unexpected(v.error());
    rec.history = static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
  }
  while (r.pos < r.d.size()) {
    std::size_t at = r.pos;
    std::uint8_t t = static_cast<std::uint8_t>(r.d[r.pos++]);
    std::size_t width = 0;
    switch (t) {
      case 17: return rec;
      case 10: rec.values.push_back(AcisValue{False{}}); continue;
      case 11: rec.values.push_back(AcisValue{True{}}); continue;
      case 15:
      case 16: rec.values.push_back(AcisValue{Raw{t, {}}}); continue;
      case 12: {
        auto v = r.uint(4);
        if (!v) return std::unexpected(v.error());
        rec.values.push_back(AcisValue{Pointer{static_cast<std::int32_t>(static_cast<std::uint32_t>(*v))}});
        continue;
      }
      case 2: width = 1; break;
      case 3: width = 2; break;
      case 4:
      case 5:
      case 21: width = 4; break;
      case 6:
      case 23: width = 8; break;
      case 19:
      case 20: width = 24; break;
      case 22: width = 16; break;
      case 7:
      case 8:
      case 9:
      case 13:
      case 14:
      case 18: {
        std::size_t w = prefix_width(t);
        std::size_t start = r.pos;
        auto n = r.uint(w);
        if (!n) return std::unexpected(n.error());
        auto s = r.bytes(static_cast<std::size_t>(*n));
        if (!s) return std::unexpected(s.error());
        rec.values.push_back(AcisValue{Raw{t, std::string(r.d.substr(start, r.pos - start))}});
        continue;
      }
      default: return std::unexpected(Err{Err::Kind::UnexpectedTag, t, at});
    }
    auto b = r.bytes(width);
    if (!b) return std::unexpected(b.error());
    rec.values.push_back(AcisValue{Raw{t, std::string(*b)}});
  }
  return rec;
}

}  // namespace

std::expected<SabRead, SabParseError> parse_sab(std::string_view data) {
  if (!(data.size() >= 15 && data.substr(0, 15) == "ACIS BinaryFile") &&
      !(data.size() >= 14 && data.substr(0, 14) == "ASM BinaryFile"))
    return std::unexpected(Err{Err::Kind::BadHeader});
  Reader r{data, 15};
  if (data.size() < 15) return std::unexpected(Err{Err::Kind::UnexpectedEnd});
  SabRead out;
  AcisModel& m = out.model;
  auto version = r.uint(4);
  auto records = version ? r.uint(4) : version;
  auto bodies = records ? r.uint(4) : records;
  auto flags = bodies ? r.uint(4) : bodies;
  if (!flags) return std::unexpected(flags.error());
  auto v = static_cast<std::uint32_t>(*version);
  m.version_major = v / 100;
  m.version_minor = (v % 100) / 10;
  m.version_point = v % 10;
  m.record_count = static_cast<std::uint32_t>(*records);
  m.body_count = static_cast<std::uint32_t>(*bodies);
  m.has_history = (*flags & 1) != 0;
  for (std::string* s : {&m.product_id, &m.acis_version, &m.date}) {
    auto t = header_string(r);
    if (!t) return std::unexpected(t.error());
    *s = std::move(*t);
  }
  auto t1 = header_double(r);
  if (!t1) return std::unexpected(t1.error());
  auto t2 = header_double(r);
  if (!t2) return std::unexpected(t2.error());
  m.tolerance_1 = *t1;
  m.tolerance_2 = *t2;
  if (r.pos < data.size() && data[r.pos] == 6) {
    auto t3 = header_double(r);
    if (!t3) return std::unexpected(t3.error());
    m.tolerance_3 = *t3;
  }
  while (r.pos < data.size()) {
    auto byte = static_cast<std::uint8_t>(data[r.pos]);
    if (byte != 13 && byte != 14) return std::unexpected(Err{Err::Kind::UnexpectedTag, byte, r.pos});
    auto rec = read_record(r);
    if (!rec) return std::unexpected(rec.error());
    if (rec->type_name == "End-of-ASM-data" || rec->type_name == "End-of-ACIS-data") break;
    m.records.push_back(std::move(*rec));
  }
  for (auto& rec : m.records) {
    if (v < 700) parser::upgrade_pre7_record(rec.type_name, rec.values);
    sab_words::name_logicals(rec.type_name, rec.values);
    sab_words::name_curve_enums(rec.values);
    sab_words::name_spline_values(rec.type_name, rec.values);
  }
  out.consumed = r.pos;
  return out;
}

}  // namespace corvenna::acis
