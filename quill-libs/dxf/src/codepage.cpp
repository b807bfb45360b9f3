#include "quill_dxf/codepage.hpp"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <unicode/ucnv.h>

#include "quill_dxf/tag.hpp"
#include "quill_dxf/utf8.hpp"
#include "quill_dxf/version.hpp"

namespace quill_dxf {

bool CodePage::is_multibyte() const {
  if (kind == Kind::Johab) return true;
  return kind == Kind::Standard &&
         (standard == "Big5" || standard == "EUC-KR" || standard == "Shift_JIS" || standard == "GBK");
}

namespace codepage {

namespace {

struct NameEntry {
  std::string_view name;
  CodePage cp;
};

const std::vector<NameEntry>& name_table() {
  static const std::vector<NameEntry> table = [] {
    std::vector<NameEntry> t;
    auto std_ = [&](std::initializer_list<std::string_view> names, std::string_view enc) {
      for (auto n : names) t.push_back({n, CodePage::named(enc)});
    };
    for (auto n : {"UTF8", "UTF_8", "UNICODE"}) t.push_back({n, CodePage::utf8()});
    std_({"ASCII", "ANSI_1252", "ISO8859_1", "ISO_8859_1"}, "windows-1252");
    std_({"ANSI_1250"}, "windows-1250");
    std_({"ANSI_1251"}, "windows-1251");
    std_({"ANSI_1253"}, "windows-1253");
    std_({"ANSI_1254", "ISO8859_9", "ISO_8859_9"}, "windows-1254");
    std_({"ANSI_1255"}, "windows-1255");
    std_({"ANSI_1256"}, "windows-1256");
    std_({"ANSI_1257"}, "windows-1257");
    std_({"ANSI_1258"}, "windows-1258");
    std_({"ANSI_874"}, "windows-874");
    std_({"ISO8859_2", "ISO_8859_2"}, "ISO-8859-2");
    std_({"ISO8859_3", "ISO_8859_3"}, "ISO-8859-3");
    std_({"ISO8859_4", "ISO_8859_4"}, "ISO-8859-4");
    std_({"ISO8859_5", "ISO_8859_5"}, "ISO-8859-5");
    std_({"ISO8859_6", "ISO_8859_6"}, "ISO-8859-6");
    std_({"ISO8859_7", "ISO_8859_7"}, "ISO-8859-7");
    std_({"ISO8859_8", "ISO_8859_8"}, "ISO-8859-8");
    std_({"ISO8859_15", "ISO_8859_15"}, "ISO-8859-15");
    std_({"MACINTOSH", "MAC_ROMAN"}, "macintosh");
    std_({"DOS866"}, "IBM866");
    std_({"ANSI_932", "DOS932", "SHIFT_JIS"}, "Shift_JIS");
    std_({"ANSI_936", "GB2312", "GBK"}, "GBK");
    std_({"ANSI_949", "KOREAN", "KSC5601"}, "EUC-KR");
    std_({"ANSI_950", "BIG5"}, "Big5");
    for (auto n : {"ANSI_1361", "JOHAB"}) t.push_back({n, CodePage::johab()});
    static const std::array<std::pair<std::string_view, std::uint16_t>, 13> oem{{{"DOS437", 437},
                                                                               {"DOS720", 720},
                                                                               {"DOS737", 737},
                                                                               {"DOS775", 775},
                                                                               {"DOS850", 850},
                                                                               {"DOS852", 852},
                                                                               {"DOS855", 855},
                                                                               {"DOS857", 857},
                                                                               {"DOS860", 860},
                                                                               {"DOS861", 861},
                                                                               {"DOS863", 863},
                                                                               {"DOS865", 865},
                                                                               {"DOS869", 869}}};
    for (auto [n, num] : oem) t.push_back({n, CodePage::oem_table(num)});
    t.push_back({"DOS864", CodePage::dos864()});
    return t;
  }();
  return table;
}

// The platform converter that implements each standard encoding's decoder (and encoder).
const char* icu_decoder_name(std::string_view standard) {
  if (standard == "Shift_JIS") return "windows-31j";
  if (standard == "GBK") return "gb18030";
  if (standard == "EUC-KR") return "windows-949-2000";
  if (standard == "Big5") return "Big5-HKSCS";
  return nullptr;  // single-byte: its table
}
const char* icu_encoder_name(std::string_view standard) {
  if (standard == "GBK") return "windows-936-2000";
  return icu_decoder_name(standard);
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// One converter per thread and name, failing (not substituting) on unmappable input.
UConverter* strict_converter(const std::string& icu_name) {
  thread_local std::map<std::string, ConverterPtr> cache;
  auto it = cache.find(icu_name);
  if (it != cache.end()) return it->second.get();
  UErrorCode err = U_ZERO_ERROR;
  ConverterPtr c(ucnv_open(icu_name.c_str(), &err));
  if (U_FAILURE(err)) c.reset();
  if (c) {
    ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  }
  return cache.emplace(icu_name, std::move(c)).first->second.get();
}

// Decodes bytes with ICU; with `strict` a malformed or unmappable sequence fails, else it becomes U+FFFD.
std::optional<std::u32string> icu_to_chars(const char* icu_name, std::string_view bytes, bool strict) {
  UConverter* c = strict_converter(icu_name);
  if (!c) return std::nullopt;
  ucnv_resetToUnicode(c);
  std::u32string out;
  const char* src = bytes.data();
  const char* end = src + bytes.size();
  while (src < end) {
    UErrorCode err = U_ZERO_ERROR;
    const char* before = src;
    UChar32 ch = ucnv_getNextUChar(c, &src, end, &err);
    if (U_FAILURE(err)) {
      if (strict) return std::nullopt;
      out += U'\uFFFD';
      ucnv_resetToUnicode(c);
      if (src == before) ++src;
      continue;
    }
    out += static_cast<char32_t>(ch);
  }
  return out;
}

using Table = std::array<char32_t, 128>;

// The 128 characters of a single-byte code page for the bytes 0x80-0xFF.
const Table& sbcs_table(const std::string& key, const char* icu_name, bool c1_for_undefined,
                        std::initializer_list<std::uint8_t> undefined) {
  static std::mutex mu;
  static std::map<std::string, std::unique_ptr<Table>> tables;
  std::lock_guard lock(mu);
  auto& slot = tables[key];
  if (!slot) {
    slot = std::make_unique<Table>();
    for (int b = 0x80; b <= 0xFF; ++b) {
      char byte = static_cast<char>(b);
      auto r = icu_to_chars(icu_name, std::string_view(&byte, 1), true);
      char32_t ch = (r && r->size() == 1) ? (*r)[0] : 0xFFFD;
      if (ch == 0xFFFD && c1_for_undefined && b < 0xA0) ch = static_cast<char32_t>(b);
      (*slot)[b - 0x80] = ch;
    }
    for (std::uint8_t u : undefined) (*slot)[u - 0x80] = 0xFFFD;
  }
  return *slot;
}

const Table& table_for(const CodePage& cp) {
  if (cp.kind == CodePage::Kind::Dos864)
    return sbcs_table("ibm-864", "ibm-864", false, {0x9B, 0x9C, 0x9F, 0xA6, 0xA7, 0xFF});
  if (cp.kind == CodePage::Kind::OemTable) {
    std::string name = "ibm-" + std::to_string(cp.oem);
    switch (cp.oem) {
      case 720: return sbcs_table(name, name.c_str(), false, {0x80, 0x81, 0x84, 0x86, 0x8D, 0x8E, 0x8F, 0x90});
      case 857: return sbcs_table(name, name.c_str(), false, {0xD5, 0xE7, 0xF2});
      case 869:
        return sbcs_table(name, name.c_str(), false, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x87, 0x93, 0x94});
      default: return sbcs_table(name, name.c_str(), false, {});
    }
  }
  // WHATWG's windows-* indexes give the C1 control for bytes 0x80-0x9F the code page leaves unused.
  std::string name(cp.standard);
  return sbcs_table(name, name.c_str(), name.starts_with("windows-"), {});
}

std::string by_table(std::string_view bytes, const Table& t, bool dos864) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    if (dos864 && b == 0x25) utf8::append(out, 0x066A);
    else if (b < 0x80) out += ch;
    else utf8::append(out, t[b - 0x80]);
  }
  return out;
}

std::string from_u32(const std::u32string& s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) utf8::append(out, c);
  return out;
}

