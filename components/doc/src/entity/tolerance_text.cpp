// Building the coded text of a feature control frame from what the user gave.
#include <array>

#include "doc/entity/tolerance.hpp"
#include "doc/text_util.hpp"
#include "../unicode_case.hpp"

namespace doc {

namespace {

struct Word {
  std::string_view word;
  GdtSymbol code;
};

constexpr std::array<Word, 37> kWords = {{
    {"position", 0},         {"pos", 0},
    {"trueposition", 0},     {"concentricity", 1},
    {"coaxiality", 1},       {"symmetry", 2},
    {"parallelism", 3},      {"perpendicularity", 4},
    {"angularity", 5},       {"cylindricity", 6},
    {"flatness", 7},         {"circularity", 8},
    {"roundness", 8},        {"straightness", 9},
    {"surfaceprofile", 10},  {"profile", 10},
    {"surface", 10},         {"profileofasurface", 10},
    {"lineprofile", 11},     {"line", 11},
    {"profileofaline", 11},  {"circularrunout", 12},
    {"runout", 12},          {"totalrunout", 13},
    {"total", 13},           {"diameter", 14},
    {"dia", 14},             {"\xC3\xB8", 14},  // ø
    {"\xE2\x8C\x80", 14},    // ⌀
    {"%%c", 14},             {"mmc", 15},
    {"m", 15},               {"lmc", 16},
    {"l", 16},               {"rfs", 17},
    {"s", 17},               {"projected", 18},
}};

bool is_material_condition(GdtSymbol c) { return c == gdt::kMmc || c == gdt::kLmc || c == gdt::kRfs; }

// The glyph text of a material condition named by the modifier, or nothing.
std::string condition_text(const std::optional<std::string>& modifier) {
  if (!modifier) return {};
  auto code = gdt::parse(*modifier);
  return (code && is_material_condition(*code)) ? gdt::glyph_text(*code) : std::string{};
}

}  // namespace

namespace gdt {

std::string glyph_text(GdtSymbol code) { return std::string("{\\Fgdt;") + glyph(code) + "}"; }

std::optional<GdtSymbol> parse(std::string_view word) {
  std::string kept;
  kept.reserve(word.size());
  for (char c : word) {
    if (c != ' ' && c != '-' && c != '_') kept += c;
  }
  const std::string w = unicode_lower(kept);
  for (const auto& entry : kWords) {
    if (w == entry.word) return entry.code;
  }
  return std::nullopt;
}

}  // namespace gdt

std::string escape_gdt_text(std::string_view text) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++chars > 256) break;
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '{': out += "\\{"; break;
      case '}': out += "\\}"; break;
      case '^':
      case '\n':
      case '\r': out += ' '; break;
      case '%': out += "%%%"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string tolerance_cell_text(const std::optional<ToleranceCell>& cell) {
  if (!cell) return {};
  const std::string_view value = trim(cell->value);
  const std::string condition = condition_text(cell->modifier);
  if (value.empty() && !cell->diameter && condition.empty()) return {};
  std::string out = cell->diameter ? gdt::glyph_text(gdt::kDiameter) : std::string{};
  out += escape_gdt_text(value);
  out += condition;
  return out;
}

std::string tolerance_frame_text(const ToleranceSpec& frame) {
  std::vector<std::string> lines;
  for (std::size_t r = 0; r < frame.rows.size() && r < 8; ++r) {
    const ToleranceRow& row = frame.rows[r];
    std::vector<std::string> comps;
    comps.push_back(row.symbol ? gdt::glyph_text(*row.symbol) : std::string{});
    comps.push_back(tolerance_cell_text(row.tol1));
    comps.push_back(tolerance_cell_text(row.tol2));
    for (std::size_t d = 0; d < row.datums.size() && d < 3; ++d) {
      comps.push_back(escape_gdt_text(trim(row.datums[d].value)) + condition_text(row.datums[d].modifier));
    }
    while (!comps.empty() && comps.back().empty()) comps.pop_back();
    if (comps.empty()) continue;
    std::string line;
    for (std::size_t i = 0; i < comps.size(); ++i) {
      if (i) line += "%%v";
      line += comps[i];
    }
    lines.push_back(std::move(line));
  }
  const std::string_view height = trim(frame.height);
  if (!height.empty() || frame.projected) {
    lines.push_back(escape_gdt_text(height) + (frame.projected ? gdt::glyph_text(gdt::kProjected) : std::string{}));
  }
  const std::string_view id = trim(frame.datum_id);
  if (!id.empty()) lines.push_back(escape_gdt_text(id));
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "^J";
    out += lines[i];
  }
  return out;
}

}  // namespace doc
