// Every DXF file of the shared corpus opens into a drawing or fails with a reader message, without a
// crash or a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "io/io.hpp"
#include "quill_dxf/read.hpp"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Files that the corpus keeps on purpose as damaged input, with the message they must fail with.
// (mleader-yellow*.dxf are bare record fragments without sections.)
const std::map<std::string, std::string> kDamaged = {
    {"mleader-yellow.dxf", "line 1: bad group code `MULTILEADER`"},
    {"mleader-yellow-clean.dxf", "no sections found"},
};

bool is_binary_dxf(std::string_view bytes) { return bytes.starts_with(quill_dxf::kBinarySentinel); }

void walk_corpus(bool binary) {
  fs::path dir = fs::path(VELLMORE_CORPUS_DIR) / "dxf";
  if (!fs::exists(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::size_t opened = 0, files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::string name = entry.path().filename().string();
    std::string bytes = read_file(entry.path());
    if (is_binary_dxf(bytes) != binary) continue;
    ++files;
    auto result = io::load(bytes, name);
    auto damaged = kDamaged.find(name);
    if (damaged != kDamaged.end()) {
      ASSERT_FALSE(result) << name;
      EXPECT_EQ(result.error().to_string(), damaged->second) << name;
      continue;
    }
    EXPECT_TRUE(result) << name << ": " << (result ? "" : result.error().to_string());
    if (!result) continue;
    ++opened;
    const doc::Drawing& d = result->drawing;
    EXPECT_FALSE(d.layers.empty()) << name;
    EXPECT_EQ(d.layers.front().name == "0" || d.layer("0") != nullptr, true) << name;
    EXPECT_FALSE(d.layouts.empty()) << name;
  }
  EXPECT_GT(files, 0u);
  ::testing::Test::RecordProperty("opened", static_cast<int>(opened));
}

TEST(Corpus, EveryAsciiDxfFileOpens) { walk_corpus(false); }

TEST(Corpus, EveryBinaryDxfFileOpens) { walk_corpus(true); }

}  // namespace
