// The roundtrip and perf subcommands as a user runs them, and the synthetic drawing they time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "../src/perf.hpp"
#include "run_binary.hpp"

namespace {

using cli_test::run_cli;
using cli_test::TempDir;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

const std::string kCorpus = std::string(VELLMORE_CORPUS_DIR) + "/dxf";

// The corpus files that do not open today, with the reader's reason (see the corpus run below).
const std::vector<std::string> kNotOpening = {"mleader-yellow-clean.dxf", "mleader-yellow.dxf"};

std::string fmt_failures(const std::vector<std::string>& files) {
  std::string out = "error: roundtrip: " + std::to_string(files.size()) + " strict failures:\n";
  for (std::size_t i = 0; i < files.size(); ++i) out += files[i] + ": failed to open" + (i + 1 < files.size() ? "\n" : "");
  return out;
}

TEST(Roundtrip, TheWholeCorpusRunsAndStrictModeFailsOnlyForTheFilesThatDoNotOpen) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  TempDir dir;
  auto r = run_cli({"roundtrip", kCorpus, "--same-format", "--out", (dir.path / "report").string()}, {},
                   fs::current_path(), 55, {"VELLMORE_CORPUS_STRICT=1"});
  ASSERT_EQ(r.status, 1) << r.err.substr(0, 2000);
  std::string expected = fmt_failures(kNotOpening);
  EXPECT_THAT(r.err, HasSubstr(expected)) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
  EXPECT_THAT(r.out, HasSubstr("2Dhatch.dxf: opened; dxf → dxf: "));
  EXPECT_THAT(r.out, HasSubstr("report: " + (dir.path / "report" / "report.md").string() + "\n        " +
                               (dir.path / "report" / "report.json").string() + "\n"));
  EXPECT_THAT(r.err, HasSubstr("[1/"));
  std::ifstream js(dir.path / "report" / "report.json");
  const auto report = nlohmann::json::parse(js);
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(kCorpus))
    if (e.path().extension() == ".dxf" || e.path().extension() == ".DXF") ++files;
  ASSERT_EQ(report["files"].size(), files);
  for (const auto& f : report["files"]) {
    if (!f["openError"].is_null()) continue;
    ASSERT_EQ(f["routes"].size(), 1u) << f["path"];
    EXPECT_TRUE(f["routes"][0]["saveError"].is_null()) << f["path"];
    EXPECT_TRUE(f["routes"][0]["reopenError"].is_null()) << f["path"];
  }
  std::ifstream md(dir.path / "report" / "report.md");
  const std::string text((std::istreambuf_iterator<char>(md)), std::istreambuf_iterator<char>());
  EXPECT_THAT(text, HasSubstr("\n## By category (all round trips)\n"));
  EXPECT_THAT(text, HasSubstr("(271 opened, 2 failed to open); round trips: 271 (0 failed to save, 0 failed to reopen"));
  EXPECT_THAT(text, HasSubstr("\n### `2Dhatch.dxf`\n\n- DXF AC1027, 89 KB\n- Open: ok in "));
}

struct RoundtripCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> env;
  int status;
  std::string out;
  std::string err;
};

