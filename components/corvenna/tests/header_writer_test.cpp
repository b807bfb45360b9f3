// The HEADER section the library writes: fixed order, version gates and value rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "corvenna/document/dwg_document.hpp"
#include "corvenna/io/dxf/dxf_reader.hpp"
#include "corvenna/io/dxf/dxf_writer.hpp"

using namespace corvenna;

namespace {

struct Pair {
  int code;
  std::string value;
};

// The groups of the written HEADER section, without its SECTION and ENDSEC groups.
std::vector<Pair> header_pairs(const DwgDocument& d, CadVersion v) {
  auto out = dxf_writer::write_document(d, {v, false});
  EXPECT_TRUE(out) << (out ? "" : out.error().display());
  std::vector<Pair> pairs;
  if (!out) return pairs;
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < out->size()) {
    std::size_t end = out->find("\r\n", at);
    lines.push_back(out->substr(at, end - at));
    at = end + 2;
  }
  for (std::size_t i = 4; i + 1 < lines.size(); i += 2) {
    Pair p{std::stoi(lines[i]), lines[i + 1]};
    if (p.code == 0) break;
    pairs.push_back(std::move(p));
  }
  return pairs;
}

std::vector<std::string> names(const std::vector<Pair>& pairs) {
  std::vector<std::string> out;
  for (const auto& p : pairs)
    if (p.code == 9) out.push_back(p.value);
  return out;
}

// The groups after the variable's name, up to the next variable.
std::vector<Pair> values(const std::vector<Pair>& pairs, std::string_view name) {
  std::vector<Pair> out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 9 || pairs[i].value != name) continue;
    for (std::size_t j = i + 1; j < pairs.size() && pairs[j].code != 9; ++j) out.push_back(pairs[j]);
  }
  return out;
}

void set_int(DwgDocument& d, std::string_view name, int code, std::int64_t v) {
  d.header.set(name, {DxfTag::integer(code, v)});
}
void set_real(DwgDocument& d, std::string_view name, double v) { d.header.set(name, {DxfTag::real(40, v)}); }
void set_text(DwgDocument& d, std::string_view name, int code, std::string v) {
  d.header.set(name, {DxfTag::text(code, std::move(v))});
}

}  // namespace

TEST(HeaderWriter, OrderAndVersionGates) {
  DwgDocument d;
  // Set out of order on purpose: the written order is fixed.
  set_int(d, "$SPLFRAME", 70, 0);
  set_real(d, "$DIMTFAC", 1.0);
  set_real(d, "$DIMFXL", 1.0);
  set_int(d, "$XCLIPFRAME", 280, 1);
  set_int(d, "$SOLIDHIST", 280, 0);
  set_int(d, "$SPLINETYPE", 70, 6);
  set_real(d, "$TDCREATE", 2459000.5);
  set_real(d, "$TDUCREATE", 0.0);
  set_text(d, "$FINGERPRINTGUID", 2, "{A}");
  set_text(d, "$VERSIONGUID", 2, "");
  set_int(d, "$UNITMODE", 70, 0);
  set_int(d, "$ORTHOMODE", 70, 0);
  set_int(d, "$OSMODE", 70, 4133);
  set_int(d, "$REGENMODE", 70, 1);
  set_int(d, "$PRIVATEVAR", 70, 3);

  struct Case {
    CadVersion version;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {CadVersion::AC1014,
       {"$ACADVER", "$DWGCODEPAGE", "$HANDSEED", "$ORTHOMODE", "$OSMODE", "$REGENMODE", "$DIMTFAC", "$SPLFRAME",
        "$SPLINETYPE", "$TDCREATE", "$UNITMODE", "$PRIVATEVAR"}},
      {CadVersion::AC1015,
       {"$ACADVER", "$ACADMAINTVER", "$DWGCODEPAGE", "$HANDSEED", "$ORTHOMODE", "$OSMODE", "$REGENMODE", "$DIMTFAC",
        "$SPLFRAME", "$XCLIPFRAME", "$SPLINETYPE", "$TDCREATE", "$TDUCREATE", "$FINGERPRINTGUID", "$UNITMODE",
        "$PRIVATEVAR"}},
      {CadVersion::AC1032,
       {"$ACADVER", "$ACADMAINTVER", "$DWGCODEPAGE", "$HANDSEED", "$ORTHOMODE", "$OSMODE", "$REGENMODE", "$DIMTFAC",
        "$DIMFXL", "$SPLFRAME", "$XCLIPFRAME", "$SOLIDHIST", "$SPLINETYPE", "$TDCREATE", "$TDUCREATE",
        "$FINGERPRINTGUID", "$UNITMODE", "$PRIVATEVAR"}},
  };
  for (const auto& c : cases) {
    auto pairs = header_pairs(d, c.version);
    EXPECT_EQ(names(pairs), c.expected) << version_name(c.version);
  }
  auto r15 = header_pairs(d, CadVersion::AC1015);
  EXPECT_EQ(values(r15, "$ACADMAINTVER")[0].code, 70);
  auto r32 = header_pairs(d, CadVersion::AC1032);
  EXPECT_EQ(values(r32, "$ACADMAINTVER")[0].code, 90);
  EXPECT_EQ(values(r32, "$ACADMAINTVER")[0].value, "377");
  // A universal date of 0 falls back to the local one.
  EXPECT_EQ(values(r32, "$TDUCREATE")[0].value, values(r32, "$TDCREATE")[0].value);
}

