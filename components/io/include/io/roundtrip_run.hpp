#pragma once
// The round-trip run over a corpus: every drawing opened, saved, reopened and compared, and the report.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/roundtrip.hpp"

namespace io::roundtrip {

struct RouteReport {
  std::string route;
  std::uint64_t saved_bytes = 0;
  std::optional<std::string> saved_path;
  std::optional<std::string> save_error;
  std::optional<std::string> reopen_error;
  std::vector<std::string> reopen_notes;
  std::map<std::string, std::uint64_t> not_written;
  DiffLog comparison;
  double seconds = 0;
};

// Counts of what a DXF file or a drawing holds.
struct Census {
  std::map<std::string, std::uint64_t> entities;
  std::map<std::string, std::uint64_t> block_entities;
  std::uint64_t blocks = 0;
  std::uint64_t generated_blocks = 0;
  std::map<std::string, std::uint64_t> tables;
  std::map<std::string, std::uint64_t> objects;
  std::uint64_t classes = 0;
};

Census drawing_census(const doc::Drawing& drawing);
// None when the bytes do not read as DXF groups.
std::optional<Census> file_census(std::string_view bytes);
// What the file holds that the drawing read from it lacks, or holds in addition.
DiffLog read_check(const Census& file, const doc::Drawing& drawing, const RoundtripOptions& options);

struct FileReport {
  std::string path;
  std::optional<std::string> format;
  std::string version;
  std::uint64_t bytes = 0;
  std::optional<std::string> open_error;
  std::vector<std::string> open_notes;
  double open_seconds = 0;
  std::optional<Census> file_census;
  std::optional<Census> drawing_census;
  DiffLog read;
  std::vector<RouteReport> routes;
};

struct CorpusListing {
  std::vector<std::filesystem::path> files;
  std::vector<std::string> messages;
  bool left_out = false;
};

inline constexpr std::size_t kMaxCorpusFiles = 100000;
inline constexpr int kMaxCorpusDepth = 32;

bool is_drawing_file(const std::filesystem::path& p);
CorpusListing run_corpus(const std::filesystem::path& root, const std::vector<std::filesystem::path>& skip);

using Progress = std::function<void(std::size_t index, std::size_t count, const std::string& name)>;
std::vector<FileReport> run_files(const std::filesystem::path& corpus, const std::vector<std::filesystem::path>& files,
                                  const std::optional<std::filesystem::path>& saved, const RoundtripOptions& options,
                                  const Progress& progress);
// One drawing file's bytes through every route.
FileReport run_bytes(std::string_view bytes, const std::string& display, const RoundtripOptions& options,
                     const std::optional<std::filesystem::path>& saved);

// The kept entity records the DXF writer cannot write back, by type name ("lost on save").
std::map<std::string, std::uint64_t> not_written_in_dxf(const doc::Drawing& drawing);
// Each count of lost records whose type the writer could not write gets that reason appended, once.
void remark_not_written(RouteReport& r, std::string_view writer);

std::vector<std::string> strict_failures(const std::vector<FileReport>& files);

// report.md then report.json into the folder: the two paths, or the error that stopped it.
std::expected<std::pair<std::filesystem::path, std::filesystem::path>, std::string> write_report(
    const std::filesystem::path& folder, const std::string& corpus, const std::vector<FileReport>& files,
    const RoundtripOptions& options);
inline constexpr const char* kReportVersion = "0.21.0";
std::string report_markdown(const std::string& corpus, const std::string& generated,
                            const std::vector<FileReport>& files, const RoundtripOptions& options);
// One line of Markdown: bars escaped, line breaks blanked.
std::string md_cell(std::string_view text);
// A comparison's block: its totals by category, then its first 300 differences as a table.
void write_comparison_md(const DiffLog& log, std::string& out);

}  // namespace io::roundtrip
