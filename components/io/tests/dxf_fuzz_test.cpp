// Mutated corpus drawings fed to the tag reader, the entity reader and the kept-record builder:
// every input must give tags or a clear error, never a crash. Deterministic and bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "dxf_test_util.hpp"
#include "io/dxf_raw.hpp"
#include "io/dxf_read_entities.hpp"

using namespace io;

namespace {

std::vector<std::string> corpus_files(std::size_t max_bytes, std::size_t count) {
  std::vector<std::filesystem::path> paths;
  std::filesystem::path dir = std::filesystem::path(VELLMORE_CORPUS_DIR) / "dxf";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.file_size() <= max_bytes) paths.push_back(e.path());
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> out;
  // Spread the picks over the sorted list so that different sources are mixed.
  std::size_t step = std::max<std::size_t>(1, paths.size() / std::max<std::size_t>(1, count));
  for (std::size_t i = 0; i < paths.size() && out.size() < count; i += step) {
    std::ifstream in(paths[i], std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out.push_back(ss.str());
  }
  return out;
}

// One random change of the kinds that break readers: cut, flipped bytes, absurd codes and counts.
std::string mutate(std::string s, std::mt19937_64& rng) {
  auto pick = [&](std::size_t n) { return n ? static_cast<std::size_t>(rng() % n) : 0; };
  auto line_start = [&](std::size_t pos) {
    while (pos > 0 && s[pos - 1] != '\n') --pos;
    return pos;
  };
  static const char* kAbsurd[] = {"99999999999", "-2147483649", "2147483647", "-1", "1e308", "abc", "",
                                  "18446744073709551616", "0", "310", "1004", "  70", "\xFF\xFE"};
  switch (rng() % 8) {
    case 0: s.resize(pick(s.size() + 1)); break;
    case 1:
      for (int k = 0; k < 16 && !s.empty(); ++k) s[pick(s.size())] = static_cast<char>(rng());
      break;
    case 2: {  // replace a whole line with an absurd value
      std::size_t p = line_start(pick(s.size()));
      std::size_t e = s.find('\n', p);
      s.replace(p, (e == std::string::npos ? s.size() : e) - p, kAbsurd[pick(std::size(kAbsurd))]);
      break;
    }
    case 3: {  // huge counts in integer values
      std::size_t p = s.find("\n 90\r\n", pick(s.size()));
      if (p == std::string::npos) p = s.find("\n 90\n");
      if (p != std::string::npos) s.insert(s.find('\n', p + 1) + 1, "4294967295");
      break;
    }
    case 4: {  // duplicate a chunk
      std::size_t a = pick(s.size()), n = pick(std::min<std::size_t>(4096, s.size() - a + 1));
      s.insert(pick(s.size()), s.substr(a, n));
      break;
    }
    case 5: s.erase(pick(s.size()), pick(64)); break;
    case 6: {  // line endings mixed up
      for (int k = 0; k < 32; ++k) {
        std::size_t p = s.find('\n', pick(s.size()));
        if (p != std::string::npos) s[p] = '\r';
      }
      break;
    }
    default: s.insert(pick(s.size()), "\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLWPOLYLINE\r\n210\r\n1e300\r\n"); break;
  }
  return s;
}

void read_everything(const std::string& bytes, std::uint64_t limit) {
  auto tags = quill_dxf::read_tags(bytes, limit);
  if (!tags) {
    EXPECT_FALSE(tags.error().message().empty());
    return;
  }
  auto sections = quill_dxf::sections(*tags);
  io::test::FakeHandles handles;
  dxf_read::DxfReadState state;
  std::uint64_t skipped = 0, cells = dxf_read::kTableCellBudget;
  std::vector<doc::Entity> all;
  for (const auto& s : sections) {
    if (s.name != "ENTITIES" && s.name != "BLOCKS") continue;
    auto read = dxf_read::read_entities(quill_dxf::records(s.tags), handles, state, skipped, cells);
    for (auto& r : read) all.push_back(std::move(r.entity));
  }
  std::vector<const doc::Entity*> ptrs;
  for (const auto& e : all) ptrs.push_back(&e);
  std::vector<std::size_t> kept;
  for (std::size_t i = 1; i < 64; ++i) kept.push_back(i);
  auto built = dxf_raw::build(sections, ptrs, kept);
  (void)built;
}

}  // namespace

