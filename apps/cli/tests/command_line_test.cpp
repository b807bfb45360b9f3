// The console program driven as a user drives it: command lines with their exit status and the
// lines they print.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "run_binary.hpp"

namespace {

using cli_test::run_cli;
using cli_test::TempDir;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

const std::string kCorpusDxf = std::string(VELLMORE_CORPUS_DIR) + "/dxf/2Dhatch.dxf";

struct Case {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string out;  // expected in standard output ("" : anything)
  std::string err;  // expected in standard error ("" : anything)
};

class CommandLines : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLines, StatusAndLines) {
  TempDir dir;
  std::ofstream(dir.path / "notes.txt") << "not a drawing\n";
  fs::create_directory(dir.path / "folder.dxf");
  ::mkfifo((dir.path / "pipe.dxf").c_str(), 0600);
  const Case& c = GetParam();
  auto r = run_cli(c.args, {}, dir.path);
  EXPECT_EQ(r.status, c.status) << "out: " << r.out << "\nerr: " << r.err;
  if (!c.out.empty()) {
    EXPECT_THAT(r.out, HasSubstr(c.out)) << r.err;
  }
  if (!c.err.empty()) {
    EXPECT_THAT(r.err, HasSubstr(c.err)) << r.out;
  }
}

const Case kCases[] = {
    // Help, version and the top-level parse.
    {"no_arguments", {}, 2, "", "Usage: vellmore-cli"},
    {"help", {"--help"}, 0, "vellmore-cli: headless Quenlor", ""},
    {"version", {"-V"}, 0, "vellmore-cli 0.21.0 (dev)\n", ""},
    {"version_on_subcommand", {"info", "-V"}, 2, "", ""},
    {"settings_before_subcommand", {"--config-dir", "d", "info", "x.dxf"}, 2, "", ""},
    {"settings_on_info", {"info", "--fontalt", "x", "x.dxf"}, 2, "", ""},
    {"help_after_bad_option", {"convert", "a.dxf", "--no-such-option", "--help"}, 0, "Convert a drawing", ""},
    {"help_subcommand", {"help", "info"}, 0, "The drawing to read (dxf, dwg, svg, svgz)", ""},
    {"unknown_subcommand", {"frobnicate"}, 2, "", ""},
    {"info_help_kinds", {"info", "--help"}, 0, "The drawing to read (dxf, dwg, svg, svgz)", ""},
    {"convert_help_long", {"convert", "--help"}, 0,
     "Image output (png 2400x1600, svg, pdf) shows model space, fitted to the drawing extents unless\n--window or "
     "--view says otherwise.",
     ""},
    {"run_help_long", {"run", "--help"}, 0, "--cmd chaining:\n  A --cmd parameter value of exactly \"{last}\"", ""},
    {"run_help_settings", {"run", "--help"}, 0, "Settings:\n  --config-dir DIR", ""},
    {"roundtrip_help_long", {"roundtrip", "--help"}, 0, "FOLDER defaults to $VELLMORE_CORPUS_DIR.", ""},
    // Option values and their messages.
    {"window_needs_four", {"run", "--window", "0,0,10,5,", "--export", "a.png"}, 2, "",
     "expected four numbers x0,y0,x1,y1"},
    {"window_empty_piece", {"run", "--window", "0,0,10,", "--export", "a.png"}, 2, "", "y1 must be a finite number, got ``"},
    {"window_order", {"run", "--window=10,0,0,5", "--export", "a.png"}, 2, "",
     "need x0 < x1 and y0 < y1 (lower-left corner first)"},
    {"window_blank_piece", {"run", "--window=0, 0,1,1", "--export", "a.png"}, 2, "", "y0 must be a finite number, got ` 0`"},
    {"window_nan", {"run", "--window=nan,0,1,1", "--export", "a.png"}, 2, "", "x0 must be a finite number, got `nan`"},
    {"window_limits", {"run", "--window=0,0,2e12,1", "--export", "a.png"}, 2, "", "export window: coordinates must lie within"},
    {"window_separate_negative", {"run", "--window", "-10,0,10,5", "--export", "a.png"}, 2, "",
     "to pass it as the value of --window, use --window=-10,0,10,5"},
    {"window_joined_negative", {"run", "--window=-10,0,10,5", "--export", "a.png"}, 0, "", "wrote a.png"},
    {"save_twice", {"run", "--save", "a.dxf", "--save", "b.dxf"}, 2, "", "--save"},
    {"view_any_case", {"convert", "missing.dxf", "b.png", "--view", "CURRENT"}, 1, "", "missing.dxf: No such file"},
    {"window_and_view", {"run", "--window=0,0,1,1", "--view", "extents", "--export", "a.png"}, 2, "", "--view"},
    {"framing_needs_export", {"run", "--view", "current", "a.dxf"}, 2, "", "--export"},
    {"view_bad_value", {"convert", "a.dxf", "b.png", "--view", "sideways"}, 2, "", "sideways"},
    {"connect_bad", {"mcp", "--connect", "nohost"}, 2, "",
     "expected HOST:PORT (the app's --control port, e.g. 127.0.0.1:7979)"},
    {"lazy_needs_connect", {"mcp", "--lazy"}, 2, "", "--connect"},
    {"cmd_no_id", {"run", "--cmd", " x"}, 2, "", "expected a command id, then optionally its JSON parameters"},
    {"cmd_bad_json", {"run", "--cmd", "line "}, 2, "", "parse error"},
    {"tolerance_negative", {"roundtrip", "--tolerance", "-1"}, 2, "", ""},
    {"tolerance_blank", {"roundtrip", "--tolerance= 1"}, 2, "", "expected a number of 0 or more, got ` 1`"},
    {"sample_name_case", {"sample", "Bracket", "x.dxf"}, 2, "", "possible values: bracket, floorplan"},
    // Checks made after parsing.
    {"image_only_window", {"convert", "in.dxf", "out.dwg", "--window", "0,0,10,10"}, 2, "",
     "--window only applies to image output (png, svg, pdf), not `out.dwg`"},
    {"automation_roots", {"mcp", "--connect", "127.0.0.1:7979", "--automation-read-root", "r"}, 2, "",
     "--automation-read-root and --automation-write-root confine the headless MCP server"},
    {"in_place", {"convert", "notes.txt", "notes.txt"}, 2, "",
     "notes.txt is an input file, so the result would replace the original: choose another output, or pass "
     "--in-place to overwrite it"},
    // Opening what is not a drawing: one error line, status 1.
    {"missing_file", {"info", "missing.dxf"}, 1, "", "error: invalid parameters for `open`: missing.dxf: No such file or directory\n"},
    {"not_a_drawing", {"info", "notes.txt"}, 1, "", "unsupported file type `txt`"},
    {"non_unicode_name", {"info", "bad\xff.dxf"}, 1, "", "error: bad\xEF\xBF\xBD.dxf: the file name is not valid Unicode\n"},
    {"non_unicode_convert", {"convert", "bad\xff.dxf", "out.dxf"}, 1, "", "the file name is not valid Unicode"},
    {"folder", {"info", "folder.dxf"}, 1, "", "folder.dxf: not a regular file\n"},
    {"fifo", {"info", "pipe.dxf"}, 1, "", "pipe.dxf: not a regular file\n"},
    {"convert_fifo", {"convert", "pipe.dxf", "out.dxf"}, 1, "", "pipe.dxf: not a regular file\n"},
    // Subcommands.
    {"run_nothing", {"run"}, 0, "", ""},
    {"run_line", {"run", "--cmd", "line {\"points\":[[0,0],[10,0]]}"}, 0, "{\"handles\":[\"100\"]}\n", ""},
    {"run_last_missing", {"run", "--cmd", "erase {\"handles\":[\"{last}\"]}"}, 1, "",
     "error: --cmd erase: `{last}` needs an earlier --cmd in this run to have returned a handle\n"},
    {"run_unknown_command", {"run", "--cmd", "nosuchcommand"}, 1, "", "error: unknown command `nosuchcommand`"},
    {"run_missing_script_file", {"run", "--script-file", "none.scr"}, 1, "", "error: none.scr: No such file or directory"},
    {"commands_none", {"commands", "zzzz"}, 0, "[]\n", ""},
    {"commands_filter", {"commands", "LINE", "--compact"}, 0,
     "{\"aliases\":[\"l\"],\"enabled\":true,\"id\":\"line\",\"interactive\":true,\"label\":\"Line\"", ""},
    {"sample_svgz", {"sample", "floor", "plan.svgz"}, 1, "", "error: unsupported file type `svgz`\n"},
    {"sample_dxf", {"sample", "floorplan", "plan.dxf"}, 0, "", "wrote plan.dxf"},
    {"sample_dwg_seam", {"sample", "floorplan", "plan.dwg"}, 1, "", "error: DWG: saving as DWG needs the DWG converter"},
    {"perf_file_missing", {"perf", "drawing.dxf"}, 1, "", "drawing.dxf"},
    {"mcp_connect_seam", {"mcp", "--connect", "127.0.0.1:9"}, 1, "", "error: cannot connect to 127.0.0.1:9"},
};

