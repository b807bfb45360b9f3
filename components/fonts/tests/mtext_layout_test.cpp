#include <gtest/gtest.h>

#include "fonts/mtext_layout.hpp"

namespace {

using namespace fonts;
using namespace fonts::mtext;

std::string plain_of(const MTextRun& r) {
  std::string s;
  for (const auto& sp : r.spans)
    if (const auto* p = std::get_if<TextSpan::Plain>(&sp.content)) s += p->text;
  return s;
}

TEST(MTextFormatting, RunsAndStyles) {
  SpanStyle base;
  base.height = 2.0;
  FormattedText f = parse_formatting("{\\H2x;big} small", base);
  ASSERT_EQ(f.runs.size(), 3u);
  EXPECT_EQ(plain_of(f.runs[0]), "big");
  EXPECT_DOUBLE_EQ(f.styles[f.runs[0].spans[0].style].height, 4.0);
  EXPECT_EQ(f.runs[1].kind, MTextRun::Kind::Space);
  EXPECT_EQ(f.runs[2].spans[0].style, 0u);

  f = parse_formatting("  A", base);
  ASSERT_EQ(f.runs.size(), 3u);
  EXPECT_EQ(f.runs[0].kind, MTextRun::Kind::Space);

  struct ColourCase {
    const char* text;
    SpanColor want;
  };
  for (const ColourCase& c : {ColourCase{"\\C0;x", {}}, ColourCase{"\\C256;x", {}},
                              ColourCase{"\\C1;x", {SpanColor::Kind::Aci, 1}},
                              ColourCase{"\\c16711680;x", {SpanColor::Kind::TrueColor, 0xFF0000}}}) {
    f = parse_formatting(c.text, base);
    EXPECT_EQ(f.styles[f.runs[0].spans[0].style].color, c.want) << c.text;
  }
  for (const char* ignored : {"\\C-1;x", "\\C1.5;x", "\\H0;x", "\\H1e6;x", "\\Hinf;x", "\\W200;x", "\\Q90;x"}) {
    f = parse_formatting(ignored, base);
    EXPECT_EQ(f.runs[0].spans[0].style, 0u) << ignored;
  }
  f = parse_formatting("\\H2X;x", base);
  EXPECT_DOUBLE_EQ(f.styles[f.runs[0].spans[0].style].height, 4.0);

  f = parse_formatting("\\S1^2;\\S12;", base);
  ASSERT_EQ(f.runs.size(), 1u);
  ASSERT_EQ(f.runs[0].spans.size(), 2u);
  EXPECT_EQ(std::get<TextSpan::Stack>(f.runs[0].spans[0].content).separator, U'^');
  const auto& lone = std::get<TextSpan::Stack>(f.runs[0].spans[1].content);
  EXPECT_EQ(lone.numerator, "12");
  EXPECT_EQ(lone.separator, U'/');

  f = parse_formatting("\\X end\\", base);
  EXPECT_EQ(plain_of(f.runs[0]), "\\X");
  EXPECT_EQ(plain_of(f.runs[2]), "end");
  f = parse_formatting("a\\Pb", base);
  EXPECT_EQ(f.runs[1].kind, MTextRun::Kind::Break);
}

TEST(MTextLayout, LinesWrapAndSpacing) {
  TextOutlineRequest r;
  r.height = 2.0;
  TextOutlines o = text_outlines("", r);
  ASSERT_EQ(o.line_texts.size(), 1u);
  EXPECT_TRUE(o.pieces.empty());
  EXPECT_DOUBLE_EQ(o.max.x - o.min.x, 0.0);
  EXPECT_DOUBLE_EQ(o.max.y - o.min.y, 2.0);

  o = text_outlines(" A  B", r);
  ASSERT_EQ(o.line_texts.size(), 1u);
  EXPECT_EQ(o.line_texts[0], "A B");

  // Two lines: frame height 2 + 5/3 × 2.
  o = text_outlines("A\\PB", r);
  EXPECT_EQ(o.line_texts, (std::vector<std::string>{"A", "B"}));
  EXPECT_NEAR(o.max.y - o.min.y, 2.0 + 10.0 / 3.0, 1e-12);

  // A word that does not fit starts a new line.
  const double word = span_width(TextSpan{TextSpan::Plain{"WWW"}, 0}, SpanStyle{StrokeFace{}, {}, 2.0});
  r.width = 2 * word;  // two words and a gap do not fit
  o = text_outlines("WWW WWW WWW", r);
  EXPECT_EQ(o.line_texts.size(), 3u);
  r.width = 3 * word + 3 * space_width(SpanStyle{StrokeFace{}, {}, 2.0});
  EXPECT_EQ(text_outlines("WWW WWW WWW", r).line_texts.size(), 1u);
}

TEST(MTextLayout, AttachmentAndColourPieces) {
  TextOutlineRequest r;
  r.height = 1.0;
  r.insertion = {10, 10};
  r.attachment = 5;
  TextOutlines o = text_outlines("AB", r);
  EXPECT_NEAR((o.min.x + o.max.x) / 2, 10.0, 1e-9);
  EXPECT_NEAR((o.min.y + o.max.y) / 2, 10.0, 1e-9);
  r.attachment = 7;
  o = text_outlines("A\\PB", r);
  EXPECT_NEAR(o.min.y, 10.0, 1e-9);  // the last baseline on the insertion point
  EXPECT_NEAR(o.min.x, 10.0, 1e-9);

  o = text_outlines("{\\C1;a}b{\\C1;c}", r);
  EXPECT_EQ(o.pieces.size(), 3u);
  o = text_outlines("{\\C1;a}{\\C1;b}", r);
  EXPECT_EQ(o.pieces.size(), 1u);
  EXPECT_EQ(o.pieces[0].color, (SpanColor{SpanColor::Kind::Aci, 1}));
}

TEST(MTextLayout, StacksAndDecorations) {
  const SpanStyle st{StrokeFace{}, {}, 1.0};
  const TextSpan frac{TextSpan::Stack{"1", "2", '/'}, 0};
  const double n = span_width(TextSpan{TextSpan::Plain{"1"}, 0}, SpanStyle{StrokeFace{}, {}, 0.7});
  EXPECT_NEAR(span_width(frac, st), 0.2 + n, 1e-12);
  const TextLayout l = draw_span(frac, st, 0.0);
  ASSERT_FALSE(l.strokes.empty());
  EXPECT_EQ(l.strokes.back(), (std::vector<geom::Vec2>{{0, 0.45}, {0.2 + n, 0.45}}));  // the fraction bar
  SpanStyle under = st;
  under.underline = true;
  const TextLayout u = draw_span(TextSpan{TextSpan::Plain{"x"}, 0}, under, 1.0);
  EXPECT_DOUBLE_EQ(u.strokes.back()[0].y, -0.2);
  EXPECT_DOUBLE_EQ(u.strokes.back()[0].x, 1.0);
}

}  // namespace
