// Mutated corpus drawings fed to the library's DXF reader in both modes and, when a document comes
// out, to its writer: every input must give a document or a CadError, never a crash.
// Deterministic and bounded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "corpus_util.hpp"
#include "corvenna/acis/sab.hpp"
#include "corvenna/acis/sat.hpp"
#include "corvenna/io/dxf/dxf_reader.hpp"
#include "corvenna/io/dxf/dxf_writer.hpp"

using namespace corvenna;

namespace {

std::vector<std::string> picked_files(std::size_t max_bytes, std::size_t count) {
  std::vector<std::filesystem::path> paths;
  for (const auto& p : test::corpus_dxf_files())
    if (std::filesystem::file_size(p) <= max_bytes) paths.push_back(p);
  std::vector<std::string> out;
  // Spread the picks over the sorted list so that different sources are mixed.
  std::size_t step = std::max<std::size_t>(1, paths.size() / std::max<std::size_t>(1, count));
  for (std::size_t i = 0; i < paths.size() && out.size() < count; i += step) out.push_back(test::read_file(paths[i]));
  return out;
}

// One random change of the kinds that break readers: cut, flipped bytes, absurd values, records
// out of place.
std::string mutate(std::string s, std::mt19937_64& rng) {
  auto pick = [&](std::size_t n) { return n ? static_cast<std::size_t>(rng() % n) : 0; };
  auto line_start = [&](std::size_t pos) {
    while (pos > 0 && s[pos - 1] != '\n') --pos;
    return pos;
  };
  static const char* kAbsurd[] = {"99999999999", "-2147483649", "2147483647", "-1", "1e308", "abc", "",
                                  "18446744073709551616", "0", "330", "1001", "  5", "\xFF\xFE", "FFFFFFFFFFFFFFFF",
                                  "ENDSEC", "SECTION", "EOF", "{ACAD_REACTORS", "}", "SEQEND", "ENDBLK"};
  static const char* kInserts[] = {
      "\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOLYLINE\r\n66\r\n1\r\n",
      "\r\n0\r\nBLOCK\r\n2\r\n\r\n0\r\nINSERT\r\n66\r\n1\r\n0\r\nATTRIB\r\n",
      "\r\n0\r\nLAYOUT\r\n5\r\n0\r\n100\r\nAcDbLayout\r\n330\r\nFFFF\r\n",
      "\r\n102\r\n{ACAD_XDICTIONARY\r\n360\r\n",
      "\r\n0\r\nSECTION\r\n2\r\nACDSDATA\r\n0\r\nACDSRECORD\r\n2\r\nASM_Data\r\n320\r\n+\r\n310\r\n0G0A\r\n",
      "\r\n0\r\nBLOCK_RECORD\r\n5\r\n0\r\n2\r\n*Model_Space\r\n",
  };
  switch (rng() % 8) {
    case 0: s.resize(pick(s.size() + 1)); break;
    case 1:
      for (int k = 0; k < 16 && !s.empty(); ++k) s[pick(s.size())] = static_cast<char>(rng());
      break;
    case 2: {
      std::size_t p = line_start(pick(s.size()));
      std::size_t e = s.find('\n', p);
      s.replace(p, (e == std::string::npos ? s.size() : e) - p, kAbsurd[pick(std::size(kAbsurd))]);
      break;
    }
    case 3: {  // a handle value made absurd
      std::size_t p = s.find("\n  5\r\n", pick(s.size()));
      if (p != std::string::npos) {
        std::size_t v = s.find('\n', p + 1) + 1;
        std::size_t e = s.find('\n', v);
        if (e != std::string::npos) s.replace(v, e - v, kAbsurd[pick(std::size(kAbsurd))]);
      }
      break;
    }
    case 4: {
      std::size_t a = pick(s.size()), n = pick(std::min<std::size_t>(4096, s.size() - a + 1));
      s.insert(pick(s.size()), s.substr(a, n));
      break;
    }
    case 5: s.erase(pick(s.size()), pick(256)); break;
    case 6: {
      for (int k = 0; k < 32; ++k) {
        std::size_t p = s.find('\n', pick(s.size()));
        if (p != std::string::npos) s[p] = '\r';
      }
      break;
    }
    default: s.insert(line_start(pick(s.size())), kInserts[pick(std::size(kInserts))]); break;
  }
  return s;
}

void read_and_write(const std::string& bytes, std::uint64_t limit) {
  for (bool recover : {false, true}) {
    ReadOptions options;
    options.recover = recover;
    options.tag_limit = limit;
    auto doc = dxf_reader::read_document(bytes, options);
    if (!doc) {
      EXPECT_FALSE(doc.error().display().empty());
      continue;
    }
    auto out = dxf_writer::write_document(*doc);
    if (!out) {
      EXPECT_FALSE(out.error().display().empty());
      continue;
    }
    // What the library writes it reads again.
    auto again = dxf_reader::read_document(*out);
    EXPECT_TRUE(again) << again.error().display();
    // R12 output either reads again or names what it cannot write.
    auto r12 = dxf_writer::write_document(*doc, {CadVersion::AC1009, false});
    if (!r12) {
      EXPECT_EQ(r12.error().kind, CadError::Kind::NotImplemented) << r12.error().display();
      continue;
    }
    auto r12_again = dxf_reader::read_document(*r12);
    EXPECT_TRUE(r12_again) << r12_again.error().display();
  }
}

}  // namespace