TEST(Roundtrip, PathsStrictModeAndErrors) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  ::unsetenv("VELLMORE_CORPUS_DIR");
  ::unsetenv("VELLMORE_CORPUS_STRICT");
  const std::string one = kCorpus + "/circle10.dxf";
  const RoundtripCase cases[] = {
      {"no_path", {"roundtrip"}, {}, 1, "", "error: roundtrip: give a FILE or FOLDER, or set VELLMORE_CORPUS_DIR\n"},
      {"empty_env", {"roundtrip"}, {"VELLMORE_CORPUS_DIR="}, 1, "", "error: roundtrip: no such file or folder: \n"},
      {"missing", {"roundtrip", "nothing-here"}, {}, 1, "", "error: roundtrip: no such file or folder: nothing-here\n"},
      {"only_a_report", {"roundtrip", "corpus"}, {}, 1, "", "error: roundtrip: no DXF or DWG files in corpus\n"},
      {"not_a_drawing_strict", {"roundtrip", "bad.dxf"}, {"VELLMORE_CORPUS_STRICT=1"}, 1, "bad.dxf: open failed: ",
       "error: roundtrip: 1 strict failures:\nbad.dxf: failed to open\n"},
      {"strict_true_is_not_strict", {"roundtrip", "bad.dxf"}, {"VELLMORE_CORPUS_STRICT=true"}, 0, "report: report/report.md", ""},
      {"strict_with_blank", {"roundtrip", "bad.dxf"}, {"VELLMORE_CORPUS_STRICT=1 "}, 0, "", ""},
      {"dwg_route_unavailable", {"roundtrip", one, "--out", "rep"}, {"VELLMORE_CORPUS_STRICT=1"}, 1,
       "circle10.dxf: opened; dxf → dxf: 0 lost", "circle10.dxf (dxf → dwg): failed to save or reopen"},
      {"same_format_strict_passes", {"roundtrip", one, "--same-format", "--out", "rep"}, {"VELLMORE_CORPUS_STRICT=1"}, 0,
       "report: rep/report.md\n        rep/report.json\n", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fs::create_directories(dir.path / "corpus" / "report");
    std::ofstream(dir.path / "corpus" / "report" / "old.dxf") << "0\nEOF\n";
    std::ofstream(dir.path / "bad.dxf") << "not a drawing\n";
    auto r = run_cli(c.args, {}, dir.path, 20, c.env);
    EXPECT_EQ(r.status, c.status) << c.name << "\nout: " << r.out << "\nerr: " << r.err;
    EXPECT_THAT(r.out, HasSubstr(c.out)) << c.name;
    EXPECT_THAT(r.err, HasSubstr(c.err)) << c.name;
  }
}

TEST(Roundtrip, ASingleFileReportsBesideItAndKeepsItsSavedCopyOnRequest) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  TempDir dir;
  fs::copy_file(kCorpus + "/circle10.dxf", dir.path / "c.dxf");
  auto r = run_cli({"roundtrip", "c.dxf", "--same-format", "--keep-saved"}, {}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir.path / "report" / "report.md"));
  EXPECT_TRUE(fs::exists(dir.path / "report" / "saved" / "c.dxf.roundtrip.dxf"));
  // A second run over the folder does not take the kept copy for a corpus file.
  auto again = run_cli({"roundtrip", ".", "--same-format", "--keep-saved"}, {}, dir.path);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_THAT(again.err, HasSubstr("[1/1] c.dxf"));
}

TEST(Perf, PrintsItsTableForTenThousandEntities) {
  auto r = run_cli({"perf", "10000"}, {}, fs::current_path(), 55);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> labels = {
      "build synthetic drawing", "display list build", "first pick (incl. index build)",
      "pick x1000", "pick after one edit (incremental re-index)", "window/crossing select x20 (10% side)",
      "fence select (3 legs)", "osnap x1000", "DXF write", "DXF read"};
  EXPECT_TRUE(r.out.starts_with("operation                                          ms  notes\n" + std::string(80, '-') + "\n"))
      << r.out;
  for (const auto& l : labels) EXPECT_THAT(r.out, HasSubstr("\n" + l)) << l;
  EXPECT_THAT(r.out, HasSubstr("  10000 entities\n"));
  EXPECT_THAT(r.out, HasSubstr("DXF read"));
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 12);
}

