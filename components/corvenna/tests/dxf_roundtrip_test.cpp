// Every corpus DXF file is read into the library's document and written back; the written file
// reads again with the library and, when python3-ezdxf is installed, with ezdxf, with the same
// entities by type and handle.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <algorithm>
#include <iterator>
#include <set>

#include "corpus_util.hpp"
#include "corvenna/io/dxf/dxf_reader.hpp"
#include "corvenna/io/dxf/dxf_writer.hpp"

using namespace corvenna;

namespace {

// (type, handle) of every entity in a block or layout, as "TYPE HANDLE", sorted.
std::multiset<std::string> entity_keys(const DwgDocument& doc) {
  std::multiset<std::string> out;
  doc.block_records.for_each([&](const BlockRecord& b) {
    for (Handle h : b.entity_handles)
      if (const DwgEntity* e = doc.entity(h); e && !e->is_block_marker())
        out.insert(e->dxf_name() + " " + handle_text(h));
  });
  return out;
}

// The line where two files first differ, with a little context; empty when they are equal.
std::string first_difference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  std::size_t from = i > 120 ? i - 120 : 0;
  return "at byte " + std::to_string(i) + ": ..." + a.substr(from, 200) + "\n---\n..." + b.substr(from, 200);
}

bool ezdxf_available() {
  return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
}

// Corpus files that hold a record fragment without group codes rather than a drawing.
const std::set<std::string> kNotDrawings = {"mleader-yellow.dxf"};

struct Written {
  std::filesystem::path original;
  std::filesystem::path path;
  std::multiset<std::string> keys;
};

}  // namespace

TEST(DxfRoundTrip, CorpusReadsWritesAndReadsBack) {
  auto files = test::corpus_dxf_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  auto dir = std::filesystem::temp_directory_path() / ("corvenna_roundtrip_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<Written> written;
  for (const auto& f : files) {
    SCOPED_TRACE(f.filename().string());
    std::string input = test::read_file(f);
    auto doc = dxf_reader::read_document(input);
    if (!doc) {
      // Damaged files (no EOF, entries out of place) read in recovering mode, with notes.
      ReadOptions recover;
      recover.recover = true;
      auto again = dxf_reader::read_document(input, recover);
      if (!again) {
        EXPECT_TRUE(kNotDrawings.contains(f.filename().string())) << again.error().display();
        EXPECT_EQ(again.error().kind, CadError::Kind::Parse);
        continue;
      }
      EXPECT_FALSE(again->notes.messages.empty());
      doc = std::move(again);
    }
    auto bytes = dxf_writer::write_document(*doc);
    ASSERT_TRUE(bytes) << bytes.error().display();
    auto again = dxf_reader::read_document(*bytes);
    ASSERT_TRUE(again) << again.error().display();
    auto keys = entity_keys(*doc);
    EXPECT_EQ(keys, entity_keys(*again));
    auto bytes2 = dxf_writer::write_document(*again);
    ASSERT_TRUE(bytes2);
    EXPECT_EQ(first_difference(*bytes, *bytes2), "") << "a second round trip changes the file";
    // The same document as binary DXF reads back with the same entities.
    auto binary = dxf_writer::write_document(*doc, {std::nullopt, true});
    ASSERT_TRUE(binary) << binary.error().display();
    auto from_binary = dxf_reader::read_document(*binary);
    ASSERT_TRUE(from_binary) << from_binary.error().display();
    EXPECT_EQ(keys, entity_keys(*from_binary));
    auto out = dir / (f.stem().string() + ".dxf");
    std::ofstream(out, std::ios::binary) << *bytes;
    written.push_back({f, out, std::move(keys)});
  }
  if (!ezdxf_available()) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "python3-ezdxf not installed: second opinion skipped";
  }
  std::string cmd = "/usr/bin/python3 '" VELLMORE_TEST_DATA "/ezdxf_entities.py'";
  for (const auto& w : written) cmd += " '" + w.original.string() + "=" + w.path.string() + "'";
  struct Seen {
    std::multiset<std::string> entities, removed, removed_from_original, original;
    std::string error;
  };
  std::map<std::string, Seen> seen;
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[4096];
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    auto tab = s.find('\t');
    if (tab == std::string::npos) continue;
    Seen& f = seen[s.substr(0, tab)];
    std::string what = s.substr(tab + 1);
    if (what.starts_with("ERROR ")) f.error = what;
    else if (what.starts_with("E ")) f.entities.insert(what.substr(2));
    else if (what.starts_with("R ")) f.removed.insert(what.substr(2));
    else if (what.starts_with("O ")) f.removed_from_original.insert(what.substr(2));
    else if (what.starts_with("G ")) f.original.insert(what.substr(2));
  }
  ::pclose(p);
  for (const auto& w : written) {
    SCOPED_TRACE(w.path.filename().string());
    const Seen& f = seen[w.path.string()];
    EXPECT_EQ(f.error, "");
    // What ezdxf's audit drops from the written file it drops from the original too.
    EXPECT_TRUE(std::includes(f.removed_from_original.begin(), f.removed_from_original.end(), f.removed.begin(),
                              f.removed.end()))
        << "dropped by ezdxf only after the round trip: " << ::testing::PrintToString(f.removed);
    std::multiset<std::string> missing, extra;
    std::multiset<std::string> expected = w.keys;
    for (const auto& r : f.removed)
      for (auto it = expected.begin(); it != expected.end(); ++it)
        if (it->starts_with(r + " ") && !f.entities.contains(*it)) {
          expected.erase(it);
          break;
        }
    std::set_difference(expected.begin(), expected.end(), f.entities.begin(), f.entities.end(),
                        std::inserter(missing, missing.end()));
    std::set_difference(f.entities.begin(), f.entities.end(), expected.begin(), expected.end(),
                        std::inserter(extra, extra.end()));
    // ezdxf folds some entities into others (MTEXT columns, frames); those it hides in the original too.
    auto type_count = [](const std::multiset<std::string>& set, const std::string& type) {
      return std::count_if(set.begin(), set.end(), [&](const std::string& k) { return k.starts_with(type + " "); });
    };
    std::erase_if(missing, [&](const std::string& k) {
      std::string type = k.substr(0, k.find(' '));
      return !f.original.contains(k) && type_count(f.original, type) < type_count(w.keys, type);
    });
    EXPECT_TRUE(missing.empty()) << "not seen by ezdxf: " << ::testing::PrintToString(missing);
    EXPECT_TRUE(extra.empty()) << "seen only by ezdxf: " << ::testing::PrintToString(extra);
  }
  std::filesystem::remove_all(dir);
}
