// The corpus holds the same drawing saved as ASCII and as binary DXF by several versions: both saves
// must read into the same tags, apart from handles and the editing-time header values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "quill_dxf/read.hpp"
#include "tag_print.hpp"

using namespace quill_dxf;

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool is_handle_code(std::int32_t c) {
  return c == 5 || c == 105 || (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || c == 1005;
}

std::string upper(std::string s) {
  std::ranges::transform(s, s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Where the two saves of one drawing may differ: handles and the time spent editing.
void expect_same_tags(const DxfTags& ascii, const DxfTags& binary, const std::string& name) {
  ASSERT_EQ(ascii.size(), binary.size()) << name;
  std::string variable;
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    const DxfTag& a = ascii[i];
    const DxfTag& b = binary[i];
    ASSERT_EQ(a.code, b.code) << name << " tag " << i;
    ASSERT_EQ(a.value.v.index(), b.value.v.index()) << name << " tag " << i;
    if (a.code == 0) variable.clear();
    if (a.code == 9) variable = a.value.to_text();
    if (is_handle_code(a.code) || variable == "$TDINDWG" || variable == "$TDUSRTIMER") continue;
    if (std::holds_alternative<DxfValue::Real>(a.value.v)) {
      double x = a.value.as_f64(), y = b.value.as_f64();
      EXPECT_LE(std::abs(x - y), 1e-9 * std::max(1.0, std::abs(y))) << name << " tag " << i << " code " << a.code;
    } else if (a.value.is_binary()) {
      EXPECT_EQ(upper(a.value.to_text()), b.value.to_text()) << name << " tag " << i;
    } else {
      EXPECT_EQ(a.value, b.value) << name << " tag " << i;
    }
  }
}

}  // namespace

TEST(BinaryCorpus, SameDrawingSavedAsAsciiAndBinary) {
  fs::path dir = fs::path(VELLMORE_CORPUS_DIR) / "dxf";
  std::size_t pairs = 0;
  for (const char* version : {"r12", "r13", "r14", "r2000", "r2004", "r2007", "r2010", "r2013"}) {
    fs::path a = dir / (std::string("uc.") + version + "a.dxf"), b = dir / (std::string("uc.") + version + "b.dxf");
    if (!fs::exists(a) || !fs::exists(b)) continue;
    std::string binary_bytes = read_file(b);
    ASSERT_TRUE(binary_bytes.starts_with(kBinarySentinel)) << b;
    auto ascii = read_tags(read_file(a), kDefaultTagLimit);
    auto binary = read_tags(binary_bytes, kDefaultTagLimit);
    ASSERT_TRUE(ascii && binary) << version;
    expect_same_tags(*ascii, *binary, version);
    ++pairs;
  }
  if (pairs == 0) GTEST_SKIP() << "no ASCII/binary pairs in " << dir;
}
