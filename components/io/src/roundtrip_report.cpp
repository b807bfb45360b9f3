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

constexpr const char* kVersion = "0.21.0";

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
  return ojson{{"corpus", corpus},         {"generated", generated},       {"vellmoreVersion", kVersion},
               {"absTol", options.abs_tol}, {"relTol", options.rel_tol}, {"files", std::move(list)}};
}

// A table cell: no line breaks, pipes escaped.
std::string cell(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '|')
      out += "\\|";
    else if (c == '\n' || c == '\r')
      out += ' ';
    else
      out += c;
  }
  return out;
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

std::string report_markdown(const std::string& corpus, const std::vector<FileReport>& files,
                            const RoundtripOptions& options) {
  std::size_t opened = 0, clean_files = 0;
  std::map<Category, Totals> by_category;
  for (const auto& f : files) {
    if (f.open_error) continue;
    ++opened;
    auto add = [&](const DiffLog& log) {
      for (const auto& [c, t] : log.totals) {
        Totals& s = by_category[c];
        s.lost = saturating_add(s.lost, t.lost);
        s.added = saturating_add(s.added, t.added);
        s.changed = saturating_add(s.changed, t.changed);
      }
    };
    bool clean = f.read.is_clean();
    add(f.read);
    for (const auto& r : f.routes) {
      if (r.save_error || r.reopen_error || !r.comparison.is_clean()) clean = false;
      add(r.comparison);
    }
    if (clean) ++clean_files;
  }
  std::string md = fmt::format("# Round-trip report\n\nCorpus: `{}`  \nTolerance: {} absolute, {} relative\n\n", corpus,
                               options.abs_tol, options.rel_tol);
  md += fmt::format("## Summary\n\n- Files: {}\n- Opened: {}\n- Failed to open: {}\n- Round trip without differences: {}\n\n",
                    files.size(), opened, files.size() - opened, clean_files);
  md += "## Differences by category\n\n| Category | Lost | Added | Changed |\n|---|---|---|---|\n";
  for (const auto& [c, t] : by_category)
    md += fmt::format("| {} | {} | {} | {} |\n", category_name(c), t.lost, t.added, t.changed);
  md += "\n## Files\n";
  for (const auto& f : files) {
    md += fmt::format("\n### {}\n\n", f.path);
    if (f.open_error) {
      md += fmt::format("Open failed: {}\n", f.open_error->empty() ? "(no message)" : *f.open_error);
      continue;
    }
    md += fmt::format("{} {}, {} bytes, opened in {:.3f} s\n", f.format.value_or("?"), f.version, f.bytes,
                      f.open_seconds);
    for (const auto& n : f.open_notes) md += fmt::format("- note: {}\n", n);
    if (!f.read.is_clean()) {
      const Totals s = f.read.sum_totals();
      md += fmt::format("\n**read**: {} lost, {} added\n\n| Place | Detail | Count |\n|---|---|---|\n", s.lost, s.added);
      for (const auto& d : f.read.differences)
        md += fmt::format("| {} | {} | {} |\n", cell(d.place), cell(d.detail), d.count);
    }
    for (const auto& r : f.routes) {
      md += fmt::format("\n**{}**: ", r.route);
      if (r.save_error) {
        md += fmt::format("save failed: {}\n", *r.save_error);
        continue;
      }
      if (r.reopen_error) {
        md += fmt::format("reopen failed: {}\n", *r.reopen_error);
        continue;
      }
      const Totals s = r.comparison.sum_totals();
      if (r.comparison.is_clean()) {
        md += fmt::format("no differences ({} bytes saved)\n", r.saved_bytes);
        continue;
      }
      md += fmt::format("{} lost, {} added, {} changed\n\n", s.lost, s.added, s.changed);
      md += "| Category | Change | Place | Detail | Count |\n|---|---|---|---|---|\n";
      for (const auto& d : r.comparison.differences)
        md += fmt::format("| {} | {} | {} | {} | {} |\n", category_name(d.category), change_name(d.change),
                          cell(d.place), cell(cut_text(d.detail, 200)), d.count);
      if (r.comparison.omitted) md += fmt::format("\n{} more differences not listed\n", r.comparison.omitted);
    }
  }
  return md;
}

std::expected<std::pair<fs::path, fs::path>, std::string> write_report(const fs::path& folder,
                                                                         const std::string& corpus,
                                                                         const std::vector<FileReport>& files,
                                                                         const RoundtripOptions& options) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(ec.message());
  const fs::path md = folder / "report.md", js = folder / "report.json";
  if (auto e = write_file(md, report_markdown(corpus, files, options)); !e.empty()) return std::unexpected(e);
  if (auto e = write_file(js, report_json(corpus, generated_now(), files, options).dump(2) + "\n"); !e.empty())
    return std::unexpected(e);
  return std::pair{md, js};
}

}  // namespace io::roundtrip
