// The TABLEX payload: written as compact JSON with keys in a fixed order, read strictly (one bad
// member drops the whole payload) and laid over the table within fixed limits.
#include "io/table_extras.hpp"

#include "doc/text_util.hpp"
#include "json_strict.hpp"

namespace io::payload {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kMaxName = 255, kMaxFormula = 1024, kMaxList = 1000, kMaxPath = 4096, kPiece = 250;

// The number of Unicode scalar values of UTF-8 text (continuation bytes are not counted).
std::size_t chars(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string first_chars(std::string_view s, std::size_t n) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (seen++ == n) return std::string(s.substr(0, i));
  }
  return std::string(s);
}

Json real(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

const char* direction_name(doc::TableBreakDirection d) {
  switch (d) {
    case doc::TableBreakDirection::Left: return "left";
    case doc::TableBreakDirection::Down: return "down";
    default: return "right";
  }
}

// Reading: a member of the wrong kind throws, and the caller drops the payload.
struct Bad {};

std::uint64_t unsigned_of(const Json& j) {
  if (!j.is_number_unsigned() && !(j.is_number_integer() && j.get<std::int64_t>() >= 0)) throw Bad{};
  return j.get<std::uint64_t>();
}
double number_of(const Json& j) {
  if (!j.is_number()) throw Bad{};
  return j.get<double>();
}
bool bool_of(const Json& j) {
  if (!j.is_boolean()) throw Bad{};
  return j.get<bool>();
}
const std::string& string_of(const Json& j) {
  if (!j.is_string()) throw Bad{};
  return j.get_ref<const std::string&>();
}
const Json& array_of(const Json& j) {
  if (!j.is_array()) throw Bad{};
  return j;
}

doc::TableBreak read_breaks(const Json& j) {
  if (!j.is_object()) throw Bad{};
  doc::TableBreak b;
  b.repeat_top = true;
  b.spacing = 0.5;
  for (const auto& [key, v] : j.items()) {
    if (key == "enabled") b.enabled = bool_of(v);
    else if (key == "direction") {
      const std::string& d = string_of(v);
      if (d == "right") b.direction = doc::TableBreakDirection::Right;
      else if (d == "left") b.direction = doc::TableBreakDirection::Left;
      else if (d == "down") b.direction = doc::TableBreakDirection::Down;
      else throw Bad{};
    } else if (key == "repeatTop") b.repeat_top = bool_of(v);
    else if (key == "repeatBottom") b.repeat_bottom = bool_of(v);
    else if (key == "height") b.height = number_of(v);
    else if (key == "spacing") b.spacing = number_of(v);
    else if (key == "heights") {
      for (const Json& h : array_of(v)) {
        double x = number_of(h);
        if (b.heights.size() < kMaxList) b.heights.push_back(x);
      }
    } else if (key == "offsets") {
      for (const Json& o : array_of(v)) {
        if (!o.is_object() || !o.contains("x") || !o.contains("y")) throw Bad{};
        geom::Vec2 p{number_of(o["x"]), number_of(o["y"])};
        if (b.offsets.size() < kMaxList) b.offsets.push_back(p);
      }
    }
  }
  return b;
}

doc::DataLink read_link(const Json& j) {
  if (!j.is_object()) throw Bad{};
  doc::DataLink l;
  for (const auto& [key, v] : j.items()) {
    if (key == "path") l.path = string_of(v);
    else if (key == "startRow") l.start_row = unsigned_of(v);
  }
  return l;
}

TableExtras read_object(const Json& j) {
  if (!j.is_object() || !j.contains("v") || unsigned_of(j["v"]) != 1) throw Bad{};
  TableExtras x;
  for (const auto& [key, v] : j.items()) {
    if (key == "rows") {
      for (const Json& r : array_of(v)) x.rows.push_back(string_of(r));
    } else if (key == "cells") {
      for (const Json& c : array_of(v)) {
        if (!c.is_array() || c.size() != 4) throw Bad{};
        TableCellExtra e{unsigned_of(c[0]), unsigned_of(c[1]), string_of(c[2]), std::nullopt};
        if (!c[3].is_null()) e.formula = string_of(c[3]);
        x.cells.push_back(std::move(e));
      }
    } else if (key == "breaks") {
      if (!v.is_null()) x.breaks = read_breaks(v);
    } else if (key == "link") {
      if (!v.is_null()) x.link = read_link(v);
    }
  }
  return x;
}

}  // namespace

std::vector<std::string> table_extras(const doc::Table& t) {
  Json cells = Json::array();
  for (std::size_t r = 0; r < t.cells.size(); ++r)
    for (std::size_t c = 0; c < t.cells[r].size(); ++c) {
      const doc::TableCell& cell = t.cells[r][c];
      if (cell.style.empty() && !cell.formula) continue;
      cells.push_back(Json::array({r, c, cell.style, cell.formula ? Json(*cell.formula) : Json(nullptr)}));
    }
  if (t.row_styles.empty() && cells.empty() && !t.breaks && !t.data_link) return {};
  Json j;
  j["v"] = 1;
  if (!t.row_styles.empty()) j["rows"] = t.row_styles;
  if (!cells.empty()) j["cells"] = std::move(cells);
  if (const auto& b = t.breaks) {
    Json offsets = Json::array();
    for (const geom::Vec2& o : b->offsets) offsets.push_back(Json{{"x", real(o.x)}, {"y", real(o.y)}});
    Json heights = Json::array();
    for (double h : b->heights) heights.push_back(real(h));
    j["breaks"] = Json{{"enabled", b->enabled},     {"direction", direction_name(b->direction)},
                       {"repeatTop", b->repeat_top}, {"repeatBottom", b->repeat_bottom},
                       {"height", real(b->height)},  {"heights", std::move(heights)},
                       {"spacing", real(b->spacing)}, {"offsets", std::move(offsets)}};
  }
  if (const auto& l = t.data_link) j["link"] = Json{{"path", l->path}, {"startRow", l->start_row}};
  std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::vector<std::string> out{"TABLEX"};
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = std::min(kPiece, text.size() - i);
    // Never inside a character: step back over continuation bytes.
    while (n > 0 && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) --n;
    if (n == 0) n = std::min(kPiece, text.size() - i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

std::optional<TableExtras> read_table_extras(std::string_view text) {
  if (text.size() > kMaxTableExtrasText) return std::nullopt;
  auto parsed = parse_unique_keys(text);
  if (!parsed) return std::nullopt;
  const Json& j = *parsed;
  try {
    return read_object(j);
  } catch (const Bad&) {
    return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

void apply(const TableExtras& x, doc::Table& t) {
  t.row_styles.clear();
  for (std::size_t i = 0; i < x.rows.size() && i < t.cells.size(); ++i) t.row_styles.push_back(first_chars(x.rows[i], kMaxName));
  for (const TableCellExtra& c : x.cells) {
    if (c.row >= t.cells.size() || c.col >= t.cells[c.row].size()) continue;
    doc::TableCell& cell = t.cells[c.row][c.col];
    cell.style = first_chars(c.style, kMaxName);
    cell.formula = c.formula && chars(*c.formula) <= kMaxFormula ? c.formula : std::nullopt;
  }
  t.breaks = x.breaks;
  t.data_link.reset();
  if (x.link && !doc::trim(x.link->path).empty() && x.link->path.size() <= kMaxPath) t.data_link = x.link;
}

}  // namespace io::payload
