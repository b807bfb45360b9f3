// Table layout: cells placed over the grid with their merges, fills, joined borders and texts.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "doc/table_fragments.hpp"
#include "doc/text_util.hpp"
#include "render/table.hpp"

namespace render::table {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool same_colour(const doc::Color& a, const doc::Color& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == doc::Color::Kind::Index) return a.index == b.index;
  if (a.kind == doc::Color::Kind::True) return a.rgb == b.rgb;
  return true;
}

struct Placed {
  std::uint32_t row, col, rows, cols;
  std::size_t style;
};

// Appends a line, or lengthens the last one when the new one continues it in the same pen.
void add_joined(TableGraphics& g, geom::Vec2 a, geom::Vec2 b, const doc::CellBorder& border) {
  if (!g.lines.empty()) {
    TableLine& last = g.lines.back();
    const geom::Vec2 d0 = last.end - last.start, d1 = b - a;
    const bool collinear = std::fabs(d0.cross(d1)) <= 1e-12 * (1.0 + d0.length() * d1.length()) && d0.dot(d1) > 0;
    if (last.end == a && same_colour(last.color, border.color) && last.lineweight == border.lineweight && collinear) {
      last.end = b;
      return;
    }
  }
  g.lines.push_back({a, b, border.color, border.lineweight});
}

}  // namespace

void TableGraphics::add_outline(double x, double y, double w, double h) {
  const doc::Color c = doc::Color::by_block();
  const doc::Lineweight lw = doc::Lineweight::by_block();
  lines.push_back({{x, y}, {x + w, y}, c, lw});
  lines.push_back({{x + w, y}, {x + w, y - h}, c, lw});
  lines.push_back({{x + w, y - h}, {x, y - h}, c, lw});
  lines.push_back({{x, y - h}, {x, y}, c, lw});
}

doc::TableStyle style_for(const doc::Drawing& drawing, const doc::Table& table) {
  for (const doc::TableStyle& s : drawing.table_styles)
    if (doc::iequals(s.name, table.style)) return s;
  doc::TableStyle s;
  s.name = "Standard";
  s.text_height = 0.18;
  s.margin = 0.06;
  s.title = s.header = true;
  s.cell_styles.clear();
  return s;
}

std::vector<double> offsets(const std::vector<double>& sizes, std::size_t count) {
  count = std::min({count, sizes.size(), kMaxAxis});
  std::vector<double> out(count + 1, 0.0);
  for (std::size_t k = 1; k <= count; ++k) out[k] = out[k - 1] + finite_or_zero(sizes[k - 1]);
  return out;
}

CoveredCells covered_cells(const doc::Table& t) {
  const std::size_t cols = std::min(t.col_widths.size(), kMaxAxis), rows = std::min(t.row_heights.size(), kMaxAxis);
  CoveredCells out;
  if (rows * cols > kMaxCells) {
    out.complete = false;
    out.covered.assign(rows, {});
    return out;
  }
  out.covered.assign(rows, std::vector<bool>(cols, false));
  std::uint64_t budget = rows * cols * 4 + 1024;
  auto charge = [&] {
    if (budget <= 1) return false;
    --budget;
    return true;
  };
  for (std::size_t r = 0; r < rows && r < t.cells.size(); ++r) {
    for (std::size_t c = 0; c < cols && c < t.cells[r].size(); ++c) {
      const auto& m = t.cells[r][c].merged;
      if (!m) continue;
      if (!charge()) return out.complete = false, out;
      const std::size_t rs = std::max<std::size_t>(1, m->first), cs = std::max<std::size_t>(1, m->second);
      for (std::size_t p = r; p < std::min(r + rs, rows); ++p) {
        for (std::size_t q = c; q < std::min(c + cs, cols); ++q) {
          if (p == r && q == c) continue;
          if (!charge()) return out.complete = false, out;
          out.covered[p][q] = true;
        }
      }
    }
  }
  return out;
}

