// report.json and report.md of a round-trip run.
#include <chrono>
#include <ctime>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "io/roundtrip_run.hpp"

namespace io::roundtrip {

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

namespace {

std::string generated_now() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  if (t < 0 || !gmtime_r(&t, &tm)) return "1970-01-01 00:00 UTC";
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02} UTC", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min);
}

ojson census_json(const std::optional<Census>& c) {
  if (!c) return nullptr;
  return ojson{{"entities", c->entities},   {"blockEntities", c->block_entities},
               {"blocks", c->blocks},       {"generatedBlocks", c->generated_blocks},
               {"tables", c->tables},       {"objects", c->objects},
               {"classes", c->classes}};
}

ojson opt_text(const std::optional<std::string>& s) { return s ? ojson(*s) : ojson(nullptr); }

ojson report_json(const std::string& corpus, const std::string& generated, const std::vector<FileReport>& files,
                  const RoundtripOptions& options) {
  ojson list = ojson::array();
  for (const auto& f : files) {
    ojson routes = ojson::array();
    for (const auto& r : f.routes) {
      ojson route{{"route", r.route}, {"savedBytes", r.saved_bytes}};
      if (r.saved_path) route["savedPath"] = *r.saved_path;
      route["saveError"] = opt_text(r.save_error);
      route["reopenError"] = opt_text(r.reopen_error);
      route["reopenNotes"] = r.reopen_notes;
      route["notWritten"] = r.not_written;
      route["comparison"] = r.comparison.to_json();
      route["seconds"] = r.seconds;
      routes.push_back(std::move(route));
    }
    list.push_back(ojson{{"path", f.path},
                         {"format", opt_text(f.format)},
                         {"version", f.version},
                         {"bytes", f.bytes},
                         {"openError", opt_text(f.open_error)},
                         {"openNotes", f.open_notes},
                         {"openSeconds", f.open_seconds},
                         {"fileCensus", census_json(f.file_census)},
                         {"drawingCensus", census_json(f.drawing_census)},
                         {"read", f.read.to_json()},
                         {"routes", std::move(routes)}});
  }
  return ojson{{"corpus", corpus},         {"generated", generated},       {"vellmoreVersion", kReportVersion},
               {"absTol", options.abs_tol}, {"relTol", options.rel_tol}, {"files", std::move(list)}};
}

std::string write_file(const fs::path& p, std::string_view text) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  if (!f) return fmt::format("can't create {}", p.string());
  f.write(text.data(), static_cast<std::streamsize>(text.size()));
  f.close();
  if (!f) return fmt::format("can't write {}", p.string());
  return {};
}

}  // namespace

std::expected<std::pair<fs::path, fs::path>, std::string> write_report(const fs::path& folder,
                                                                         const std::string& corpus,
                                                                         const std::vector<FileReport>& files,
                                                                         const RoundtripOptions& options) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(ec.message());
  const fs::path md = folder / "report.md", js = folder / "report.json";
  const std::string generated = generated_now();
  if (auto e = write_file(md, report_markdown(corpus, generated, files, options)); !e.empty()) return std::unexpected(e);
  if (auto e = write_file(js, report_json(corpus, generated, files, options).dump(2) + "\n"); !e.empty())
    return std::unexpected(e);
  return std::pair{md, js};
}

}  // namespace io::roundtrip
