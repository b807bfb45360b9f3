// An independent DXF reader (python3-ezdxf) reads every drawing of the corpus after an open and a
// save: no errors, and the same number of entities of each type and of groups and their members as the
// input (the script leaves the writer's own arrowhead blocks out of the count).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "doc/text_util.hpp"
#include "dxf_test_util.hpp"
#include "io/dxf_read.hpp"
#include "io/dxf_save.hpp"

namespace {

bool ezdxf_available() { return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0; }

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  return out;
}

}  // namespace

TEST(DxfWriteEzdxf, SavedCorpusReadsWithTheSameEntityCounts) {
  std::filesystem::path dir = std::filesystem::path(VELLMORE_CORPUS_DIR) / "dxf";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus";
  if (!ezdxf_available()) GTEST_SKIP() << "python3-ezdxf is not installed";
  std::filesystem::path out_dir =
      std::filesystem::temp_directory_path() / ("vellmore-ezdxf-" + std::to_string(::getpid()));
  std::filesystem::create_directories(out_dir);
  std::ofstream list(out_dir / "list.tsv");
  std::size_t written = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (doc::ascii_lower(e.path().extension().string()) != ".dxf") continue;
    auto drawing = io::dxf_read::read_document(io::test::read_file(e.path()));
    if (!drawing) continue;
    // Binary output for every other file, so both encodings meet the second reader.
    bool binary = written % 2 == 1;
    std::filesystem::path out = out_dir / (std::to_string(written) + ".dxf");
    auto saved = io::save_dxf(*drawing, out, {std::nullopt, binary});
    ASSERT_TRUE(saved) << e.path() << ": " << saved.error().message;
    list << e.path().string() << '\t' << out.string() << '\n';
    ++written;
  }
  list.close();
  std::string report = run("/usr/bin/python3 " + std::string(VELLMORE_TEST_DATA) + "/ezdxf_counts.py " +
                           (out_dir / "list.tsv").string() + " 2>&1");
  std::filesystem::remove_all(out_dir);
  std::size_t checked = 0;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("FAIL ")) ADD_FAILURE() << line.substr(5);
    if (line.starts_with("CHECKED ")) checked = std::stoul(line.substr(8));
  }
  std::cout << "[ ezdxf ] " << checked << " saved drawings checked\n";
  EXPECT_GT(checked, 100u) << report;
}