INSTANTIATE_TEST_SUITE_P(Table, CommandLines, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, SettingsFromTheEnvironment) {
  // A blank variable counts as unset; a value that is not UTF-8 is refused, named by its variable.
  auto blank = run_cli({"run"}, {}, fs::current_path(), 20, {"VELLMORE_FONTALT=  "});
  EXPECT_EQ(blank.status, 0) << blank.err;
  auto bad = run_cli({"run"}, {}, fs::current_path(), 20, {"VELLMORE_FONTALT=\xff"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_THAT(bad.err, HasSubstr("VELLMORE_FONTALT"));
  auto typed = run_cli({"run", "--fontalt", "\xff"});
  EXPECT_EQ(typed.status, 2);
  EXPECT_THAT(typed.err, HasSubstr("--fontalt"));
  auto info = run_cli({"commands", "zzzz"}, {}, fs::current_path(), 20, {"VELLMORE_FONTALT=\xff"});
  EXPECT_EQ(info.status, 0);  // settings belong to convert, run, mcp and sample only
}

TEST(CommandLine, InPlacePassesWithTheFlagAndForANewOutput) {
  TempDir dir;
  std::ofstream(dir.path / "d.dxf") << "0\nEOF\n";
  auto same = run_cli({"convert", "d.dxf", "./d.dxf", "--in-place"}, {}, dir.path);
  EXPECT_EQ(same.status, 1);  // past the parse: the open fails, not the check
  EXPECT_THAT(same.err, Not(HasSubstr("is an input file")));
  auto fresh = run_cli({"convert", "d.dxf", "new.dxf"}, {}, dir.path);
  EXPECT_THAT(fresh.err, Not(HasSubstr("is an input file")));
}

TEST(CommandLine, InfoPrintsTheSummaryAndNothingOnStandardError) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  auto pretty = run_cli({"info", kCorpusDxf});
  ASSERT_EQ(pretty.status, 0) << pretty.err;
  EXPECT_EQ(pretty.err, "");
  auto summary = nlohmann::json::parse(pretty.out);
  EXPECT_EQ(summary["title"], "2Dhatch.dxf");
  EXPECT_EQ(summary["space"], "Model");
  EXPECT_FALSE(summary.contains("entities"));
  EXPECT_THAT(pretty.out, HasSubstr("\n  \"blockEditor\": null,\n"));
  auto compact = run_cli({"info", kCorpusDxf, "--compact"});
  ASSERT_EQ(compact.status, 0);
  EXPECT_EQ(std::count(compact.out.begin(), compact.out.end(), '\n'), 1);
  EXPECT_EQ(nlohmann::json::parse(compact.out), summary);
}

TEST(CommandLine, ADrawingCutShortOpensOnlyWithANote) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  TempDir dir;
  std::ifstream in(kCorpusDxf, std::ios::binary);
  std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Cut half-way at the end of a line: once after a value, once right after a group code.
  for (int parity : {0, 1}) {
    std::size_t lines = 0, cut = 0;
    for (std::size_t i = 0; i < whole.size() / 2; ++i)
      if (whole[i] == '\n' && ++lines % 2 == static_cast<std::size_t>(parity)) cut = i + 1;
    std::ofstream(dir.path / "cut.dxf", std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
    auto info = run_cli({"info", "cut.dxf"}, {}, dir.path);
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_THAT(info.err, HasSubstr("cut.dxf: DXF: the file ends before its EOF marker, so it was cut short"));
    EXPECT_THAT(info.out, HasSubstr("\"readNotes\""));
    auto convert = run_cli({"convert", "cut.dxf", "out.dxf"}, {}, dir.path);
    EXPECT_THAT(convert.err, HasSubstr("cut.dxf: DXF: the file ends before its EOF marker"));
  }
  auto whole_info = run_cli({"info", kCorpusDxf});
  EXPECT_THAT(whole_info.err, Not(HasSubstr("EOF marker")));
}

TEST(CommandLine, AnUnreadableFileIsOneErrorLine) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
  TempDir dir;
  fs::copy_file(kCorpusDxf, dir.path / "locked.dxf");
  fs::permissions(dir.path / "locked.dxf", fs::perms::none);
  auto r = run_cli({"convert", "locked.dxf", "out.dxf"}, {}, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "error: invalid parameters for `open`: locked.dxf: Permission denied\n");
  EXPECT_FALSE(fs::exists(dir.path / "out.dxf"));
}