bool in(unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; }

bool johab_in_range(std::uint8_t lead, std::uint8_t trail) {
  if (in(lead, 0x84, 0xD3)) return in(trail, 0x41, 0x7E) || in(trail, 0x81, 0xFE);
  if (in(lead, 0xD8, 0xDE) || in(lead, 0xE0, 0xF9)) return in(trail, 0x31, 0x7E) || in(trail, 0x91, 0xFE);
  return false;
}

std::string decode_johab(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (i + 1 >= bytes.size()) {
      utf8::append(out, 0xFFFD);
      ++i;
      continue;
    }
    auto t = static_cast<unsigned char>(bytes[i + 1]);
    if (auto c = johab_pair(b, t)) {
      utf8::append(out, *c);
      i += 2;
    } else {
      utf8::append(out, 0xFFFD);
      i += johab_in_range(b, t) ? 2 : 1;
    }
  }
  return out;
}

std::string_view trim_ascii(std::string_view s) {
  auto sp = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '\v'; };
  while (!s.empty() && sp(s.front())) s.remove_prefix(1);
  while (!s.empty() && sp(s.back())) s.remove_suffix(1);
  return s;
}


// Lossy UTF-8: invalid bytes become U+FFFD.
std::string utf8_lossy(std::string_view s) {
  if (utf8::valid(s)) return std::string(s);
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 1;
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
      if (len == 0 || i + len > s.size() || !utf8::valid(s.substr(i, len))) {
        utf8::append(out, 0xFFFD);
        ++i;
        continue;
      }
    }
    out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace

