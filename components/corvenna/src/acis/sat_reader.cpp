#include <charconv>
#include <cmath>
#include <limits>

#include "corvenna/acis/sat.hpp"

namespace corvenna::acis {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<std::string_view> next_line(std::string_view& rest) {
  if (rest.empty()) return std::nullopt;
  auto p = rest.find('\n');
  std::string_view line = p == std::string_view::npos ? rest : rest.substr(0, p);
  rest = p == std::string_view::npos ? std::string_view() : rest.substr(p + 1);
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::vector<std::string_view> tokens(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_blank(s[i])) ++i;
    std::size_t b = i;
    while (i < s.size() && !is_blank(s[i])) ++i;
    if (i > b) out.push_back(s.substr(b, i - b));
  }
  return out;
}

template <typename T>
std::optional<T> unsigned_number(std::string_view t) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '-') return std::nullopt;
  T v{};
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc{} || p != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<std::int64_t> whole_number(std::string_view t) {
  std::string_view d = t;
  if (!d.empty() && d.front() == '+') d.remove_prefix(1);
  if (d.empty()) return std::nullopt;
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(d.data(), d.data() + d.size(), v);
  if (ec != std::errc{} || p != d.data() + d.size()) return std::nullopt;
  return v;
}

std::optional<double> real_number(std::string_view t) {
  std::string_view d = t;
  if (!d.empty() && d.front() == '+') d.remove_prefix(1);
  if (d.empty()) return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(d.data(), d.data() + d.size(), v);
  if (p != d.data() + d.size() || (ec != std::errc{} && ec != std::errc::result_out_of_range)) return std::nullopt;
  return v;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// One header string: optional "@", a count, one space and that many bytes.
std::optional<std::string> counted_string(std::string_view line, std::size_t& pos, bool at) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  if (at) {
    if (pos >= line.size() || line[pos] != '@') return std::nullopt;
    ++pos;
  }
  std::size_t b = pos;
  while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') ++pos;
  if (pos == b) return std::nullopt;
  auto count = unsigned_number<std::uint64_t>(line.substr(b, pos - b));
  if (!count) return std::nullopt;
  if (pos < line.size() && line[pos] == ' ') ++pos;
  if (line.size() - pos >= *count) {
    std::string s(line.substr(pos, *count));
    pos += *count;
    return s;
  }
  std::string s(trim(line.substr(pos)));
  pos = line.size();
  return s;
}

struct Cursor {
  std::string_view text;
  std::size_t pos = 0;
  bool at_strings = true;
};

std::string_view token_at(Cursor& c) {
  std::size_t b = c.pos;
  while (c.pos < c.text.size() && !is_blank(c.text[c.pos])) ++c.pos;
  return c.text.substr(b, c.pos - b);
}

void skip_blanks(Cursor& c) {
  while (c.pos < c.text.size() && is_blank(c.text[c.pos])) ++c.pos;
}

std::optional<AcisValue> next_value(Cursor& c) {
  skip_blanks(c);
  if (c.pos >= c.text.size()) return std::nullopt;
  char ch = c.text[c.pos];
  if (ch == '@' && c.at_strings) {
    ++c.pos;
    skip_blanks(c);
    if (c.pos >= c.text.size()) return std::nullopt;
    auto count = unsigned_number<std::uint64_t>(token_at(c)).value_or(0);
    skip_blanks(c);
    std::string_view rest = c.text.substr(c.pos);
    if (rest.size() >= count) {
      c.pos += count;
      return AcisValue{String{std::string(rest.substr(0, count))}};
    }
    c.pos = c.text.size();
    return AcisValue{String{std::string(trim(rest))}};
  }
  if (ch == '#') {
    ++c.pos;
    return AcisValue{Terminator{}};
  }
  if (ch == '$') {
    ++c.pos;
    skip_blanks(c);
    if (c.pos >= c.text.size()) return std::nullopt;
    std::string_view t = token_at(c);
    std::int32_t n = -1;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec != std::errc{} || p != t.data() + t.size()) n = -1;
    return AcisValue{Pointer{n}};
  }
  std::string_view t = token_at(c);
  if (auto i = whole_number(t)) {
    if (*i == 0 && t.front() == '-') return AcisValue{Real{-0.0}};
    return AcisValue{Integer{*i}};
  }
  if (auto r = real_number(t)) return AcisValue{Real{*r}};
  if (t == "F" || iequals(t, "false")) return AcisValue{False{}};
  if (t == "T" || iequals(t, "true")) return AcisValue{True{}};
  for (const char* k : {"in", "out", "single", "double", "forward", "unknown", "reversed"})
    if (iequals(t, k)) return AcisValue{Keyword{k}};
  return AcisValue{Ident{std::string(t)}};
}

bool is_record_number(std::string_view t) {
  if (t.size() < 2 || t.front() != '-') return false;
  for (char c : t.substr(1))
    if (c < '0' || c > '9') return false;
  return true;
}

// Whether a piece after a "#" starts a new record rather than continuing the previous one.
bool starts_record(std::string_view piece) {
  std::string_view s = piece;
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  if (s.empty() || s.starts_with("End-of-")) return true;
  if (s.front() == '-') {
    std::size_t i = 1;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == 1 || i >= s.size() || !is_blank(s[i])) return false;
    s.remove_prefix(i);
  }
  auto toks = tokens(s.substr(0, std::min<std::size_t>(s.size(), 256)));
  if (toks.size() < 2) return false;
  std::string_view name = toks[0];
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!alpha(name.front())) return false;
  for (char c : name)
    if (!alpha(c) && !(c >= '0' && c <= '9') && c != '-' && c != '_') return false;
  return toks[1].front() == '$' || whole_number(toks[1]).has_value() ||
         (toks[1].front() == '-' && whole_number(toks[1]).has_value());
}

}  // namespace