TEST(CommandLine, SavedDrawingsOpenAgainWithTheSameCounts) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  TempDir dir;
  auto convert = run_cli({"convert", kCorpusDxf, "out.dxf"}, {}, dir.path);
  ASSERT_EQ(convert.status, 0) << convert.err;
  EXPECT_THAT(convert.err, HasSubstr("wrote out.dxf"));
  auto binary = run_cli({"run", kCorpusDxf, "--cmd", "saveas {\"path\":\"sub/binary.dxf\",\"binary\":true}"}, {},
                        dir.path);
  ASSERT_EQ(binary.status, 0) << binary.err;
  const auto before = nlohmann::json::parse(run_cli({"info", kCorpusDxf, "--compact"}).out);
  for (const char* out : {"out.dxf", "sub/binary.dxf"}) {
    auto again = run_cli({"info", out, "--compact"}, {}, dir.path);
    ASSERT_EQ(again.status, 0) << out << ": " << again.err;
    EXPECT_EQ(nlohmann::json::parse(again.out)["counts"], before["counts"]) << out;
  }
}

TEST(CommandLine, ConvertPlotsToPdfPngAndSvg) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  TempDir dir;
  for (const char* out : {"plot.pdf", "plot.png", "plot.svg"}) {
    auto r = run_cli({"convert", kCorpusDxf, out}, {}, dir.path);
    ASSERT_EQ(r.status, 0) << out << ": " << r.err;
    EXPECT_GT(fs::file_size(dir.path / out), 100u) << out;
  }
  std::ifstream png(dir.path / "plot.png", std::ios::binary);
  char magic[8] = {};
  png.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