std::optional<CodePage> for_name(std::string_view name) {
  std::string n(trim_ws(name));
  for (char& c : n) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == ' ' || c == '-') c = '_';
  }
  for (const auto& e : name_table())
    if (e.name == n) return e.cp;
  return std::nullopt;
}

std::optional<CodePage> for_writing(std::string_view name) {
  if (iequals_ascii(trim_ws(name), "ASCII")) return std::nullopt;
  auto cp = for_name(name);
  if (!cp || cp->kind == CodePage::Kind::Utf8) return std::nullopt;
  return cp;
}

std::string decode(std::string_view bytes, const std::optional<CodePage>& cp) {
  if (!cp || cp->kind == CodePage::Kind::Utf8) {
    if (utf8::valid(bytes)) return std::string(bytes);
    return by_table(bytes, table_for(CodePage::named("windows-1252")), false);
  }
  switch (cp->kind) {
    case CodePage::Kind::Standard: {
      if (const char* icu = icu_decoder_name(cp->standard)) {
        if (utf8::is_ascii(bytes)) return std::string(bytes);
        auto r = icu_to_chars(icu, bytes, false);
        return r ? from_u32(*r) : std::string(bytes);
      }
      return by_table(bytes, table_for(*cp), false);
    }
    case CodePage::Kind::OemTable:
      if (utf8::is_ascii(bytes)) return std::string(bytes);
      return by_table(bytes, table_for(*cp), false);
    case CodePage::Kind::Dos864:
      if (utf8::is_ascii(bytes) && bytes.find('%') == std::string_view::npos) return std::string(bytes);
      return by_table(bytes, table_for(*cp), true);
    case CodePage::Kind::Johab:
      if (utf8::is_ascii(bytes)) return std::string(bytes);
      return decode_johab(bytes);
    case CodePage::Kind::Utf8: break;
  }
  return std::string(bytes);
}

std::optional<std::string> header_value(std::string_view bytes, std::string_view name, char code) {
  std::string_view rest = bytes;
  auto next = [&rest](std::string_view& line) {
    if (rest.empty()) return false;
    std::size_t i = 0;
    while (i < rest.size() && rest[i] != '\n' && rest[i] != '\r') ++i;
    line = rest.substr(0, i);
    rest.remove_prefix(i < rest.size() ? i + 1 : i);
    return true;
  };
  auto next_nonblank = [&](std::string_view& line) {
    while (next(line))
      if (!trim_ascii(line).empty()) return true;
    return false;
  };
  std::string_view line;
  while (next(line)) {
    std::string_view t = trim_ascii(line);
    if (t == "ENDSEC") return std::nullopt;
    if (!iequals_ascii(t, name)) continue;
    if (!next_nonblank(line)) return std::nullopt;
    if (trim_ascii(line) != std::string_view(&code, 1)) return std::nullopt;
    if (!next_nonblank(line)) return std::nullopt;
    return utf8_lossy(trim_ascii(line));
  }
  return std::nullopt;
}