TableGraphics layout(const doc::Drawing& drawing, const doc::Table& t) {
  TableGraphics g;
  const doc::TableStyle style = style_for(drawing, t);
  const std::size_t cols = std::min(t.col_widths.size(), kMaxAxis), rows = std::min(t.row_heights.size(), kMaxAxis);
  if (rows == 0 || cols == 0) return g;
  const std::vector<double> xs = offsets(t.col_widths, cols), ys = offsets(t.row_heights, rows);
  const double x0 = t.insert.x, y0 = t.insert.y;
  const CoveredCells covered = covered_cells(t);
  if (rows * cols > kMaxCells || !covered.complete) {
    g.add_outline(x0, y0, xs[cols], ys[rows]);
    return g;
  }
  const double q = t.text_height / style.text_height;
  const double scale = std::isfinite(q) && q > 0.0 ? q : 1.0;

  std::vector<doc::CellStyle> styles;
  std::unordered_map<std::string, std::size_t> cache;
  std::vector<std::uint32_t> owner(rows * cols, kNone);
  std::vector<Placed> placed;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      if (covered.covered[r][c]) continue;
      const doc::TableCell* rec = r < t.cells.size() && c < t.cells[r].size() ? &t.cells[r][c] : nullptr;
      std::size_t rs = 1, cs = 1;
      if (rec && rec->merged) rs = std::max<std::size_t>(1, rec->merged->first), cs = std::max<std::size_t>(1, rec->merged->second);
      rs = std::min(rs, rows - r), cs = std::min(cs, cols - c);
      std::string name;
      if (rec && !doc::trim(rec->style).empty()) name = doc::trim(rec->style);
      else if (r < t.row_styles.size() && !doc::trim(t.row_styles[r]).empty()) name = doc::trim(t.row_styles[r]);
      else if (t.title && r == 0) name = "Title";
      else if (t.header && r == (t.title ? 1u : 0u)) name = "Header";
      else name = "Data";
      const std::string key = lower_ascii(name);
      auto it = cache.find(key);
      if (it == cache.end()) {
        doc::CellStyle cs_style = style.cell_style(name);
        cs_style.text_height *= scale;
        cs_style.margin_h *= scale;
        cs_style.margin_v *= scale;
        styles.push_back(std::move(cs_style));
        it = cache.emplace(key, styles.size() - 1).first;
      }
      const auto index = static_cast<std::uint32_t>(placed.size());
      for (std::size_t p = r; p < r + rs; ++p)
        for (std::size_t k = c; k < c + cs; ++k)
          if (owner[p * cols + k] == kNone) owner[p * cols + k] = index;
      placed.push_back({static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(rs),
                        static_cast<std::uint32_t>(cs), it->second});
    }
  }

  for (const Placed& p : placed) {
    const doc::CellStyle& s = styles[p.style];
    if (!s.fill) continue;
    const double xa = x0 + xs[p.col], xb = x0 + xs[p.col + p.cols], yt = y0 - ys[p.row], yb = y0 - ys[p.row + p.rows];
    g.fills.push_back({{geom::Vec2{xa, yb}, {xb, yb}, {xb, yt}, {xa, yt}}, *s.fill});
  }

  using B = doc::CellStyle::BorderIndex;
  // The border between two owners (either may be none), or none when no line is drawn.
  auto between = [&](std::uint32_t a, std::uint32_t b, B inside, B a_side, B b_side) -> std::optional<doc::CellBorder> {
    if (a == kNone && b == kNone) return std::nullopt;
    if (a == b) return std::nullopt;
    if (a != kNone && b != kNone) {
      const doc::CellStyle& sa = styles[placed[a].style];
      const doc::CellStyle& sb = styles[placed[b].style];
      if (placed[a].style == placed[b].style) return sa.borders[inside];
      doc::CellBorder border = sb.borders[b_side];
      border.visible = sa.borders[a_side].visible && sb.borders[b_side].visible;
      return border;
    }
    if (a != kNone) return styles[placed[a].style].borders[a_side];
    return styles[placed[b].style].borders[b_side];
  };
  auto owner_at = [&](std::ptrdiff_t r, std::ptrdiff_t c) {
    if (r < 0 || c < 0 || r >= static_cast<std::ptrdiff_t>(rows) || c >= static_cast<std::ptrdiff_t>(cols)) return kNone;
    return owner[static_cast<std::size_t>(r) * cols + static_cast<std::size_t>(c)];
  };
  for (std::size_t gr = 0; gr <= rows; ++gr) {
    for (std::size_t i = 0; i < cols; ++i) {
      const auto a = owner_at(static_cast<std::ptrdiff_t>(gr) - 1, static_cast<std::ptrdiff_t>(i));
      const auto b = owner_at(static_cast<std::ptrdiff_t>(gr), static_cast<std::ptrdiff_t>(i));
      const auto border = between(a, b, B::InsideH, B::Bottom, B::Top);
      if (border && border->visible) add_joined(g, {x0 + xs[i], y0 - ys[gr]}, {x0 + xs[i + 1], y0 - ys[gr]}, *border);
    }
  }
  for (std::size_t j = 0; j <= cols; ++j) {
    for (std::size_t i = 0; i < rows; ++i) {
      const auto l = owner_at(static_cast<std::ptrdiff_t>(i), static_cast<std::ptrdiff_t>(j) - 1);
      const auto r = owner_at(static_cast<std::ptrdiff_t>(i), static_cast<std::ptrdiff_t>(j));
      const auto border = between(l, r, B::InsideV, B::Right, B::Left);
      if (border && border->visible) add_joined(g, {x0 + xs[j], y0 - ys[i]}, {x0 + xs[j], y0 - ys[i + 1]}, *border);
    }
  }

  for (const Placed& p : placed) {
    const doc::TableCell* rec = p.row < t.cells.size() && p.col < t.cells[p.row].size() ? &t.cells[p.row][p.col] : nullptr;
    if (!rec || rec->text.empty()) continue;
    const doc::CellStyle& s = styles[p.style];
    const int a = std::clamp<int>(s.align == 0 ? 1 : s.align, 1, 9);
    const int h = (a - 1) % 3, v = (a - 1) / 3;
    const double xa = x0 + xs[p.col], xb = x0 + xs[p.col + p.cols], t0 = ys[p.row], t1 = ys[p.row + p.rows];
    const double x = h == 0 ? xa + s.margin_h : h == 1 ? (xa + xb) / 2 : xb - s.margin_h;
    const double d = v == 0 ? t0 + s.margin_v : v == 1 ? (t0 + t1) / 2 : t1 - s.margin_v;
    const double height = rec->text_height && std::isfinite(*rec->text_height) && *rec->text_height > 0
                              ? *rec->text_height * scale
                              : s.text_height;
    g.texts.push_back({s.text_style, rec->text, p.row, p.col, {x, y0 - d}, height, s.text_color, static_cast<std::uint8_t>(a)});
  }
  return g;
}

