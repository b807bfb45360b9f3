// What stays uninterpreted after reading the corpus: the unknown entities of each record type, per
// drawing and in total, printed; none of the types that the reader converts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "doc/text_util.hpp"
#include "dxf_test_util.hpp"
#include "io/dxf_read.hpp"

namespace {

// Record types that the reader turns into model entities; none of them may stay unknown, except the
// malformed records of kMalformed, kept as they were read.
const std::set<std::string> kConverted = {
    "LINE",     "POINT",  "CIRCLE", "ARC",    "ELLIPSE", "RAY",       "XLINE",  "SOLID",
    "TRACE",    "3DFACE", "LWPOLYLINE", "TEXT", "MTEXT", "ATTDEF",   "INSERT", "POLYLINE",
    "VERTEX",   "SEQEND", "ATTRIB", "TOLERANCE", "LEADER", "WIPEOUT",
    "SPLINE",   "HELIX",  "HATCH",  "VIEWPORT", "MULTILEADER", "MLEADER", "ACAD_TABLE",
};

// file name -> record type kept unknown on purpose: a polyface mesh without a usable face.
const std::set<std::pair<std::string, std::string>> kMalformed = {
    {"uncommon.dxf", "POLYLINE"}, {"uncommon.dxf", "VERTEX"}, {"uncommon.dxf", "SEQEND"}};

void count_store(const doc::EntityStore& store, std::map<std::string, std::size_t>& out) {
  for (const doc::EntityPtr& e : store)
    if (const auto* u = std::get_if<doc::Unknown>(&e->kind)) ++out[doc::ascii_upper(doc::trim(u->dxf_type))];
}

}  // namespace

TEST(DxfUnknownKinds, CorpusKeepsOnlyUnconvertedKindsAsUnknown) {
  std::filesystem::path dir = std::filesystem::path(VELLMORE_CORPUS_DIR) / "dxf";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus";
  std::map<std::string, std::size_t> total;
  std::size_t files = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir)) {
    if (doc::ascii_lower(f.path().extension().string()) != ".dxf") continue;
    auto drawing = io::dxf_read::read_document(io::test::read_file(f.path()));
    if (!drawing) continue;
    ++files;
    std::map<std::string, std::size_t> here;
    count_store(drawing->model, here);
    for (const auto& l : drawing->layouts) count_store(l.entities, here);
    for (const auto& [name, b] : drawing->blocks) count_store(b->entities, here);
    std::string line;
    for (const auto& [type, n] : here) line += " " + type + " " + std::to_string(n);
    if (!line.empty()) std::cout << "[ unknown ] " << f.path().filename().string() << ":" << line << '\n';
    for (const auto& [type, n] : here) {
      total[type] += n;
      if (kMalformed.contains({f.path().filename().string(), type})) continue;
      EXPECT_FALSE(kConverted.contains(type)) << f.path().filename() << ": " << n << " " << type << " kept unknown";
    }
  }
  std::size_t all = 0;
  for (const auto& [type, n] : total) {
    std::cout << "[ unknown ] all drawings: " << type << ' ' << n << '\n';
    all += n;
  }
  std::cout << "[ unknown ] " << all << " unknown entities in " << files << " drawings\n";
  EXPECT_GT(files, 100u);
}
