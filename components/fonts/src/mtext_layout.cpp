// Multiline text laid out in lines and drawn span by span.
#include <algorithm>
#include <cmath>

#include "fonts/mtext_layout.hpp"
#include "fonts/text_placement.hpp"
#include "quill_dxf/mtext.hpp"

namespace fonts::mtext {

namespace {

constexpr double kStackScale = 0.7;

TextLayout layout_at(const SpanStyle& st, std::string_view text, double h) {
  return text_placement::layout_in_face(st.face, text, h, st.width_factor, st.oblique);
}
double width_at(const SpanStyle& st, std::string_view text, double h) {
  return text.empty() ? 0.0 : layout_at(st, text, h).width;
}

void place(TextLayout& into, TextLayout part, geom::Vec2 at) {
  part.translate(at);
  into.append(part);
}

}  // namespace

double span_width(const TextSpan& span, const SpanStyle& st) {
  const double h = st.height;
  if (const auto* p = std::get_if<TextSpan::Plain>(&span.content)) return width_at(st, p->text, h);
  const auto& s = std::get<TextSpan::Stack>(span.content);
  const double n = width_at(st, s.numerator, kStackScale * h), d = width_at(st, s.denominator, kStackScale * h);
  if (s.separator == '#') return 0.5 * h + n + d;
  if (s.separator == '^') return std::max(n, d);
  return 0.2 * h + std::max(n, d);
}

double space_width(const SpanStyle& st) {
  if (std::holds_alternative<StrokeFace>(st.face)) return (4.0 + 1.6) / 6.0 * st.height * st.width_factor;
  return width_at(st, " ", st.height);
}

TextLayout draw_span(const TextSpan& span, const SpanStyle& st, double x) {
  const double h = st.height, sh = kStackScale * h;
  const double w = span_width(span, st);
  TextLayout out;
  if (const auto* p = std::get_if<TextSpan::Plain>(&span.content)) {
    if (!p->text.empty()) place(out, layout_at(st, p->text, h), {x, 0.0});
  } else {
    const auto& s = std::get<TextSpan::Stack>(span.content);
    const double n = width_at(st, s.numerator, sh), d = width_at(st, s.denominator, sh);
    if (s.separator == '#') {
      place(out, layout_at(st, s.numerator, sh), {x, 0.4 * h});
      place(out, layout_at(st, s.denominator, sh), {x + n + 0.5 * h, -0.05 * h});
      out.strokes.push_back({{x + n + 0.1 * h, -0.1 * h}, {x + n + 0.4 * h, 1.1 * h}});
    } else if (s.separator == '^') {
      const double up = st.stack_align == 0 ? 0.8 : st.stack_align == 2 ? 0.0 : 0.55;
      const double down = st.stack_align == 0 ? 0.0 : st.stack_align == 2 ? -0.8 : -0.25;
      place(out, layout_at(st, s.numerator, sh), {x, up * h});
      place(out, layout_at(st, s.denominator, sh), {x, down * h});
    } else {
      place(out, layout_at(st, s.numerator, sh), {x + (w - n) / 2, 0.57 * h});
      place(out, layout_at(st, s.denominator, sh), {x + (w - d) / 2, -0.37 * h});
      out.strokes.push_back({{x, 0.45 * h}, {x + w, 0.45 * h}});
    }
  }
  if (st.underline) out.strokes.push_back({{x, -0.2 * h}, {x + w, -0.2 * h}});
  if (st.overline) out.strokes.push_back({{x, 1.2 * h}, {x + w, 1.2 * h}});
  return out;
}

}  // namespace fonts::mtext