TEST(DxfFuzz, MutatedCorpusNeverCrashes) {
  // VELLMORE_FUZZ_ROUNDS and VELLMORE_FUZZ_FILES make a longer local run (for instance under the sanitizers).
  auto env = [](const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::max(1, std::atoi(v)) : fallback;
  };
  const int rounds = env("VELLMORE_FUZZ_ROUNDS", 40);
  auto files = corpus_files(200'000, static_cast<std::size_t>(env("VELLMORE_FUZZ_FILES", 24)));
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::mt19937_64 rng(0x5EED);
  for (const std::string& f : files) {
    read_everything(f, quill_dxf::kDefaultTagLimit);
    for (int round = 0; round < rounds; ++round) {
      std::string m = f;
      for (int k = 0, n = 1 + static_cast<int>(rng() % 3); k < n; ++k) m = mutate(std::move(m), rng);
      read_everything(m, round % 4 == 0 ? 50 : quill_dxf::kDefaultTagLimit);
    }
  }
}

TEST(DxfFuzz, MutatedRecordsOfConvertedKindsNeverCrash) {
  // Drawings that hold hatches, polyline sequences, attributed references, splines, helices, leaders
  // and wipeouts, mutated as above; each record type must appear in at least one of them.
  const std::vector<std::string> kinds = {"\nHATCH", "\nPOLYLINE", "\nATTRIB", "\nSPLINE", "\nHELIX", "\nLEADER",
                                          "\nWIPEOUT", "\nTOLERANCE", "\nDIMENSION", "\nIMAGE", "\nMLINE",
                                          "\nVIEWPORT", "\nMULTILEADER",
                                          "\nACAD_TABLE"};
  auto files = corpus_files(300'000, 1000);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::mt19937_64 rng(0xC0DE);
  std::set<std::string> covered;
  int picked = 0;
  for (const std::string& f : files) {
    bool wanted = false;
    for (const std::string& k : kinds)
      if (f.find(k + "\r\n") != std::string::npos || f.find(k + "\n") != std::string::npos) {
        wanted = wanted || !covered.contains(k) || picked < 40;
        covered.insert(k);
      }
    if (!wanted) continue;
    ++picked;
    for (int round = 0; round < 12; ++round) {
      std::string m = f;
      for (int k = 0, n = 1 + static_cast<int>(rng() % 3); k < n; ++k) m = mutate(std::move(m), rng);
      read_everything(m, quill_dxf::kDefaultTagLimit);
    }
  }
  EXPECT_EQ(covered.size(), kinds.size());
}

TEST(DxfFuzz, RecordsCutAtEveryTag) {
  // Small real-shaped records, read with their tags cut after every tag: a boundary, vertex list or
  // attribute list cut short is read as far as it goes or kept as read.
  const char* records[] = {
      "0|HATCH;2|ANSI31;70|0;71|1;91|2;92|3;72|1;73|1;93|3;10|0;20|0;42|0.5;10|4;20|0;10|4;20|4;97|1;330|1A;"
      "92|0;93|3;72|1;10|1;20|1;11|2;21|1;72|2;10|2;20|2;40|1;50|0;51|90;73|1;72|3;10|1;20|1;11|1;21|0;40|0.5;"
      "50|0;51|180;73|0;72|4;94|3;95|8;96|4;40|0;40|0;40|0;40|0;40|1;40|1;40|1;40|1;10|0;20|0;10|1;20|1;10|2;20|0;"
      "10|3;20|1;97|0;75|0;76|1;52|0;41|1;77|0;78|1;53|45;43|0;44|0;45|-1;46|1;79|2;49|1;49|-0.5;98|0;450|1;460|0;"
      "463|0;63|1;463|1;421|255;470|LINEAR;1001|VELLMORE;1000|HATCH;1011|1;1021|2;1031|0;1000|red",
      "0|POLYLINE;66|1;70|64;71|4;72|2;0|VERTEX;70|192;10|0;20|0;0|VERTEX;70|192;10|1;0|VERTEX;70|192;10|1;20|1;"
      "0|VERTEX;70|128;71|1;72|2;73|3;0|SEQEND",
      "0|POLYLINE;70|16;71|2;72|2;0|VERTEX;10|0;0|VERTEX;10|1;0|VERTEX;20|1;0|VERTEX;10|1;20|1;0|SEQEND",
      "0|INSERT;66|1;2|B;10|1;41|2;210|0;220|0;230|-1;0|ATTRIB;2|A;1|x;101|Embedded Object;10|0;1|y;0|SEQEND",
      "0|SPLINE;70|11;71|3;72|8;73|4;74|3;12|1;22|0;40|0;40|0;40|0;40|0;40|1;40|1;40|1;40|1;10|0;20|0;41|1;"
      "10|1;20|1;41|2;10|2;20|0;10|3;20|1;11|0;21|0;11|1;21|1;11|3;21|1",
      "0|HELIX;100|AcDbSpline;10|0;20|0;30|0;100|AcDbHelix;10|0;20|0;30|0;11|1;21|0;31|0;12|0;22|0;32|1;40|1;41|3;"
      "42|1;290|1;280|1",
      "0|LEADER;3|Standard;71|1;72|0;76|3;10|0;20|0;10|1;20|1;10|2;20|1",
      "0|WIPEOUT;10|0;20|0;11|1;21|0;12|0;22|1;71|2;91|3;14|-0.5;24|0.5;14|0.5;24|0.5;14|0;24|-0.5",
      "0|LWPOLYLINE;5|A1;90|3;70|1;10|0;20|0;10|4;20|0;10|4;20|4;1001|VELLMORE;1000|REGION;1002|{;1070|1;"
      "1000|LOOP;1070|0;1005|B2;1071|2;1010|1;1020|1;1030|0;1040|0.5;1010|2;1020|1;1002|};0|LWPOLYLINE;5|B2;90|2;"
      "10|1;20|1;10|2;20|1;1001|VELLMORE;1000|REGIONPART",
      "0|DIMENSION;2|*D1;10|5;20|2;11|2;21|3;70|160;1|a^Ib;42|5;3|Standard;210|0;220|0;230|-1;"
      "100|AcDbAlignedDimension;13|0;23|0;14|5;24|0;50|30;52|15;1001|ACAD;1000|DSTYLE;1002|{;1070|40;1040|2;"
      "1070|340;1005|77;1070|3;1000|mm;1002|};1001|VELLMORE;1000|ASSOC;1002|{;1002|{;1000|p13;1005|1B;1005|1C;"
      "1070|5;1002|};1002|{;1000|p14;1005|1D;1070|6;1071|3;1002|};1002|};1000|ARCLEN;1002|{;1010|2;1020|2;1002|};"
      "1000|MARKS;1002|{;1000|BREAK;1010|1;1020|1;1030|0;1040|0.5;1070|1;1000|JOGGED;1010|0;1020|0;1030|0;"
      "1010|1;1020|1;1030|0;1000|INSPECT;1070|1;1000|L;1000|100%;1002|}",
      "0|IMAGE;5|A1;100|AcDbRasterImage;10|1;20|2;11|1;21|0;12|0;22|1;13|64;23|48;340|D1;70|7;280|1;281|500;"
      "71|2;91|4;14|0;24|0;14|1;24|0;14|1;24|1;14|0;24|1",
      "0|MLINE;100|AcDbMline;2|S;40|1;70|0;71|3;72|2;73|2;10|0;20|0;11|0;21|0;31|0;12|1;22|0;13|0;23|1;74|4;"
      "41|0.5;41|0;41|1;41|2;75|0;74|2;41|-0.5;41|0;11|5;21|0;12|1;22|0;13|0;23|1;74|1;41|0.5",
      "0|VIEWPORT;5|4B;67|1;100|AcDbViewport;10|5;20|6;40|8;41|6;68|2;69|2;12|1.5;22|-2;16|1;26|-1;36|1;17|3;"
      "27|4;42|35;45|12;51|30;331|1A;90|81920;340|2F;1001|VELLMORE;1000|VPFROZEN;1002|{;1000|Ghost;1002|};"
      "1000|VPCOLORS;1002|{;1000|Walls;1000|blue;1000|Odd;1002|}",
      "0|MULTILEADER;5|641;100|AcDbMLeader;300|CONTEXT_DATA{;10|0;20|0;30|0;290|1;304|a;12|1;22|1;13|1;23|0;"
      "296|1;341|14;15|4;25|4;16|2;26|2;46|0.5;302|LEADER{;10|3;20|3;40|1;304|LEADER_LINE{;10|0;20|0;30|0;305|};"
      "303|};301|};340|2B0;170|2;172|1;344|14;330|17;177|0;44|0;302|yes",
      "0|ACAD_TABLE;5|30;2|*T1;10|5;20|6;100|AcDbTable;342|2B1;91|2;92|2;141|0.5;141|0.75;142|3;142|1;171|1;175|2;"
      "176|1;140|0.3;1|Parts;171|1;175|0;176|0;1|;171|1;2|Bo;1|lt;171|1;1|12;1001|VELLMORE;1000|TABLE;1070|1;"
      "1070|0;1040|0.2;1000|S;1000|TABLEX;1000|{\"v\":1,\"rows\":[\"a\"],\"cells\":[[0,1,\"x\",null]]}",
  };
  for (const char* r : records) {
    quill_dxf::DxfTags all = io::test::tags_of(r);
    for (std::size_t n = 0; n <= all.size(); ++n) {
      quill_dxf::DxfTags cut(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
      io::test::FakeHandles handles;
      dxf_read::DxfReadState state;
      state.hatch_points_left = n % 2 ? 0 : dxf_read::kHatchPointBudget;
      std::uint64_t skipped = 0, cells = dxf_read::kTableCellBudget;
      auto got = dxf_read::read_entities(quill_dxf::records(cut), handles, state, skipped, cells);
      EXPECT_LE(got.size(), n) << r << " cut at " << n;
    }
  }
}