TEST(CommandLine, FailedConversionWritesNothing) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  TempDir dir;
  auto r = run_cli({"convert", kCorpusDxf, "sub/out.dwg"}, {}, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, HasSubstr("error: DWG: saving as DWG needs the DWG converter"));
  EXPECT_FALSE(fs::exists(dir.path / "sub"));
  auto bad = run_cli({"convert", "notes.txt", "out.dxf"}, {}, dir.path);
  EXPECT_EQ(bad.status, 1);
  EXPECT_FALSE(fs::exists(dir.path / "out.dxf"));
}

TEST(CommandLine, RunKeepsCommandLineOrderAndChainsHandles) {
  auto r = run_cli({"run", "--cmd", "line {\"points\":[[0,0],[10,0]]}", "--cmd",
                    "drawing.inspect {\"entities\":true}", "--script", "; a comment\\nLAYON", "--cmd",
                    "layoff {\"handles\":[\"{last}\"]}"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<nlohmann::json> lines;
  std::size_t start = 0;
  for (std::size_t nl = r.out.find('\n'); nl != std::string::npos; nl = r.out.find('\n', start = nl + 1))
    lines.push_back(nlohmann::json::parse(r.out.substr(start, nl - start)));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["handles"][0], "100");
  EXPECT_EQ(lines[1]["entityCount"], 1);
  EXPECT_EQ(lines[2]["layers"][0], "0");  // the handle of the line reached the third command
}

TEST(CommandLine, RunOpensInputsInCommandLineOrder) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  TempDir dir;
  fs::copy_file(kCorpusDxf, dir.path / "a.dxf");
  auto r = run_cli({"run", "a.dxf", "--metric", "--cmd", "drawing.inspect"}, {}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"title\":\"Drawing"));  // the metric drawing came last, so it is current
  auto other = run_cli({"run", "--metric", "a.dxf", "--cmd", "drawing.inspect"}, {}, dir.path);
  EXPECT_THAT(other.out, HasSubstr("\"title\":\"a.dxf\""));
  auto sample_last = run_cli({"run", "a.dxf", "--cmd", "drawing.inspect", "--sample"}, {}, dir.path);
  EXPECT_THAT(sample_last.out, HasSubstr("\"title\":\"Bracket\""));  // inputs open before any step
}

TEST(CommandLine, ProductWordIsShownAsTheEditionName) {
  if (!std::filesystem::exists(VELLMORE_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
  TempDir dir;
  fs::copy_file(kCorpusDxf, dir.path / "Vellmore plan.dxf");
  auto r = run_cli({"run", "Vellmore plan.dxf", "--cmd", "drawing.inspect"}, {}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"title\":\"Quenlor plan.dxf\""));
  EXPECT_THAT(r.out, Not(HasSubstr("Vellmore")));
  auto missing = run_cli({"info", "Vellmore.dxf"}, {}, dir.path);
  EXPECT_THAT(missing.err, HasSubstr("Quenlor.dxf: No such file or directory"));
  auto help = run_cli({"--help"});
  EXPECT_THAT(help.out, Not(HasSubstr("Vellmore")));
}

TEST(CommandLine, ABrokenPipeOnStandardOutputIsNoFailure) {
  // The reader takes nothing: the help text meets a closed pipe and the status stays 0.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    std::string prog = VELLMORE_CLI;
    char arg[] = "commands";
    char* argv[] = {prog.data(), arg, nullptr};
    ::execv(prog.c_str(), argv);
    ::_exit(127);
  }
  ::close(fds[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
