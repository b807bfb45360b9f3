#include "io/dwg_import.hpp"

#include <cmath>
#include <vector>

#include "doc/text_util.hpp"
#include "quill_dxf/tag.hpp"

namespace io::dwg_import {

namespace {

// One line with its terminator (if any).
struct Line {
  std::string_view full;  // with "\n"
  std::string_view text;  // trimmed for the tests
};

std::vector<std::string_view> split_lines(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t nl = s.find('\n', pos);
    std::size_t end = nl == std::string_view::npos ? s.size() : nl + 1;
    out.push_back(s.substr(pos, end - pos));
    pos = end;
  }
  return out;
}

// The trimmed text of a line; invalid UTF-8 only matters for equality tests, which compare ASCII.
std::string_view trimmed(std::string_view line) { return doc::trim(line); }

}  // namespace

std::optional<std::string> fix_hatch_angles(std::string_view text) {
  if (text.size() <= 4 || text.find("HATCH") == std::string_view::npos) return std::nullopt;
  auto lines = split_lines(text);
  std::string out;
  out.reserve(text.size() + 64);
  bool in_hatch = false;
  bool elliptic = false;
  bool changed = false;
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    std::string_view code_line = lines[i];
    std::string_view value_line = i + 1 < lines.size() ? lines[i + 1] : std::string_view{};
    std::string_view code = trimmed(code_line);
    std::string_view value = trimmed(value_line);
    bool copy = true;
    if (code == "0") {
      in_hatch = value == "HATCH";
      elliptic = false;
    } else if (code == "72") {
      if (in_hatch) elliptic = value == "3";
    } else if (code == "92" || code == "98") {
      elliptic = false;
    } else if ((code == "50" || code == "51") && elliptic) {
      double v = 0.0;
      if (quill_dxf::parse_real(value, v) && std::isfinite(v)) {
        out.append(code_line);
        out.append(doc::format_real(v * 57.29577951308232));
        bool crlf = value_line.size() >= 2 && value_line.ends_with("\r\n");
        out.append(crlf ? "\r\n" : "\n");
        copy = false;
        changed = true;
        if (code == "51") elliptic = false;
      }
    }
    if (copy) {
      out.append(code_line);
      out.append(value_line);
    }
  }
  if (!changed) return std::nullopt;
  return out;
}

}  // namespace io::dwg_import