std::string unknown_name_label(std::string_view name) {
  std::string_view t = trim_ws(name);
  std::size_t i = 0, chars = 0;
  while (i < t.size() && chars < 64) {
    utf8::next(t, i);
    ++chars;
  }
  std::string out = utf8::escape_controls(utf8_lossy(t.substr(0, i)));
  if (i < t.size()) out += "\u2026";
  return out;
}

void warn_unknown(std::string_view name) {
  // Standard error, never standard output: a console program prints its results there.
  static const std::shared_ptr<spdlog::logger> logger = [] {
    const char* target = "quill_dxf::codepage";
    if (auto l = spdlog::get(target)) return l;
    try {
      return spdlog::stderr_color_mt(target);
    } catch (const spdlog::spdlog_ex&) {
      if (auto existing = spdlog::get(target)) return existing;
      return std::make_shared<spdlog::logger>(target, std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    }
  }();
  logger->warn("DXF: unknown code page {}; reading the text as ANSI_1252", unknown_name_label(name));
}

std::optional<std::string> decode_document_if_needed(std::string_view bytes) {
  if (utf8::valid(bytes)) {
    if (bytes.find('%') == std::string_view::npos || !utf8::is_ascii(bytes)) return std::nullopt;
    auto cpname = header_value(bytes, "$DWGCODEPAGE", '3');
    if (!cpname || !iequals_ascii(*cpname, "DOS864")) return std::nullopt;
    if (auto ver = header_value(bytes, "$ACADVER", '1')) {
      auto v = DwgVersion::parse(*ver);
      if (!v || (*v != DwgVersion::AC1015 && *v != DwgVersion::AC1018)) return std::nullopt;
    }
    return decode(bytes, CodePage::dos864());
  }
  std::optional<CodePage> cp;
  if (auto name = header_value(bytes, "$DWGCODEPAGE", '3')) {
    cp = for_name(*name);
    if (!cp) warn_unknown(*name);
  }
  if (cp && cp->is_multibyte()) return decode(bytes, cp);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    std::size_t i = 0;
    while (i < rest.size() && rest[i] != '\n' && rest[i] != '\r') ++i;
    if (i < rest.size()) ++i;
    std::string_view line = rest.substr(0, i);
    rest.remove_prefix(i);
    if (utf8::valid(line)) out += line;
    else out += decode(line, cp);
  }
  return out;
}

std::string decode_document(std::string_view bytes) {
  auto d = decode_document_if_needed(bytes);
  return d ? std::move(*d) : std::string(bytes);
}

std::optional<std::string> encode_char(char32_t c, const CodePage& cp) {
  if (c < 0x80) return std::nullopt;
  switch (cp.kind) {
    case CodePage::Kind::Utf8:
    case CodePage::Kind::Johab: return std::nullopt;
    case CodePage::Kind::OemTable:
    case CodePage::Kind::Dos864: {
      if (c == 0xFFFD) return std::nullopt;
      if (cp.kind == CodePage::Kind::Dos864 && c == 0x066A) return std::string("\x25");
      const Table& t = table_for(cp);
      for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] == c) return std::string(1, static_cast<char>(0x80 + i));
      return std::nullopt;
    }
    case CodePage::Kind::Standard: break;
  }
  if (!icu_encoder_name(cp.standard)) {
    // Single-byte: the reverse of the table the decoder uses.
    if (c == 0xFFFD) return std::nullopt;
    const Table& t = table_for(cp);
    for (std::size_t i = 0; i < t.size(); ++i)
      if (t[i] == c) return std::string(1, static_cast<char>(0x80 + i));
    return std::nullopt;
  }
  UConverter* conv = strict_converter(icu_encoder_name(cp.standard));
  if (!conv) return std::nullopt;
  ucnv_reset(conv);
  UChar src[2];
  int32_t n = 0;
  if (c >= 0x10000) {
    src[n++] = static_cast<UChar>(0xD800 + ((c - 0x10000) >> 10));
    src[n++] = static_cast<UChar>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    src[n++] = static_cast<UChar>(c);
  }
  char buf[16];
  UErrorCode err = U_ZERO_ERROR;
  int32_t len = ucnv_fromUChars(conv, buf, sizeof buf, src, n, &err);
  if (U_FAILURE(err) || err == U_STRING_NOT_TERMINATED_WARNING || len <= 0) {
    if (U_FAILURE(err) || len <= 0) return std::nullopt;
  }
  std::string out(buf, static_cast<std::size_t>(len));
  if (static_cast<unsigned char>(out[0]) < 0x80) return std::nullopt;
  for (char b : out)
    if (b == 0x00 || b == 0x0A || b == 0x0D) return std::nullopt;
  return out;
}