namespace fonts {

namespace {

constexpr std::uint64_t kPointBudget = 8'000'000;

struct Item {
  const mtext::TextSpan* span = nullptr;  // none for a word gap
  double x = 0.0;
};

struct Line {
  std::vector<Item> items;
  std::string text;
  double width = 0.0;
  double height = 0.0;
};

double positive_or_one(double v) { return std::isfinite(v) && v > 0.0 ? v : 1.0; }
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

std::size_t point_count(const TextLayout& l) {
  std::size_t n = 0;
  for (const auto& s : l.strokes) n += s.size();
  for (const auto& f : l.fills)
    for (const auto& c : f) n += c.size();
  return n;
}

}  // namespace

TextOutlines text_outlines(std::string_view text, const TextOutlineRequest& request) {
  TextOutlineRequest r = request;
  r.height = positive_or_one(r.height);
  r.width_factor = positive_or_one(r.width_factor);
  r.width = std::isfinite(r.width) ? std::max(r.width, 0.0) : 0.0;
  r.rotation = finite_or_zero(r.rotation);
  r.oblique = finite_or_zero(r.oblique);
  r.line_spacing = std::isfinite(r.line_spacing) && r.line_spacing > 0 ? std::clamp(r.line_spacing, 0.25, 4.0) : 1.0;
  const int attach = std::clamp<int>(r.attachment == 0 ? 1 : r.attachment, 1, 9);
  const int row = (attach - 1) / 3, col = (attach - 1) % 3;

  const std::string decoded = quill_dxf::decode_mtext_unicode(text);
  mtext::SpanStyle base;
  base.face = r.face;
  base.height = r.height;
  base.width_factor = r.width_factor;
  base.oblique = r.oblique;
  const mtext::FormattedText ft = mtext::parse_formatting(decoded, base);

  std::vector<Line> lines(1);
  std::optional<std::size_t> gap;  // the style of a pending word gap
  std::size_t last_style = 0;
  auto line_text = [](const mtext::TextSpan& s, std::string& out) {
    if (const auto* p = std::get_if<mtext::TextSpan::Plain>(&s.content)) {
      for (std::size_t i = 0; i < p->text.size(); ++i) {
        if (p->text.compare(i, 2, "\u00a0") == 0) out += ' ', ++i;
        else out += p->text[i];
      }
    } else {
      const auto& st = std::get<mtext::TextSpan::Stack>(s.content);
      out += st.numerator + "/" + st.denominator;
    }
  };
  for (const mtext::MTextRun& run : ft.runs) {
    Line& line = lines.back();
    switch (run.kind) {
      case mtext::MTextRun::Kind::Space:
        if (!line.items.empty() || gap) gap = run.style;
        last_style = run.style;
        break;
      case mtext::MTextRun::Kind::Break:
        if (line.items.empty()) line.height = ft.styles[run.style].height;
        lines.emplace_back();
        gap.reset();
        last_style = run.style;
        break;
      case mtext::MTextRun::Kind::Word: {
        double word_w = 0.0;
        std::vector<double> widths;
        for (const auto& s : run.spans) widths.push_back(mtext::span_width(s, ft.styles[s.style])), word_w += widths.back();
        const double g = gap ? mtext::space_width(ft.styles[*gap]) : 0.0;
        Line* cur = &line;
        if (r.width > 0 && !cur->items.empty() && cur->width + g + word_w > r.width + 1e-9) {
          lines.emplace_back();
          cur = &lines.back();
        } else if (gap) {
          cur->items.push_back({nullptr, cur->width});
          cur->text += ' ';
          cur->width += g;
        }
        for (std::size_t i = 0; i < run.spans.size(); ++i) {
          const mtext::TextSpan& s = run.spans[i];
          cur->items.push_back({&s, cur->width});
          line_text(s, cur->text);
          cur->height = std::max(cur->height, ft.styles[s.style].height);
          cur->width += widths[i];
        }
        gap.reset();
        last_style = run.spans.back().style;
        break;
      }
    }
  }
  if (lines.back().items.empty() && lines.back().height == 0.0) lines.back().height = ft.styles[last_style].height;

  // Baselines: the first line drops by its own height, later ones by 5/3 of theirs times the spacing.
  std::vector<double> baselines;
  double y = 0.0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const double own = lines[k].height > 0 ? lines[k].height : r.height;
    y -= k == 0 ? own : 5.0 / 3.0 * (r.exact_spacing ? r.height : own) * r.line_spacing;
    baselines.push_back(y);
  }
  const double frame_h = -y;
  double frame_w = r.width;
  if (!(frame_w > 0)) {
    frame_w = 0.0;
    for (const Line& l : lines) frame_w = std::max(frame_w, l.width);
  }
  const double v = row == 0 ? 0.0 : row == 1 ? frame_h / 2 : frame_h;

  TextOutlines out;
  std::uint64_t budget = kPointBudget;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const Line& l = lines[k];
    const double shift = col == 0 ? 0.0 : col == 1 ? -l.width / 2 : -l.width;
    out.line_texts.push_back(l.text);
    for (const Item& it : l.items) {
      if (!it.span) continue;
      if (budget == 0) {
        out.truncated = true;
        continue;
      }
      const mtext::SpanStyle& st = ft.styles[it.span->style];
      TextLayout drawn = mtext::draw_span(*it.span, st, it.x);
      const std::uint64_t cost = 2 * point_count(drawn);
      if (budget < cost) {
        out.truncated = true;
        budget = 0;
        continue;
      }
      budget -= cost;
      drawn.rotate_about(r.insertion, r.rotation, {shift, baselines[k] + v});
      if (!out.pieces.empty() && out.pieces.back().color == st.color) out.pieces.back().layout.append(drawn);
      else out.pieces.push_back({std::move(drawn), st.color});
    }
  }
  const double ex = col == 0 ? 0.0 : col == 1 ? -frame_w / 2 : -frame_w;
  const double c = std::cos(r.rotation), s = std::sin(r.rotation);
  for (const double fx : {ex, ex + frame_w}) {
    for (const double fy : {v, v - frame_h}) {
      const geom::Vec2 p{r.insertion.x + c * fx - s * fy, r.insertion.y + s * fx + c * fy};
      if (!p.is_finite()) continue;
      out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y)};
      out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y)};
    }
  }
  return out;
}

}  // namespace fonts