TEST(Perf, ADrawingFileIsBuiltAtFiveZoomLevelsAndInFull) {
  TempDir dir;
  ASSERT_EQ(run_cli({"sample", "bracket", "b.dxf"}, {}, dir.path).status, 0);
  auto r = run_cli({"perf", "b.dxf"}, {}, dir.path, 55);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(r.out.substr(at, nl - at));
  ASSERT_EQ(lines.size(), 8u) << r.out;
  EXPECT_THAT(lines[0], ::testing::MatchesRegex("open [0-9]+ ms, [0-9]+ entities, extents [0-9]+\\.[0-9] x [0-9]+\\.[0-9]"));
  EXPECT_EQ(lines[1], "    zoom   build ms      prims");
  const char* zooms[] = {"      1x", "      4x", "     16x", "     64x", "    256x", "    full"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(lines[2 + i].starts_with(zooms[i])) << lines[2 + i];
    EXPECT_EQ(lines[2 + i].size(), 8u + 1 + 10 + 1 + 10) << lines[2 + i];
  }
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(Perf, ADrawingFileWithNothingToSpanIsRefused) {
  TempDir dir;
  const std::string point_only = "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n0\n10\n1\n20\n1\n30\n0\n0\nENDSEC\n0\nEOF\n";
  const std::string nothing = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
  for (const auto& [name, text] : {std::pair{"point.dxf", point_only}, std::pair{"nothing.dxf", nothing}}) {
    std::ofstream(dir.path / name) << text;
    auto r = run_cli({"perf", name}, {}, dir.path);
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_EQ(r.err, "error: perf: the drawing is empty\n") << name;
  }
}

TEST(Perf, TheSyntheticDrawingIsTheSameBitForBit) {
  cli::PerfRng rng(cli::kSyntheticSeed);
  EXPECT_EQ(rng.unit(), 0.052790873358508184);
  EXPECT_EQ(rng.unit(), 0.33112028100185353);
  EXPECT_EQ(rng.unit(), 0.6573173557412489);
  cli::PerfRng query(cli::kQuerySeed);
  EXPECT_TRUE(cli::perf_pick_points(query, 0, 10.0).empty());
  EXPECT_EQ(query.state(), cli::kQuerySeed);
  const auto p = cli::perf_pick_points(query, 1, 100.0);
  EXPECT_EQ(p[0].x, 0.33908526400192196 * 100.0);
  EXPECT_EQ(p[0].y, 0.7822558479199243 * 100.0);

  auto [one, e1] = cli::perf_build_synthetic(1);
  EXPECT_EQ(e1, 10.0);
  ASSERT_EQ(one.model.count(), 1u);
  const auto* line = doc::kind_as<doc::Line>(*one.model.chunks().front()->entities.front());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->a.x, 0.5279087335850818);
  EXPECT_EQ(line->a.y, 3.3112028100185356);
  EXPECT_EQ(line->b.x, 0.41888112721927784);
  EXPECT_EQ(line->b.y, 4.025869599284807);

  auto [five, e5] = cli::perf_build_synthetic(5);
  const auto& es = five.model.chunks().front()->entities;
  ASSERT_EQ(es.size(), 5u);
  EXPECT_EQ(doc::kind_as<doc::Circle>(*es[1])->radius, 1.7631375502422133);
  const auto* arc = doc::kind_as<doc::Arc>(*es[2]);
  EXPECT_EQ(arc->radius, 0.2524293450544043);
  EXPECT_EQ(arc->start, 2.2092388613467326);
  EXPECT_EQ(arc->end, 3.654891534316115);
  const auto* pl = doc::kind_as<doc::LwPolyline>(*es[3]);
  EXPECT_FALSE(pl->closed);
  for (std::size_t i = 0; i < pl->vertices.size(); ++i) EXPECT_EQ(pl->vertices[i].bulge, i == 2 ? 0.4 : 0.0);
  const auto* text = doc::kind_as<doc::Text>(*es[4]);
  EXPECT_EQ(text->value, "T4");
  EXPECT_EQ(text->height, 1.1066618904859788);
  EXPECT_EQ(cli::perf_build_synthetic(200000).second, 4472.13595499958);
}

}  // namespace