std::optional<char32_t> decode_mbcs(char digit, std::uint8_t first, std::uint8_t second) {
  const char* icu = nullptr;
  switch (digit) {
    case '1': icu = icu_decoder_name("Shift_JIS"); break;
    case '2': icu = icu_decoder_name("Big5"); break;
    case '3': icu = icu_decoder_name("EUC-KR"); break;
    case '4': return johab_pair(first, second);
    case '5': icu = icu_decoder_name("GBK"); break;
    default: return std::nullopt;
  }
  const char bytes[2] = {static_cast<char>(first), static_cast<char>(second)};
  auto r = icu_to_chars(icu, std::string_view(bytes, 2), true);
  if (!r || r->size() != 1) return std::nullopt;
  return (*r)[0];
}

std::optional<char32_t> johab_pair(std::uint8_t lead, std::uint8_t trail) {
  if (!johab_in_range(lead, trail)) return std::nullopt;
  if (in(lead, 0x84, 0xD3)) {
    unsigned v = (static_cast<unsigned>(lead) << 8) | trail;
    unsigned fi = (v >> 10) & 0x1F, fm = (v >> 5) & 0x1F, ff = v & 0x1F;
    int ini = fi == 1 ? -1 : in(fi, 2, 20) ? static_cast<int>(fi) - 2 : -2;
    int med = fm == 2 ? -1
              : in(fm, 3, 7)   ? static_cast<int>(fm) - 3
              : in(fm, 10, 15) ? static_cast<int>(fm) - 5
              : in(fm, 18, 23) ? static_cast<int>(fm) - 7
              : in(fm, 26, 29) ? static_cast<int>(fm) - 9
                               : -2;
    int fin = ff == 1 ? -1 : in(ff, 2, 17) ? static_cast<int>(ff) - 2 : in(ff, 19, 29) ? static_cast<int>(ff) - 3 : -2;
    if (ini == -2 || med == -2 || fin == -2) return std::nullopt;
    static constexpr char16_t kInitialJamo[19] = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141,
                                                  0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148, 0x3149,
                                                  0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
    static constexpr char16_t kFinalJamo[27] = {0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136, 0x3137,
                                                0x3139, 0x313A, 0x313B, 0x313C, 0x313D, 0x313E, 0x313F,
                                                0x3140, 0x3141, 0x3142, 0x3144, 0x3145, 0x3146, 0x3147,
                                                0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
    if (ini >= 0 && med >= 0)
      return static_cast<char32_t>(0xAC00 + (ini * 21 + med) * 28 + (fin < 0 ? 0 : fin + 1));
    if (ini >= 0 && med < 0 && fin < 0) return kInitialJamo[ini];
    if (ini < 0 && med >= 0 && fin < 0) return static_cast<char32_t>(0x314F + med);
    if (ini < 0 && med < 0 && fin >= 0) return kFinalJamo[fin];
    if (ini < 0 && med < 0 && fin < 0) return 0x3164;
    return std::nullopt;
  }
  if (lead == 0xD8) return std::nullopt;
  unsigned first = in(lead, 0xD9, 0xDE) ? (2u * lead - 0x91u) & 0xFF : (2u * lead - 0x76u) & 0xFF;
  if (trail >= 0xA1) first = (first + 1) & 0xFF;
  first |= 0x80;
  unsigned second = in(trail, 0x31, 0x7E) ? ((trail - 0x10u) | 0x80u) : in(trail, 0x91, 0xA0) ? ((trail - 0x22u) | 0x80u) : trail;
  const char bytes[2] = {static_cast<char>(first), static_cast<char>(second)};
  auto r = icu_to_chars(icu_decoder_name("EUC-KR"), std::string_view(bytes, 2), true);
  if (!r || r->size() != 1) return std::nullopt;
  return (*r)[0];
}

}  // namespace codepage
}  // namespace quill_dxf
