#pragma once
// Plot-style tables: colour-dependent (one style per index colour) or named.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/color.hpp"

namespace doc {

enum class PlotStyleKind : std::uint8_t { ColorDependent, Named };
enum class EndStyle : std::uint8_t { Object, Butt, Square, Round, Diamond };
enum class JoinStyle : std::uint8_t { Object, Miter, Bevel, Round, Diamond };
enum class FillStyle : std::uint8_t {
  Object, Solid, Checkerboard, Crosshatch, Diamonds, HorizontalBars, SlantLeft, SlantRight, SquareDots, VerticalBars
};

struct PlotStyle {
  std::string name;
  std::string description;
  std::optional<Rgb> color;
  bool grayscale = false;
  std::uint8_t screening = 100;  // percent
  std::optional<std::string> linetype;
  std::optional<std::uint16_t> lineweight;  // hundredths of a millimetre
  EndStyle end = EndStyle::Object;
  JoinStyle join = JoinStyle::Object;
  FillStyle fill = FillStyle::Object;

  static PlotStyle new_(std::string name);
  // The colour an object of colour `c` is drawn with under this style.
  Rgb apply_color(Rgb c) const;
  friend bool operator==(const PlotStyle&, const PlotStyle&) = default;
};

struct PlotStyleTable {
  static constexpr std::size_t kColorStyles = 255;
  static constexpr std::size_t kMaxNamedStyles = 1024;
  static constexpr std::size_t kMaxText = 255;

  std::string name;
  std::string description;
  PlotStyleKind kind = PlotStyleKind::ColorDependent;
  std::vector<PlotStyle> styles;

  // The table in normal form; never fails.
  PlotStyleTable normalized() const;
  // One of the five built-in tables, by name ("monochrome" means "monochrome.ctb"), or none.
  static std::optional<PlotStyleTable> builtin(std::string_view name);

  // The style for an object: by index colour (true colours take the nearest index) or by style name.
  const PlotStyle* style_for_index(std::uint8_t index) const;
  const PlotStyle* style_for_rgb(Rgb c) const;
  const PlotStyle* style_named(std::string_view name) const;

  // Reads a table file (at most 4 MiB of JSON with the kind marker, version 1) and normalises it.
  static std::expected<PlotStyleTable, std::string> from_json_bytes(std::string_view bytes);
  // The file text: keys in byte order, two blanks of indentation; the table is written as it is.
  std::string to_json_text() const;

  friend bool operator==(const PlotStyleTable&, const PlotStyleTable&) = default;
};

// The JSON form of a table without the file's kind marker (as other JSON documents embed it).
nlohmann::json plot_style_table_to_json(const PlotStyleTable& t);
// Reads the object or positional array form; not normalised.
std::expected<PlotStyleTable, std::string> plot_style_table_from_json(const nlohmann::json& j);

// The stored table of that name (ASCII case ignored), else the built-in; none for "", blanks or "none".
std::optional<PlotStyleTable> find_plot_style_table(std::span<const PlotStyleTable> stored, std::string_view name);
// Stored names as stored, then the built-in names not already listed.
std::vector<std::string> plot_style_table_names(std::span<const PlotStyleTable> stored);

}  // namespace doc
