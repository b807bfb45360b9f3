// Mutated corpus drawings fed to the tag reader, the entity reader and the kept-record builder:
// every input must give tags or a clear error, never a crash. Deterministic and bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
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