std::optional<AcisRecord> parser::parse_record(std::string_view text, std::uint32_t version_major) {
  Cursor c{text, 0, version_major >= 7};
  skip_blanks(c);
  std::size_t save = c.pos;
  std::string_view first = token_at(c);
  if (!(version_major >= 7 && is_record_number(first))) c.pos = save;
  skip_blanks(c);
  std::string_view name = token_at(c);
  if (name.empty()) return std::nullopt;
  AcisRecord r;
  r.type_name = std::string(name);
  if (auto a = next_value(c)) {
    if (const auto* p = std::get_if<Pointer>(&a->v)) r.attribute = p->index;
    else if (const auto* i = std::get_if<Integer>(&a->v)) r.attribute = static_cast<std::int32_t>(i->value);
  }
  if (version_major >= 7) {
    skip_blanks(c);
    std::size_t at = c.pos;
    std::string_view t = token_at(c);
    c.pos = at;
    if (!t.empty() && t.front() != '#' && t.front() != '$' && t.front() != '@' && whole_number(t)) {
      auto v = next_value(c);
      if (v && v->is<Integer>()) r.history = static_cast<std::int32_t>(std::get<Integer>(v->v).value);
    }
  }
  while (auto v = next_value(c)) {
    if (v->is<Terminator>()) break;
    r.values.push_back(std::move(*v));
  }
  if (version_major >= 7 && r.type_name == "transform" && (r.values.empty() || !r.values.front().is<Pointer>()))
    r.values.insert(r.values.begin(), AcisValue{Pointer{-1}});
  if (version_major < 7) upgrade_pre7_record(r.type_name, r.values);
  return r;
}

std::expected<AcisModel, AcisParseError> parse_sat(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::unexpected(AcisParseError{AcisParseError::Kind::Empty, {}});
  std::string_view rest = text;
  auto line1 = tokens(*next_line(rest));
  if (line1.empty()) return std::unexpected(AcisParseError{AcisParseError::Kind::Header, "empty header line"});
  auto version = unsigned_number<std::uint32_t>(line1[0]);
  if (!version)
    return std::unexpected(AcisParseError{AcisParseError::Kind::Header, "invalid version: " + std::string(line1[0])});
  AcisModel m;
  m.version_major = *version / 100;
  m.version_minor = (*version % 100) / 10;
  m.version_point = *version % 10;
  if (line1.size() > 2) m.body_count = unsigned_number<std::uint64_t>(line1[2]).value_or(0);
  if (line1.size() > 3) m.has_history = unsigned_number<std::uint32_t>(line1[3]).value_or(0) != 0;
  if (rest.empty()) return m;
  std::string_view peek = rest;
  std::string_view line2 = *next_line(peek);
  if (line2.find('$') == std::string_view::npos) {
    rest = peek;
    std::size_t pos = 0;
    std::size_t lead = 0;
    while (lead < line2.size() && (line2[lead] == ' ' || line2[lead] == '\t')) ++lead;
    bool at = lead < line2.size() && line2[lead] == '@';
    m.product_id = counted_string(line2, pos, at).value_or("");
    m.acis_version = counted_string(line2, pos, at).value_or("");
    auto d = counted_string(line2, pos, at);
    m.date = d ? *d : std::string(trim(line2.substr(std::min(pos, line2.size()))));
    auto tol = next_line(rest);
    if (!tol) return std::unexpected(AcisParseError{AcisParseError::Kind::ToleranceLine, "missing"});
    auto t = tokens(*tol);
    m.tolerance_1 = t.size() > 0 ? real_number(t[0]).value_or(1e-6) : 1e-6;
    m.tolerance_2 = t.size() > 1 ? real_number(t[1]).value_or(1e-6) : 1e-6;
    if (t.size() > 2) m.tolerance_3 = real_number(t[2]);
  }
  std::string body;
  body.reserve(rest.size());
  for (char ch : rest)
    if (ch != '\n' && ch != '\r') body += ch;
  // Cut at every "#"; a piece that does not look like a record start goes back on its record.
  std::vector<std::string> texts;
  std::size_t i = 0;
  while (i <= body.size()) {
    std::size_t e = body.find('#', i);
    std::string_view piece = std::string_view(body).substr(i, (e == std::string::npos ? body.size() : e) - i);
    if (texts.empty() || starts_record(piece)) {
      texts.emplace_back(piece);
    } else {
      texts.back() += '#';
      texts.back() += piece;
    }
    if (e == std::string::npos) break;
    i = e + 1;
  }
  for (const auto& t : texts) {
    std::string_view s = trim(t);
    if (s.empty()) continue;
    if (s.starts_with("End-of-ACIS-data") || s.starts_with("End-of-ASM-data")) break;
    auto marker = s.find("End-of-");
    bool last = marker != std::string_view::npos &&
                (s.find("End-of-ACIS-data") != std::string_view::npos || s.find("End-of-ASM-data") != std::string_view::npos);
    if (last) s = trim(s.substr(0, marker));
    if (!s.empty())
      if (auto r = parser::parse_record(s, m.version_major)) m.records.push_back(std::move(*r));
    if (last) break;
  }
  m.record_count = m.records.size();
  return m;
}

std::string decode_dxf_sat(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    for (char ch : line) {
      auto c = static_cast<unsigned char>(ch);
      out += c == ' ' || c < 33 || c > 126 ? ch : static_cast<char>(159 - c);
    }
    out += '\n';
  }
  return out;
}

}  // namespace corvenna::acis