TEST(DxfFuzz, MutatedCorpusNeverCrashes) {
  // VELLMORE_FUZZ_ROUNDS and VELLMORE_FUZZ_FILES make a longer local run (for instance under the sanitizers).
  auto env = [](const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::max(1, std::atoi(v)) : fallback;
  };
  const int rounds = env("VELLMORE_FUZZ_ROUNDS", 30);
  auto files = picked_files(200'000, static_cast<std::size_t>(env("VELLMORE_FUZZ_FILES", 20)));
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::mt19937_64 rng(0xC0FFEE);
  for (const std::string& f : files) {
    read_and_write(f, 100'000'000);
    for (int round = 0; round < rounds; ++round) {
      std::string m = f;
      for (int k = 0, n = 1 + static_cast<int>(rng() % 3); k < n; ++k) m = mutate(std::move(m), rng);
      read_and_write(m, round % 5 == 0 ? 64 : 100'000'000);
    }
  }
}

TEST(AcisFuzz, MutatedSolidsNeverCrash) {
  std::vector<std::string> sab, sat;
  for (const auto& f : test::corpus_dxf_files()) {
    if (std::filesystem::file_size(f) > 2'000'000) continue;
    auto doc = dxf_reader::read_document(test::read_file(f));
    if (!doc) continue;
    for (const auto& e : doc->entities())
      if (const auto* m = std::get_if<ModelerEntity>(&e->kind)) {
        if (!m->acis.sab_bytes.empty()) sab.push_back(m->acis.sab_bytes);
        if (!m->acis.sat_lines.empty()) sat.push_back(acis::decode_dxf_sat(m->acis.sat_lines));
      }
  }
  if (sab.empty() && sat.empty()) GTEST_SKIP() << "no corpus";
  std::mt19937_64 rng(0xACE5);
  for (int round = 0; round < 400; ++round) {
    const bool binary = !sab.empty() && (sat.empty() || round % 2 == 0);
    std::string s = binary ? sab[rng() % sab.size()] : sat[rng() % sat.size()];
    for (int k = 0, n = 1 + static_cast<int>(rng() % 8); k < n && !s.empty(); ++k) {
      switch (rng() % 3) {
        case 0: s[rng() % s.size()] = static_cast<char>(rng()); break;
        case 1: s.resize(rng() % s.size()); break;
        default: s.insert(rng() % s.size(), s.substr(rng() % s.size(), 16)); break;
      }
    }
    if (binary) {
      if (auto m = acis::parse_sab(s)) {
        EXPECT_LE(m->consumed, s.size());
        (void)acis::parse_sab(acis::write_sab(m->model));
      }
    } else if (auto m = acis::parse_sat(s)) {
      (void)acis::parse_sab(acis::write_sab(*m));
    }
  }
}
