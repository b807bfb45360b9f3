// ACAD_TABLE records into tables, within fixed grid limits and the read's cell budget.
#include "io/dxf_read_table.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "doc/text_util.hpp"
#include "io/dxf_raw_lookup.hpp"
#include "io/dxf_read_mleader.hpp"
#include "io/dxf_tags_read.hpp"
#include "io/table_extras.hpp"

namespace io::dxf_read {

using quill_dxf::DxfTag;
using quill_dxf::TagSpan;

namespace {

constexpr std::int64_t kMaxSide = 10'000;
constexpr std::uint64_t kMaxCells = 1'000'000, kCheckedCells = 10'001;
constexpr double kRowHeight = 0.27, kColWidth = 2.5, kMaxTextHeight = 1e9;
constexpr double kDefaultTextHeight = 0.18;

std::size_t side(TagSpan head, std::int32_t code) {
  std::int64_t v = tag_int(head, code).value_or(0);
  return static_cast<std::size_t>(std::clamp<std::int64_t>(v, 0, kMaxSide));
}

std::vector<double> sizes(TagSpan head, std::int32_t code, std::size_t n, double fallback) {
  std::vector<double> out;
  out.reserve(n);
  for (const DxfTag& t : head) {
    if (out.size() == n) break;
    if (t.code != code) continue;
    double v = t.value.as_f64();
    out.push_back(std::isfinite(v) && v > 0 ? v : fallback);
  }
  out.resize(n, fallback);
  return out;
}

doc::TableCell read_cell(TagSpan rec) {
  doc::TableCell c;
  c.text = join_text_chunks(rec) + tag_text(rec, 1).value_or("");
  bool counting = true, in_value = false;
  for (const DxfTag& t : rec) {
    if (t.code == 301) in_value = true, counting = false;
    else if (t.code == 304) in_value = false, counting = true;
    else if (t.code == 140 && counting && !in_value) {
      counting = false;
      double h = t.value.as_f64();
      c.text_height = std::isfinite(h) && h > 0 && h < kMaxTextHeight ? std::optional(h) : std::nullopt;
    }
  }
  auto rows = tag_int(rec, 176), cols = tag_int(rec, 175);
  auto ok = [](std::optional<std::int64_t> v) { return v && *v > 0 && *v <= 4'294'967'295LL; };
  if (ok(rows) && ok(cols) && !(*rows == 1 && *cols == 1))
    c.merged = std::pair{static_cast<std::uint32_t>(*rows), static_cast<std::uint32_t>(*cols)};
  return c;
}

// The program's TABLE list: title, header, text height and style; false when there is none.
bool read_table_list(TagSpan tags, doc::Table& t) {
  TagSpan app = xdata::app_group(tags, "VELLMORE");
  std::size_t i = 0;
  while (i < app.size() && !(app[i].code == 1000 && app[i].value.to_text() == "TABLE")) ++i;
  if (i == app.size()) return false;
  TagSpan rest = app.subspan(i + 1);
  std::vector<std::int64_t> flags;
  for (const DxfTag& x : rest)
    if (x.code == 1070) flags.push_back(x.value.as_int());
  t.title = flags.size() > 0 && flags[0] != 0;
  t.header = flags.size() > 1 && flags[1] != 0;
  double h = tag_f64_or(rest, 1040, kDefaultTextHeight);
  // A height of 0 (a table read without its own height) comes back as written.
  t.text_height = std::isfinite(h) && h >= 0 ? h : kDefaultTextHeight;
  t.style = tag_text(rest, 1000).value_or("Standard");
  return true;
}

}  // namespace

doc::Table convert_table(TagSpan tags, doc::Handle handle, std::uint64_t& cell_budget, DxfReadState& state) {
  doc::Table t = doc::Table::default_();
  t.insert = tag_point(tags, 10);
  t.block = tag_text(tags, 2).value_or("");
  std::size_t start = 0;
  while (start < tags.size() && !(tags[start].code == 100 && tags[start].value.to_text() == "AcDbTable")) ++start;
  if (start == tags.size()) start = 0;
  TagSpan data = tags.subspan(start);
  std::size_t first_cell = 0;
  while (first_cell < data.size() && data[first_cell].code != 171) ++first_cell;
  TagSpan head = data.subspan(0, first_cell);
  std::size_t rows = side(head, 91), cols = side(head, 92);
  std::uint64_t cells = static_cast<std::uint64_t>(rows) * cols;
  std::uint64_t present = static_cast<std::uint64_t>(std::count_if(data.begin(), data.end(), [](const DxfTag& x) { return x.code == 171; }));
  if (cells == 0 || cells > kMaxCells || (cells >= kCheckedCells && present < cells)) rows = cols = 0, cells = 0;
  bool listed = read_table_list(tags, t);
  if (!listed) {
    t.style = "Standard";
    t.text_height = 0.0;
  }
  if (cell_budget < cells) {
    doc::Table empty = doc::Table::default_();
    empty.insert = t.insert;
    empty.block = t.block;
    return empty;
  }
  cell_budget -= cells;
  t.row_heights = sizes(head, 141, rows, kRowHeight);
  t.col_widths = sizes(head, 142, cols, kColWidth);
  std::vector<doc::TableCell> flat;
  flat.reserve(cells);
  TagSpan area = data.subspan(first_cell);
  std::size_t end = 0;
  while (end < area.size() && area[end].code < 1000) ++end;
  area = area.subspan(0, end);
  for (std::size_t i = 0; i < area.size() && flat.size() < cells;) {
    std::size_t j = i + 1;
    while (j < area.size() && area[j].code != 171) ++j;
    flat.push_back(read_cell(area.subspan(i, j - i)));
    i = j;
  }
  flat.resize(cells);
  t.cells.resize(rows);
  for (std::size_t r = 0; r < rows; ++r)
    t.cells[r].assign(std::make_move_iterator(flat.begin() + static_cast<std::ptrdiff_t>(r * cols)),
                      std::make_move_iterator(flat.begin() + static_cast<std::ptrdiff_t>((r + 1) * cols)));
  if (!listed)
    t.title = cols >= 2 && rows > 0 && t.cells[0][0].merged &&
              *t.cells[0][0].merged == std::pair<std::uint32_t, std::uint32_t>{1, static_cast<std::uint32_t>(cols)};
  apply_table_extras(tags, t);
  if (!listed)
    state.table_style_refs.push_back({handle, doc::ascii_upper(doc::trim(tag_text(tags, 342).value_or("")))});
  return t;
}

void apply_table_extras(TagSpan tags, doc::Table& table) {
  TagSpan app = xdata::app_group(tags, "VELLMORE");
  std::size_t i = 0;
  while (i < app.size() && !(app[i].code == 1000 && app[i].value.to_text() == "TABLEX")) ++i;
  if (i == app.size()) return;
  std::string text;
  for (const DxfTag& t : app.subspan(i + 1)) {
    if (t.code != 1000) continue;
    std::string piece = t.value.to_text();
    if (text.size() + piece.size() > payload::kMaxTableExtrasText) return;
    text += piece;
  }
  if (auto extras = payload::read_table_extras(text)) payload::apply(*extras, table);
}

void finish_tables(const std::vector<quill_dxf::DxfSection>& sections, const DxfReadState& state, doc::Drawing& d) {
  if (state.table_style_refs.empty()) return;
  const auto names = object_names(sections, "TABLESTYLE");
  std::unordered_map<std::uint64_t, std::string> style_of;
  for (const TableStyleRef& r : state.table_style_refs)
    if (auto it = names.find(r.style_handle); it != names.end()) style_of.emplace(r.entity.value, it->second);
  if (style_of.empty()) return;
  change_read_entities<doc::Table>(d, style_of, [](doc::Table& t, const std::string& style) { t.style = style; });
}

}  // namespace io::dxf_read
