// Open then save of every DXF drawing of the corpus, as ASCII and as binary DXF: the saved file opens
// again with the same entities (kind, handle, layer, geometry within 1e-9, kept records tag for tag),
// layers, linetypes, text and dimension styles, blocks, layouts and header values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "drawing_compare.hpp"
#include "dxf_test_util.hpp"
#include "io/dxf_read.hpp"
#include "io/dxf_save.hpp"

namespace {

std::vector<std::filesystem::path> corpus_files() {
  std::vector<std::filesystem::path> out;
  std::filesystem::path dir = std::filesystem::path(VELLMORE_CORPUS_DIR) / "dxf";
  if (!std::filesystem::exists(dir)) return out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string ext = doc::ascii_lower(e.path().extension().string());
    if (ext == ".dxf") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct Encoding {
  const char* name;
  bool binary;
};

}  // namespace

TEST(DxfWriteCorpus, OpenThenSaveKeepsEverything) {
  auto files = corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t read = 0, passed = 0;
  for (const auto& path : files) {
    std::string name = path.filename().string();
    auto first = io::dxf_read::read_document(io::test::read_file(path));
    if (!first) continue;  // files the reader refuses are the reader's tests' concern
    ++read;
    bool ok = true;
    for (Encoding enc : {Encoding{"ASCII", false}, Encoding{"binary", true}}) {
      std::string bytes = io::dxf_bytes(*first, io::drawing_version(*first), enc.binary);
      auto again = io::dxf_read::read_document(bytes);
      if (!again) {
        ADD_FAILURE() << name << " (" << enc.name << "): the saved file does not open: " << again.error().to_string();
        ok = false;
        continue;
      }
      auto diffs = io::test::compare_drawings(*first, *again);
      for (std::size_t i = 0; i < std::min<std::size_t>(diffs.size(), 5); ++i)
        ADD_FAILURE() << name << " (" << enc.name << "): " << diffs[i];
      ok = ok && diffs.empty();
    }
    passed += ok;
  }
  std::cout << "[ round trip ] " << passed << " of " << read << " drawings keep everything\n";
  EXPECT_GT(read, 100u);
}
