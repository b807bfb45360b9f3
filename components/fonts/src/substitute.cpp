#include "fonts/substitute.hpp"

#include <array>

#include <unicode/unistr.h>

namespace fonts {

namespace {

struct Row {
  std::string_view family;
  std::array<std::string_view, 4> files;  // regular, bold, italic, bold italic
};

constexpr std::array<Row, 7> kTable{{
    {"liberationsans", {"arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"}},
    {"liberationserif", {"times.ttf", "timesbd.ttf", "timesi.ttf", "timesbi.ttf"}},
    {"liberationmono", {"cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"}},
    {"opensans", {"arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"}},
    {"dejavusansmono", {"cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"}},
    {"dejavusans", {"verdana.ttf", "verdanab.ttf", "verdanai.ttf", "verdanaz.ttf"}},
    {"dejavuserif", {"times.ttf", "timesbd.ttf", "timesi.ttf", "timesbi.ttf"}},
}};

std::string_view trim_blanks(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string unicode_lower(std::string_view s) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size()))).toLower().toUTF8String(out);
  return out;
}

// The family row of a font file name and the style words after the family name.
const Row* family_row(std::string_view font_file, std::string& style) {
  std::string_view t = trim_blanks(font_file);
  if (std::size_t slash = t.find_last_of("/\\"); slash != std::string_view::npos) t = t.substr(slash + 1);
  std::string name = unicode_lower(t);
  if (name.ends_with(".ttf") || name.ends_with(".otf")) name.resize(name.size() - 4);
  if (name.find('.') != std::string::npos) return nullptr;
  std::erase_if(name, [](char c) { return c == ' ' || c == '-' || c == '_'; });
  for (const auto& row : kTable)
    if (name.starts_with(row.family)) {
      style = name.substr(row.family.size());
      return &row;
    }
  return nullptr;
}

}  // namespace

std::optional<std::string> substitute_file(std::string_view font_file) {
  std::string style;
  const Row* row = family_row(font_file, style);
  if (!row || style.find("narrow") != std::string::npos || style.find("condensed") != std::string::npos)
    return std::nullopt;
  bool bold = style.find("bold") != std::string::npos;
  bool italic = style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos;
  return std::string(row->files[(bold ? 1 : 0) + (italic ? 2 : 0)]);
}

std::optional<std::string> substitution_family(std::string_view font_file) {
  std::string style;
  const Row* row = family_row(font_file, style);
  if (!row) return std::nullopt;
  return std::string(row->family);
}

}  // namespace fonts
