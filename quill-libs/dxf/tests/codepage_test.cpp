#include <gtest/gtest.h>

#include <sstream>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "quill_dxf/codepage.hpp"
#include "quill_dxf/escapes.hpp"
#include "quill_dxf/read.hpp"
#include "quill_dxf/version.hpp"

using namespace quill_dxf;

namespace {

std::string header(const std::string& codepage, const std::string& version = "AC1015") {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" + version + "\n9\n$DWGCODEPAGE\n3\n" + codepage +
         "\n0\nENDSEC\n";
}

std::string text_of(std::string_view bytes) {
  auto tags = read_tags(bytes, kDefaultTagLimit);
  EXPECT_TRUE(tags);
  for (const auto& t : *tags)
    if (t.code == 1 && t.value.str().starts_with("T:")) return std::string(t.value.str().substr(2));
  return "(none)";
}

}  // namespace

TEST(CodePage, Names) {
  struct Case {
    const char* name;
    std::optional<CodePage> want;
  };
  const Case cases[] = {
      {" ansi-1251 ", CodePage::named("windows-1251")},
      {"iso 8859 9", CodePage::named("windows-1254")},
      {"utf-8", CodePage::utf8()},
      {"CP1252", std::nullopt},
      {"ASCII", CodePage::named("windows-1252")},
      {"dos850", CodePage::oem_table(850)},
      {"DOS864", CodePage::dos864()},
      {"johab", CodePage::johab()},
      {"ansi_932", CodePage::named("Shift_JIS")},
      {"Mac-Roman", CodePage::named("macintosh")},
  };
  for (const auto& c : cases) EXPECT_EQ(codepage::for_name(c.name), c.want) << c.name;
  EXPECT_EQ(codepage::for_writing("ASCII"), std::nullopt);
  EXPECT_EQ(codepage::for_writing("UTF8"), std::nullopt);
  EXPECT_EQ(codepage::for_writing("nope"), std::nullopt);
  EXPECT_EQ(codepage::for_writing("ANSI_1250"), CodePage::named("windows-1250"));
}

// The single characters the reader and writer rely on, checked against the published tables.
TEST(CodePage, TableSamples) {
  struct Case {
    CodePage cp;
    std::string bytes;
    const char* utf8;
  };
  const Case cases[] = {
      {CodePage::named("windows-1252"), "\x80\xE9\x81", "\xE2\x82\xAC\xC3\xA9\xC2\x81"},
      {CodePage::named("windows-1251"), "\xC0\xC1", "\xD0\x90\xD0\x91"},
      {CodePage::named("windows-874"), "\xA1", "\xE0\xB8\x81"},
      {CodePage::named("ISO-8859-7"), "\xC1", "\xCE\x91"},
      {CodePage::named("macintosh"), "\x80", "\xC3\x84"},
      {CodePage::named("IBM866"), "\x80", "\xD0\x90"},
      {CodePage::named("Shift_JIS"), "\x81\x40\x83\x5C", "\xE3\x80\x80\xE3\x82\xBD"},
      {CodePage::named("GBK"), "\xB0\xA1", "\xE5\x95\x8A"},
      {CodePage::named("EUC-KR"), "\xB0\xA1", "\xEA\xB0\x80"},
      {CodePage::named("Big5"), "\xA4\x40", "\xE4\xB8\x80"},
      {CodePage::oem_table(437), "\x82\xFF", "\xC3\xA9\xC2\xA0"},
      {CodePage::oem_table(720), "\x80", "\xEF\xBF\xBD"},
      {CodePage::oem_table(857), "\xD5", "\xEF\xBF\xBD"},
      {CodePage::dos864(), "50%", "50\xD9\xAA"},
      {CodePage::johab(), "\x88\x61\x88\x41\xD9\x31", "\xEA\xB0\x80\xE3\x84\xB1\xE3\x80\x80"},
      {CodePage::johab(), "\x84\x41", "\xE3\x85\xA4"},
  };
  for (const auto& c : cases) EXPECT_EQ(codepage::decode(c.bytes, c.cp), c.utf8) << c.cp.standard << c.cp.oem;
  // A lone lead byte at the end, and a pair outside Johab's ranges.
  EXPECT_EQ(codepage::decode("\x88", CodePage::johab()), "\xEF\xBF\xBD");
  EXPECT_EQ(codepage::decode("\x80" "A", CodePage::johab()), "\xEF\xBF\xBD" "A");
  EXPECT_EQ(codepage::decode("\xE9", std::nullopt), "\xC3\xA9");  // windows-1252 when not UTF-8
}