TEST(HeaderWriter, ValueRules) {
  DwgDocument d;
  set_int(d, "$SKPOLY", 70, 5);
  set_int(d, "$SHOWHIST", 280, -1);
  set_int(d, "$DIMTOL", 70, 7);
  set_real(d, "$PSOLWIDTH", 0.0);
  set_real(d, "$PSOLHEIGHT", std::nan(""));
  set_real(d, "$3DDWFPREC", 9.0);
  set_real(d, "$DIMJOGANG", 3.0);
  set_text(d, "$CTABLESTYLE", 2, "STANDARD");
  set_text(d, "$CMLEADERSTYLE", 2, "Callouts");
  d.header.set("$EXTMIN", {DxfTag::real(10, 1), DxfTag::real(20, 2), DxfTag::real(30, 3)});
  d.header.set("$LIMMIN", {DxfTag::real(10, 1), DxfTag::real(20, 2)});
  auto pairs = header_pairs(d, CadVersion::AC1032);

  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> expected;
  };
  const std::vector<Case> cases = {
      {"$SKPOLY", {{70, "2"}}},
      {"$SHOWHIST", {{280, "0"}}},
      {"$DIMTOL", {{70, "1"}}},
      {"$PSOLWIDTH", {{40, "0.25"}}},
      {"$PSOLHEIGHT", {{40, "4.0"}}},
      {"$3DDWFPREC", {{40, "6.0"}}},
      {"$DIMJOGANG", {{40, "1.5707963267948966"}}},
      {"$CTABLESTYLE", {}},
      {"$CMLEADERSTYLE", {{2, "Callouts"}}},
      {"$EXTMIN", {{10, "1.0"}, {20, "2.0"}, {30, "3.0"}}},
      {"$LIMMIN", {{10, "1.0"}, {20, "2.0"}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int, std::string>> got;
    for (const auto& p : values(pairs, c.name)) got.emplace_back(p.code, p.value);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(HeaderWriter, LineweightCheck) {
  struct Case {
    std::int64_t stored;
    const char* written;
  };
  for (const auto& c : {Case{-3, "-3"}, Case{-1, "-1"}, Case{0, "0"}, Case{105, "105"}, Case{106, "-1"},
                        Case{211, "211"}, Case{212, "-1"}, Case{-7, "-1"}}) {
    DwgDocument d;
    set_int(d, "$CELWEIGHT", 370, c.stored);
    auto v = values(header_pairs(d, CadVersion::AC1018), "$CELWEIGHT");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].code, 370);
    EXPECT_EQ(v[0].value, c.written) << c.stored;
  }
}

TEST(HeaderWriter, SummaryInformationAndCustomProperties) {
  DwgDocument plain;
  EXPECT_TRUE(values(header_pairs(plain, CadVersion::AC1018), "$LASTSAVEDBY").empty());

  // Two custom properties survive a read and a write; an empty last-saved-by is still written before them.
  std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018\n9\n$TITLE\n1\nPlan\n"
      "9\n$CUSTOMPROPERTYTAG\n1\nClient\n9\n$CUSTOMPROPERTY\n1\nAcme\n"
      "9\n$CUSTOMPROPERTYTAG\n1\nJob\n9\n$CUSTOMPROPERTY\n1\n42\n"
      "9\n$CUSTOMPROPERTYTAG\n1\n\n9\n$CUSTOMPROPERTY\n1\nlost\n0\nENDSEC\n0\nEOF\n";
  auto d = dxf_reader::read_document(text);
  ASSERT_TRUE(d);
  auto pairs = header_pairs(*d, CadVersion::AC1018);
  EXPECT_EQ(names(pairs), (std::vector<std::string>{"$ACADVER", "$ACADMAINTVER", "$DWGCODEPAGE", "$TITLE",
                                                    "$LASTSAVEDBY", "$CUSTOMPROPERTYTAG", "$CUSTOMPROPERTY",
                                                    "$CUSTOMPROPERTYTAG", "$CUSTOMPROPERTY", "$HANDSEED"}));
  EXPECT_EQ(values(pairs, "$CUSTOMPROPERTY")[1].value, "42");
  // Before AC1018 the summary information is not written.
  EXPECT_EQ(names(header_pairs(*d, CadVersion::AC1015)),
            (std::vector<std::string>{"$ACADVER", "$ACADMAINTVER", "$DWGCODEPAGE", "$HANDSEED"}));
}
