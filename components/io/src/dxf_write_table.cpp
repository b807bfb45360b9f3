// ACAD_TABLE records in the classic cell-by-cell form, referring to the table's own graphics block.
#include "io/dxf_write_table.hpp"

#include <algorithm>
#include <cmath>

#include "doc/text_util.hpp"
#include "io/dxf_write.hpp"
#include "io/dxf_write_mleader.hpp"
#include "io/table_extras.hpp"

namespace io::dxf_write {

namespace {

constexpr std::size_t kMaxSide = 10'000, kMaxCoverage = 1'000'000, kPieceChars = 250;
constexpr std::uint32_t kMaxSpan = 32767;

bool is_anchor(const doc::TableCell& c) {
  return c.merged && c.merged->first != 0 && c.merged->second != 0 && !(c.merged->first == 1 && c.merged->second == 1);
}

// The text in pieces of 250 characters: all but the last under 2, the last under 1.
void push_cell_text(TagWriter& w, const std::string& text) {
  if (text.empty()) return w.push_text(1, "");
  std::size_t start = 0, count = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    bool boundary = i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (!boundary) continue;
    if (count == kPieceChars && i < text.size()) {
      w.push_text(2, std::string_view(text).substr(start, i - start));
      start = i;
      count = 0;
    }
    ++count;
  }
  w.push_text(1, std::string_view(text).substr(start));
}

}  // namespace

std::vector<bool> table_merge_coverage(const doc::Table& t, std::size_t rows, std::size_t cols) {
  std::vector<bool> covered(rows * cols, false);
  if (rows * cols > kMaxCoverage) return covered;
  for (std::size_t r = 0; r < rows && r < t.cells.size(); ++r)
    for (std::size_t c = 0; c < cols && c < t.cells[r].size(); ++c) {
      const auto& m = t.cells[r][c].merged;
      if (!m) continue;
      std::size_t rs = std::max<std::uint32_t>(m->first, 1), cs = std::max<std::uint32_t>(m->second, 1);
      for (std::size_t i = r; i < rows && i < r + rs; ++i)
        for (std::size_t j = c; j < cols && j < c + cs; ++j)
          if (i != r || j != c) covered[i * cols + j] = true;
    }
  return covered;
}

bool table_has_block(const doc::Drawing& d, const doc::Table& t) { return !t.block.empty() && d.block(t.block); }

void write_table(TagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Table& t,
                 std::string_view owner, bool paper, const WriteContext& ctx) {
  if (!table_has_block(d, t)) return;
  auto record = ctx.block_handles.find(doc::ascii_upper(t.block));
  if (record == ctx.block_handles.end()) return;
  const std::size_t rows = std::min(t.row_heights.size(), kMaxSide), cols = std::min(t.col_widths.size(), kMaxSide);
  w.push_text(0, "ACAD_TABLE");
  write_entity_head(w, e, owner, paper, "AcDbBlockReference", ctx);
  w.push_text(2, t.block);
  w.push_point3(10, t.insert);
  w.push_text(100, "AcDbTable");
  w.push_int(280, 0);
  w.push_text(342, style_handle_by_name(ctx.table_styles, t.style));
  w.push_text(343, record->second);
  w.push_point3(11, {1, 0, 0});
  w.push_int(90, 0);
  w.push_int(91, static_cast<std::int64_t>(rows));
  w.push_int(92, static_cast<std::int64_t>(cols));
  for (std::int32_t code : {93, 94, 95, 96}) w.push_int(code, 0);
  for (std::size_t r = 0; r < rows; ++r) w.push_real(141, t.row_heights[r]);
  for (std::size_t c = 0; c < cols; ++c) w.push_real(142, t.col_widths[c]);
  const std::vector<bool> covered = table_merge_coverage(t, rows, cols);
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < cols; ++c) {
      const doc::TableCell* cell = r < t.cells.size() && c < t.cells[r].size() ? &t.cells[r][c] : nullptr;
      bool cov = covered[r * cols + c], anchor = cell && is_anchor(*cell);
      w.push_int(171, 1);
      w.push_int(172, 0);
      w.push_int(173, cov || anchor ? 1 : 0);
      w.push_int(174, 0);
      w.push_int(175, cov ? 0 : anchor ? std::min(cell->merged->second, kMaxSpan) : 1);
      w.push_int(176, cov ? 0 : anchor ? std::min(cell->merged->first, kMaxSpan) : 1);
      w.push_int(91, 0);
      w.push_int(178, 0);
      w.push_real(145, 0.0);
      if (cell && cell->text_height && *cell->text_height > 0 && std::isfinite(*cell->text_height))
        w.push_real(140, *cell->text_height);
      push_cell_text(w, cell ? cell->text : std::string());
    }
  w.push_text(1001, "VELLMORE");
  w.push_text(1000, "TABLE");
  w.push_int(1070, t.title ? 1 : 0);
  w.push_int(1070, t.header ? 1 : 0);
  w.push_real(1040, t.text_height);
  w.push_text(1000, t.style);
  for (const std::string& s : payload::table_extras(t)) w.push_text(1000, s);
}

}  // namespace io::dxf_write
