#include "doc/text_util.hpp"
#include "render/paper.hpp"

#include <array>
#include <cmath>
#include <string>

namespace render::paper {
namespace {

using namespace std::string_view_literals;

constexpr std::array kA0{"A0"sv, "ISO A0"sv}, kA1{"A1"sv, "ISO A1"sv}, kA2{"A2"sv, "ISO A2"sv}, kA3{"A3"sv, "ISO A3"sv},
    kA4{"A4"sv, "ISO A4"sv}, kA5{"A5"sv, "ISO A5"sv}, kA6{"A6"sv, "ISO A6"sv}, kB0{"B0"sv, "ISO B0"sv},
    kB1{"B1"sv, "ISO B1"sv}, kB2{"B2"sv, "ISO B2"sv}, kB3{"B3"sv, "ISO B3"sv}, kB4{"B4"sv, "ISO B4"sv},
    kB5{"B5"sv, "ISO B5"sv};
constexpr std::array kAnsiA{"ANSI A"sv, "Letter"sv, "A-size"sv};
constexpr std::array kLegal{"Legal"sv};
constexpr std::array kAnsiB{"ANSI B"sv, "Tabloid"sv, "Ledger"sv, "B-size"sv};
constexpr std::array kAnsiC{"ANSI C"sv, "C-size"sv}, kAnsiD{"ANSI D"sv, "D-size"sv}, kAnsiE{"ANSI E"sv, "E-size"sv};
constexpr std::array kArchA{"ARCH A"sv}, kArchB{"ARCH B"sv}, kArchC{"ARCH C"sv}, kArchD{"ARCH D"sv},
    kArchE1{"ARCH E1"sv}, kArchE{"ARCH E"sv};

constexpr double kIn = 25.4;
// Inch papers are the inch sizes times 25.4, so that dividing by 25.4 gives the inches back.
const std::array<PaperSize, 25> kSizes{{
    {"ISO A0 (841.00 x 1189.00 MM)", kA0, 841, 1189, false},
    {"ISO A1 (594.00 x 841.00 MM)", kA1, 594, 841, false},
    {"ISO A2 (420.00 x 594.00 MM)", kA2, 420, 594, false},
    {"ISO A3 (297.00 x 420.00 MM)", kA3, 297, 420, false},
    {"ISO A4 (210.00 x 297.00 MM)", kA4, 210, 297, false},
    {"ISO A5 (148.00 x 210.00 MM)", kA5, 148, 210, false},
    {"ISO A6 (105.00 x 148.00 MM)", kA6, 105, 148, false},
    {"ISO B0 (1000.00 x 1414.00 MM)", kB0, 1000, 1414, false},
    {"ISO B1 (707.00 x 1000.00 MM)", kB1, 707, 1000, false},
    {"ISO B2 (500.00 x 707.00 MM)", kB2, 500, 707, false},
    {"ISO B3 (353.00 x 500.00 MM)", kB3, 353, 500, false},
    {"ISO B4 (250.00 x 353.00 MM)", kB4, 250, 353, false},
    {"ISO B5 (176.00 x 250.00 MM)", kB5, 176, 250, false},
    {"ANSI A (8.50 x 11.00 Inches)", kAnsiA, 8.5 * kIn, 11 * kIn, true},
    {"Legal (8.50 x 14.00 Inches)", kLegal, 8.5 * kIn, 14 * kIn, true},
    {"ANSI B (11.00 x 17.00 Inches)", kAnsiB, 11 * kIn, 17 * kIn, true},
    {"ANSI C (17.00 x 22.00 Inches)", kAnsiC, 17 * kIn, 22 * kIn, true},
    {"ANSI D (22.00 x 34.00 Inches)", kAnsiD, 22 * kIn, 34 * kIn, true},
    {"ANSI E (34.00 x 44.00 Inches)", kAnsiE, 34 * kIn, 44 * kIn, true},
    {"ARCH A (9.00 x 12.00 Inches)", kArchA, 9 * kIn, 12 * kIn, true},
    {"ARCH B (12.00 x 18.00 Inches)", kArchB, 12 * kIn, 18 * kIn, true},
    {"ARCH C (18.00 x 24.00 Inches)", kArchC, 18 * kIn, 24 * kIn, true},
    {"ARCH D (24.00 x 36.00 Inches)", kArchD, 24 * kIn, 36 * kIn, true},
    {"ARCH E1 (30.00 x 42.00 Inches)", kArchE1, 30 * kIn, 42 * kIn, true},
    {"ARCH E (36.00 x 48.00 Inches)", kArchE, 36 * kIn, 48 * kIn, true},
}};

// Length in bytes of a Unicode white-space character starting at s[i], or 0.
std::size_t white_space_at(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  auto at = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  if (c == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
  if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;  // U+1680
  if (c == 0xE2 && at(1) == 0x80 && (at(2) <= 0x8A || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF)) return 3;
  if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;  // U+3000
  return 0;
}

std::string key(std::string_view s) {
  std::string k;
  for (std::size_t i = 0; i < s.size();) {
    if (const std::size_t n = white_space_at(s, i)) {
      i += n;
      continue;
    }
    const char c = s[i++];
    if (c == '-' || c == '_') continue;
    k.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return k;
}

}  // namespace

std::span<const PaperSize> paper_sizes() { return kSizes; }

const PaperSize* find_size(std::string_view name) {
  const std::string k = key(name);
  if (k.empty()) return nullptr;
  for (const PaperSize& row : kSizes) {
    if (key(row.name) == k) return &row;
    for (const std::string_view alias : row.aliases)
      if (key(alias) == k) return &row;
  }
  return nullptr;
}

doc::PageSetup default_page_setup(const doc::Drawing& drawing) {
  doc::PageSetup ps = doc::PageSetup::default_();
  auto whole = [&](std::string_view var) -> std::optional<std::int64_t> {
    const doc::HeaderValue* v = drawing.header.get(var);
    return v ? v->as_int() : std::nullopt;
  };
  const auto units = whole("INSUNITS");
  std::string_view chosen;
  if (units && ((*units >= 1 && *units <= 3) || (*units >= 8 && *units <= 10) || (*units >= 21 && *units <= 24)))
    chosen = "ANSI A";
  else if (units && ((*units >= 4 && *units <= 7) || (*units >= 11 && *units <= 20)))
    chosen = "A4";
  else
    chosen = whole("MEASUREMENT") == 1 ? "A4" : "ANSI A";
  if (const PaperSize* row = find_size(chosen)) {
    ps.paper = std::string(row->name);
    ps.width_mm = row->width_mm;
    ps.height_mm = row->height_mm;
  }
  const PaperSize* now = find_size(ps.paper);
  ps.paper_mm = !(now && now->inch);
  return ps;
}

PlotWindowSettings plot_window_settings(const doc::PageSetup& ps) {
  PlotWindowSettings r;
  r.scale = ps.scale;
  r.center = ps.center;
  const auto& w = ps.plot_window;
  if (doc::iequals(ps.plot_area, "window") && std::isfinite(w[0]) && std::isfinite(w[1]) && std::isfinite(w[2]) &&
      std::isfinite(w[3])) {
    const geom::Vec2 lo{std::min(w[0], w[2]), std::min(w[1], w[3])}, hi{std::max(w[0], w[2]), std::max(w[1], w[3])};
    if (hi.x - lo.x > 0.0 && hi.y - lo.y > 0.0) r.window = std::pair{lo, hi};
  }
  const bool custom = std::isfinite(ps.scale) && ps.scale > 0.0 && std::abs(ps.scale - 1.0) > 1e-9;
  if (r.window) {
    r.fit = ps.scale_to_fit;
    r.custom_scale = !r.fit && custom;
  } else if (ps.scale_to_fit) {
    r.fit = doc::iequals(ps.plot_area, "extents");
    r.custom_scale = false;
  } else {
    r.custom_scale = custom;
  }
  return r;
}

}  // namespace render::paper
