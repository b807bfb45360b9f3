#include "io/io.hpp"

#include <gtest/gtest.h>

#include "dxf_fixture.hpp"
#include "io/dwg_import.hpp"
#include "io/file_kind.hpp"

namespace {

using io_test::dxf_file;

std::string minimal_dxf() { return dxf_file({{"HEADER", {{9, "$ACADVER"}, {1, "AC1015"}}}}); }

std::string error_text(const std::expected<io::LoadedDrawing, io::LoadError>& r) {
  return r ? std::string("(opened)") : r.error().to_string();
}

TEST(Load, DispatchByContentThenName) {
  const std::string no_worker = "DWG: no worker is configured";
  struct Case {
    std::string bytes;
    std::string name;
    std::string expect_prefix;  // "(opened)" or the start of the error text
  };
  const Case cases[] = {
      // DWG content wins over the name.
      {"AC1032" + std::string(20, '\0'), "plan.dxf", no_worker},
      {"AC1015xx", "x.DWG", no_worker},
      // Not DWG: "AC10" with a digit and a letter, or too short.
      {"AC101Xabcdef", "x.dwg", "unsupported file type `dwg`"},
      {"AC1015", "x.dwg", "unsupported file type `dwg`"},
      // Four bytes or fewer of another kind: no reading at all.
      {"%PDF", "doc.pdf", "unsupported file type `pdf`"},
      // A DXF under another extension opens; the DXF kind shows the reader's own error.
      {minimal_dxf(), "notes.txt", "(opened)"},
      {"hello world", "a.DXF", "line 1: bad group code `hello world`"},
      {"0\nEOF\n", "noext", "no sections found"},
      {"", "a.dxf", "not a DXF file"},
      // SVG kinds go to the SVG import, whatever the case of the extension.
      {"<svg/>", "pic.SVGZ", "SVG import"},
      {"<svg/>", "pic.svg", "SVG import"},
      // Unknown extension and unreadable content.
      {"hello world", "a.Foo", "unsupported file type `foo`"},
  };
  for (const auto& c : cases) {
    auto r = io::load(c.bytes, c.name);
    EXPECT_TRUE(error_text(r).starts_with(c.expect_prefix)) << c.name << ": " << error_text(r);
  }
}

TEST(Load, DwgBridgeErrorIsReworded) {
  auto r = io::load("AC1027" + std::string(10, ' '), "a.dwg");
  ASSERT_FALSE(r);
  EXPECT_TRUE(std::holds_alternative<io::LoadError::Message>(r.error().kind));
}

TEST(Load, ConvertedDxfOnlyForDwg) {
  auto r = io::load(minimal_dxf(), "a.dxf");
  ASSERT_TRUE(r) << error_text(r);
  EXPECT_FALSE(r->converted_dxf);
}

TEST(LoadError, TextOfEachKind) {
  EXPECT_EQ(io::LoadError::unsupported("dwg").to_string(), "unsupported file type `dwg`");
  EXPECT_EQ(io::LoadError::message("drawing too large for Vellmore; Vellmore says so").to_string(),
            "drawing too large for Quenlor; Quenlor says so");
  std::string sink = "> ";
  io::LoadError::message("x").fmt(sink);
  EXPECT_EQ(sink, "> x");
}

TEST(RebrandDwgReport, FourReplacementsInOrder) {
  EXPECT_EQ(io::rebrand_dwg_report("versions accepted by this bridge: 2000"), "versions Vellmore opens: 2000");
  EXPECT_EQ(io::rebrand_dwg_report("3 types this bridge can't preserve; this bridge writes 2018"),
            "3 types Vellmore doesn't keep; Vellmore writes 2018");
  EXPECT_EQ(io::rebrand_dwg_report("AC1032 accepted for DWG conversion, accepted for DWG conversion"),
            "AC1032 Vellmore converts to DWG, Vellmore converts to DWG");
  EXPECT_EQ(io::rebrand_dwg_report("nothing to do"), "nothing to do");
}

TEST(FileKind, ExtensionsAndKinds) {
  EXPECT_EQ(io::file_kind("a.dxf"), io::FileKind::Dxf);
  EXPECT_EQ(io::file_kind("dir.v2/plan"), io::FileKind::Dxf);
  EXPECT_EQ(io::file_kind(".hidden"), io::FileKind::Dxf);
  EXPECT_EQ(io::file_kind("a.Dwt"), io::FileKind::Dwt);
  EXPECT_EQ(io::file_kind("a.png"), io::FileKind::Png);
  EXPECT_EQ(io::file_kind("a.txt"), std::nullopt);
  EXPECT_EQ(io::file_extension("C:\\x\\Plan.DWG"), "dwg");
  EXPECT_EQ(io::file_extension(".."), "");
  EXPECT_EQ(io::file_extension(".profile"), "");
  EXPECT_EQ(io::file_extension("a.b\xff"), "b\xEF\xBF\xBD");
}

TEST(FixHatchAngles, EllipticEdgesOnly) {
  using io::dwg_import::fix_hatch_angles;
  // An elliptic edge (72 = 3): 50 and 51 become degrees, CR LF kept.
  std::string in =
      "0\nHATCH\n92\n1\n72\n3\n50\n1.5707963267948966\r\n51\n3.141592653589793\n72\n2\n50\n1.0\n51\n2.0\n0\nEOF\n";
  auto out = fix_hatch_angles(in);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, "0\nHATCH\n92\n1\n72\n3\n50\n90\r\n51\n180\n72\n2\n50\n1.0\n51\n2.0\n0\nEOF\n");
  // A value that is not a number is copied and the following 51 still converts.
  auto bad = fix_hatch_angles("0\nHATCH\n72\n3\n50\nabc\n51\n0.5\n");
  ASSERT_TRUE(bad);
  EXPECT_EQ(*bad, "0\nHATCH\n72\n3\n50\nabc\n51\n28.64788975654116\n");
  // A final value line without a line end gets "\n".
  EXPECT_EQ(fix_hatch_angles("0\nHATCH\n72\n3\n51\n0"), std::optional<std::string>("0\nHATCH\n72\n3\n51\n0\n"));
  // Edge types outside a HATCH, a 98 between, and texts without HATCH change nothing.
  EXPECT_FALSE(fix_hatch_angles("0\nLINE\n72\n3\n50\n1.0\n"));
  EXPECT_FALSE(fix_hatch_angles("0\nHATCH\n72\n3\n98\n1\n50\n1.0\n"));
  EXPECT_FALSE(fix_hatch_angles("0\nLINE\n0\nEOF\n"));
  EXPECT_FALSE(fix_hatch_angles("HATC"));
}

}  // namespace
