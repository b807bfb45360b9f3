#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "engine/utf8.hpp"
#include "io/roundtrip_run.hpp"
#include "subcommands.hpp"

namespace cli {

namespace fs = std::filesystem;
namespace rt = io::roundtrip;

std::vector<std::string> not_read_notes(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const auto& t : texts) out.push_back(fmt::format("not read: {}", t));
  return out;
}

namespace {

CliError failures(const std::vector<std::string>& list) {
  std::string joined;
  for (const auto& t : list) joined += (joined.empty() ? "" : "\n") + t;
  return CliError{fmt::format("roundtrip: {} strict failures:\n{}", list.size(), joined)};
}

void roundtrip_progress(std::size_t index, std::size_t count, const std::string& name) {
  // Straight to standard error, bypassing the line writers: a progress line is never held back.
  const std::string line = fmt::format("[{}/{}] {}\n", index + 1, count, name);
  (void)std::fwrite(line.data(), 1, line.size(), stderr);
  (void)std::fflush(stderr);
}

std::vector<std::string> route_summaries(const std::vector<rt::RouteReport>& routes) {
  std::vector<std::string> out;
  for (const auto& r : routes) {
    if (r.save_error) {
      out.push_back(fmt::format("{}: save failed", r.route));
    } else if (r.reopen_error) {
      out.push_back(fmt::format("{}: reopen failed", r.route));
    } else {
      const rt::Totals t = r.comparison.sum_totals();
      out.push_back(fmt::format("{}: {} lost, {} added, {} changed", r.route, t.lost, t.added, t.changed));
    }
  }
  return out;
}

bool strict_mode() {
  const char* v = std::getenv("VELLMORE_CORPUS_STRICT");
  return v && std::string_view(v) == "1";
}

}  // namespace

CliResult cmd_roundtrip(const RoundtripArgs& args, CliOutput& out) {
  std::string path;
  if (args.path) {
    path = *args.path;
  } else if (const char* env = std::getenv("VELLMORE_CORPUS_DIR")) {
    path = env;
  } else {
    return std::unexpected(CliError{"roundtrip: give a FILE or FOLDER, or set VELLMORE_CORPUS_DIR"});
  }
  std::error_code ec;
  const fs::path target(path);
  std::vector<fs::path> files;
  std::vector<std::string> notes;
  fs::path report;
  if (!path.empty() && fs::is_directory(target, ec)) {
    report = args.out ? fs::path(*args.out) : target / "report";
    auto listing = rt::run_corpus(target, {report, report / "saved"});
    notes = not_read_notes(listing.messages);
    if (listing.left_out) notes.push_back("left out: files or folders past the harness limits");
    for (const auto& n : notes) out.eprintln(fmt::format("roundtrip: {}", n));
    if (listing.files.empty()) {
      if (!notes.empty()) return std::unexpected(failures(notes));
      return std::unexpected(CliError{fmt::format("roundtrip: no DXF or DWG files in {}", shown(path))});
    }
    files = std::move(listing.files);
  } else if (!path.empty() && fs::exists(target, ec)) {
    report = args.out ? fs::path(*args.out) : target.parent_path() / "report";
    files.push_back(target);
  } else {
    return std::unexpected(CliError{fmt::format("roundtrip: no such file or folder: {}", shown(path))});
  }
  rt::RoundtripOptions options;
  options.abs_tol = args.tolerance;
  options.both_formats = !args.same_format;
  options.census = !args.no_census;
  const std::optional<fs::path> saved = args.keep_saved ? std::optional<fs::path>(report / "saved") : std::nullopt;
  const auto reports = rt::run_files(target, files, saved, options, roundtrip_progress);
  for (const auto& f : reports) {
    if (f.open_error) {
      out.println(fmt::format("{}: open failed: {}", shown(f.path), *f.open_error));
      continue;
    }
    std::string joined;
    for (const auto& s : route_summaries(f.routes)) joined += (joined.empty() ? "" : "; ") + s;
    out.println(fmt::format("{}: opened; {}", shown(f.path), joined));
  }
  const std::string corpus = fs::is_directory(target, ec) ? target.string() : target.parent_path().string();
  auto written = rt::write_report(report, shown(corpus), reports, options);
  if (!written)
    return std::unexpected(
        CliError{fmt::format("roundtrip: can't write the report to {}: {}", shown(report.string()), written.error())});
  out.println(fmt::format("report: {}", shown(written->first.string())));
  out.println(fmt::format("        {}", shown(written->second.string())));
  if (strict_mode()) {
    auto list = rt::strict_failures(reports);
    list.insert(list.end(), notes.begin(), notes.end());
    if (!list.empty()) return std::unexpected(failures(list));
  }
  return {};
}

}  // namespace cli
