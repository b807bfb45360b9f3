#pragma once
// Plotter configurations: an output device with its format, resolution and papers, kept as JSON files.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doc {

enum class PlotOutput : std::uint8_t { Pdf, Png, Svg };
enum class Orientation : std::uint8_t { Portrait, Landscape };

// "pdf", "png" or "svg" after trimming, in any ASCII case.
std::optional<PlotOutput> parse_plot_output(std::string_view text);

struct DevicePaper {
  std::string name;
  double width = 210.0;   // millimetres, the shorter side once normalised
  double height = 297.0;  // the longer side
  std::array<double, 4> margins{0.0, 0.0, 0.0, 0.0};  // left, bottom, right, top

  // Sides within 1..5080 and ordered, margins within 0..1000 and smaller than the paper (else all 0),
  // a clean name or "User (w x h MM)".
  DevicePaper normalized() const;
  friend bool operator==(const DevicePaper&, const DevicePaper&) = default;
};

struct PlotterConfig {
  static constexpr std::size_t kMaxPapers = 512;

  std::string name;
  std::string description;
  PlotOutput output = PlotOutput::Pdf;
  std::uint32_t resolution = 300;  // dots per inch
  Orientation orientation = Orientation::Landscape;
  std::string default_paper;
  std::vector<DevicePaper> papers;

  PlotterConfig normalized() const;
  // The first paper whose key (name without blanks, "-" and "_", ASCII case folded) matches.
  const DevicePaper* paper(std::string_view name) const;
  // The default paper, else the first one, else none.
  const DevicePaper* default_paper_record() const;

  // Reads a configuration file (at most 1 MiB of JSON with the kind marker, version 1) in normal form.
  static std::expected<PlotterConfig, std::string> from_json_bytes(std::string_view bytes);
  // The file text of the normalised configuration.
  std::string to_json_text() const;

  friend bool operator==(const PlotterConfig&, const PlotterConfig&) = default;
};

namespace plotter {

// Trimmed, without control characters, at most 100 characters.
std::string clean_name(std::string_view name);
// The comparison form of a paper name.
std::string paper_key(std::string_view name);
// "<name>.plotter.json" with every character but letters, digits, blank and "()+,-" replaced by "_";
// none when nothing is left.
std::optional<std::string> file_name(std::string_view config_name);

}  // namespace plotter

}  // namespace doc