TEST(CodePage, EncodeChar) {
  EXPECT_EQ(codepage::encode_char(U'\u20AC', CodePage::named("windows-1252")), "\x80");
  EXPECT_EQ(codepage::encode_char(U'\u20AC', CodePage::oem_table(437)), std::nullopt);
  EXPECT_EQ(codepage::encode_char(U'\u066A', CodePage::dos864()), "\x25");
  EXPECT_EQ(codepage::encode_char(U'\u30BD', CodePage::named("Shift_JIS")), "\x83\x5C");
  EXPECT_EQ(codepage::encode_char(U'\u00E9', CodePage::utf8()), std::nullopt);
  EXPECT_EQ(codepage::encode_char(U'\uFFFD', CodePage::oem_table(720)), std::nullopt);
  EXPECT_EQ(codepage::encode_char(U'\u00E9', CodePage::named("Shift_JIS")), std::nullopt);
}

TEST(CodePage, Documents) {
  // Valid UTF-8 stays UTF-8 whatever the header says.
  EXPECT_EQ(text_of(header("ANSI_1251") + "1\nT:\xC3\xA9\n"), "\xC3\xA9");
  // DOS864 files before AC1021 read "%" as the Arabic percent sign.
  EXPECT_EQ(text_of(header("DOS864") + "1\nT:50%\n"), "50\xD9\xAA");
  EXPECT_EQ(text_of(header("DOS864", "AC1021") + "1\nT:50%\n"), "50%");
  // Lines that are UTF-8 survive in a code-page file; the others are decoded.
  EXPECT_EQ(text_of(header("ANSI_1251") + "1\nT:\xC0\xC1\n1\nX:\xC3\xA9\n"), "\xD0\x90\xD0\x91");
  EXPECT_EQ(text_of(header("ANSI_1251") + "1\nX:\xC0\n1\nT:\xC3\xA9\n"), "\xC3\xA9");
  // A header value must follow its code line.
  EXPECT_EQ(codepage::header_value("9\n$DWGCODEPAGE\n1\nANSI_1251\n", "$DWGCODEPAGE", '3'), std::nullopt);
  EXPECT_EQ(codepage::header_value("9\r\n$dwgcodepage\r\n 3\r\n\r\n ANSI_1251 \r\n", "$DWGCODEPAGE", '3'),
            "ANSI_1251");
  EXPECT_EQ(codepage::header_value("0\nENDSEC\n9\n$DWGCODEPAGE\n3\nX\n", "$DWGCODEPAGE", '3'), std::nullopt);
  // Multi-byte code pages decode the whole file.
  EXPECT_EQ(text_of(header("ANSI_932") + "1\nT:\x83\x5C\n"), "\xE3\x82\xBD");
}

TEST(CodePage, UnknownNameWarns) {
  std::ostringstream log;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
  codepage::warn_unknown("x");  // creates the logger
  auto logger = spdlog::get("quill_dxf::codepage");
  ASSERT_TRUE(logger);
  logger->sinks().push_back(sink);
  EXPECT_EQ(text_of(header("ANSI_9999") + "1\nT:\xE9\n"), "\xC3\xA9");
  EXPECT_NE(log.str().find("DXF: unknown code page ANSI_9999; reading the text as ANSI_1252"), std::string::npos);
  logger->sinks().pop_back();
  EXPECT_EQ(codepage::unknown_name_label(std::string(70, 'a')), std::string(64, 'a') + "\xE2\x80\xA6");
}

TEST(CodePage, WarningGoesToStandardErrorWithControlsEscaped) {
  // A crafted file must not reach the terminal with escape sequences, nor corrupt standard output.
  EXPECT_EQ(codepage::unknown_name_label(" A\x1b[2J\tB\x7f\xc2\x9b "), "A\\u{1b}[2J\\tB\\u{7f}\\u{9b}");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  codepage::warn_unknown("ANSI\x1b]0;owned\x07");
  spdlog::get("quill_dxf::codepage")->flush();
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("DXF: unknown code page ANSI\\u{1b}]0;owned\\u{7}; reading"), std::string::npos) << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos);
}