TableGraphics graphics(const doc::Drawing& drawing, const doc::Table& t) {
  const std::vector<doc::TableFragment> fragments = doc::table_fragments(t);
  if (fragments.size() < 2) return layout(drawing, t);
  const std::size_t cols = std::min(t.col_widths.size(), kMaxAxis);
  std::uint64_t total = 0;
  for (const auto& f : fragments) total += std::min(f.rows.size(), kMaxAxis) * cols;
  TableGraphics g;
  if (total > kMaxCells) {
    double width = 0.0;
    for (std::size_t c = 0; c < cols; ++c) width += finite_or_zero(t.col_widths[c]);
    for (const auto& f : fragments) {
      double height = 0.0;
      for (std::size_t i = 0; i < std::min(f.rows.size(), kMaxAxis); ++i)
        if (f.rows[i] < t.row_heights.size()) height += finite_or_zero(t.row_heights[f.rows[i]]);
      g.add_outline(f.offset.x, f.offset.y, width, height);
    }
    return g;
  }
  for (const auto& f : fragments) {
    const std::size_t n = std::min(f.rows.size(), kMaxAxis);
    doc::Table part;
    part.insert = {f.offset.x, f.offset.y, 0.0};
    part.col_widths = t.col_widths;
    part.style = t.style;
    part.text_height = t.text_height;
    part.title = part.header = false;
    std::vector<std::size_t> run(n, 1);
    for (std::size_t k = n; k-- > 1;)
      if (f.rows[k] == f.rows[k - 1] + 1) run[k - 1] = run[k] + 1;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t k = f.rows[i];
      std::vector<doc::TableCell> row = k < t.cells.size() ? t.cells[k] : std::vector<doc::TableCell>{};
      row.resize(cols);
      for (doc::TableCell& cell : row) {
        if (!cell.merged) continue;
        const auto m_rows = static_cast<std::uint32_t>(std::min<std::size_t>(run[i], std::max<std::uint32_t>(1, cell.merged->first)));
        if (m_rows <= 1 && cell.merged->second <= 1) cell.merged.reset();
        else cell.merged->first = m_rows;
      }
      part.cells.push_back(std::move(row));
      part.row_heights.push_back(k < t.row_heights.size() ? t.row_heights[k] : 0.0);
      std::string name = k < t.row_styles.size() ? std::string(doc::trim(t.row_styles[k])) : std::string{};
      if (name.empty()) name = t.title && k == 0 ? "Title" : t.header && k == (t.title ? 1u : 0u) ? "Header" : "Data";
      part.row_styles.push_back(std::move(name));
    }
    TableGraphics pg = layout(drawing, part);
    g.fills.insert(g.fills.end(), pg.fills.begin(), pg.fills.end());
    g.lines.insert(g.lines.end(), pg.lines.begin(), pg.lines.end());
    for (TableText& tx : pg.texts) {
      tx.row = f.rows[tx.row];
      g.texts.push_back(std::move(tx));
    }
  }
  return g;
}

}  // namespace render::table