TEST(Escapes, Decode) {
  struct Case {
    const char* in;
    const char* want;
  };
  const Case cases[] = {
      {"A\\U+00e9B", "A\xC3\xA9" "B"},
      {"\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80"},
      {"\\U+D83D", "\\U+D83D"},
      {"\\U+12", "\\U+12"},
      {"\\u+00E9", "\\u+00E9"},
      {"\\U+00410", "A0"},
      {"\\M+18140", "\xE3\x80\x80"},
      {"\\M+98140", "\\M+98140"},
      {"\\\\U+0041", "\\A"},
      {"end\\", "end\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(escapes::decode(c.in), c.want) << c.in;
}

TEST(Escapes, Encode) {
  struct Case {
    const char* in;
    TextMode mode;
    std::string want;
  };
  const Case cases[] = {
      {"a\nb", TextMode::utf8(), "a b"},
      {"a\r\nb", TextMode::ascii(), "a  b"},
      {"\\U+", TextMode::utf8(), "\\U+005CU+"},
      {"\\M+", TextMode::ascii(), "\\U+005CM+"},
      {"\\P", TextMode::ascii(), "\\P"},
      {"\xC3\xA9", TextMode::ascii(), "\\U+00E9"},
      {"\xF0\x9F\x98\x80", TextMode::ascii(), "\\U+D83D\\U+DE00"},
      {"\xC3\xA9", TextMode::code_page(CodePage::named("windows-1252")), "\xE9"},
      {"\xE2\x82\xAC", TextMode::code_page(CodePage::oem_table(437)), "\\U+20AC"},
      {"%", TextMode::code_page(CodePage::dos864()), "\\U+0025"},
      {"\xE3\x82\xBDU+", TextMode::code_page(CodePage::named("Shift_JIS")), "\\U+30BDU+"},
      {"\xE3\x82\xBDx", TextMode::code_page(CodePage::named("Shift_JIS")), "\x83\x5Cx"},
  };
  for (const auto& c : cases) EXPECT_EQ(escapes::encode_text(c.in, c.mode), c.want) << c.in;
  // Round trip through both escape-writing modes.
  std::string text = "x \\U+ \xF0\x9F\x98\x80 \xC3\xA9 \\";
  for (TextMode m : {TextMode::utf8(), TextMode::ascii()}) EXPECT_EQ(escapes::decode(escapes::encode_text(text, m)), text);
}

TEST(DwgVersion, Parse) {
  struct Case {
    const char* text;
    std::optional<DwgVersion> want;
  };
  const Case cases[] = {
      {"AC1032", DwgVersion::AC1032},  {"ac1032", DwgVersion::AC1032},   {" AC1032\t", DwgVersion::AC1032},
      {"AC1009", DwgVersion::AC1015},  {"AC1019", DwgVersion::AC1018},   {"AC1030", DwgVersion::AC1027},
      {"AC1040", DwgVersion::AC1032},  {"AC4294967295", DwgVersion::AC1032}, {"AC4294967296", std::nullopt},
      {"AC", std::nullopt},            {"AC-1", std::nullopt},           {"AC 1015", std::nullopt},
      {"1015", std::nullopt},          {"2018", std::nullopt},           {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DwgVersion::parse(c.text), c.want) << c.text;
  const Case labels[] = {
      {"2018", DwgVersion::AC1032}, {"R2018", DwgVersion::AC1032}, {"r2018", DwgVersion::AC1032},
      {"2000", DwgVersion::AC1015}, {"ac1024", DwgVersion::AC1024}, {"AC1030", std::nullopt},
      {"2019", std::nullopt},       {"R 2013", std::nullopt},       {"R20181", std::nullopt},
      {" ", std::nullopt},
  };
  for (const auto& c : labels) EXPECT_EQ(DwgVersion::parse_label(c.text), c.want) << c.text;
  EXPECT_EQ(DwgVersion(DwgVersion::AC1027).label(), "2013");
  EXPECT_EQ(DwgVersion(DwgVersion::AC1027).name(), "AC1027");
}
