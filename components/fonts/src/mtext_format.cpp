// Reading MTEXT inline formatting codes into styled runs.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "fonts/lookup.hpp"
#include "fonts/mtext_layout.hpp"
#include "quill_dxf/mtext.hpp"
#include "quill_dxf/utf8.hpp"

namespace fonts::mtext {

namespace {

constexpr std::size_t kMaxRuns = 200'000;
constexpr std::size_t kMaxStyles = 100'000;
constexpr std::size_t kMaxGroupDepth = 256;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<double> parse_real(std::string_view s) {
  s = trim(s);
  if (s.starts_with('+')) s.remove_prefix(1);
  double v = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size() || s.empty() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::uint64_t> parse_whole(std::string_view s, std::uint64_t max) {
  s = trim(s);
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty() || !std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || v > max) return std::nullopt;
  return v;
}

// A value with an optional trailing "x" marking it relative.
std::optional<std::pair<double, bool>> scaled(std::string_view s) {
  s = trim(s);
  const bool relative = s.ends_with('x') || s.ends_with('X');
  if (relative) s.remove_suffix(1);
  const auto v = parse_real(s);
  if (!v) return std::nullopt;
  return std::pair{*v, relative};
}

FontFace face_for(std::string_view arg) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t bar = arg.find('|', start);
    parts.push_back(arg.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  const std::string name(trim(parts[0]));
  bool bold = false, italic = false;
  for (std::size_t i = 1; i < parts.size(); ++i) bold |= parts[i] == "b1", italic |= parts[i] == "i1";
  if (bold || italic) {
    const std::string word = bold && italic ? "bold italic" : bold ? "bold" : "italic";
    std::string joined = word;
    std::erase(joined, ' ');
    for (const std::string& candidate : {name + " " + word, name + "-" + joined, name + (bold ? "bd" : "i")}) {
      if (auto f = find_outline_face(candidate)) return OutlineFace{*f};
    }
  }
  return load_face(name, "", false);
}

}  // namespace

FormattedText parse_formatting(std::string_view contents, const SpanStyle& base) {
  FormattedText out;
  out.styles.push_back(base);
  std::size_t current = 0;
  std::vector<std::size_t> saved;
  std::vector<TextSpan> word;
  auto end_word = [&] {
    if (word.empty()) return;
    out.runs.push_back({MTextRun::Kind::Word, std::move(word), 0});
    word.clear();
  };
  auto append_char = [&](char32_t c) {
    if (!word.empty() && word.back().style == current) {
      if (auto* p = std::get_if<TextSpan::Plain>(&word.back().content)) {
        quill_dxf::utf8::append(p->text, c);
        return;
      }
    }
    TextSpan s{TextSpan::Plain{}, current};
    quill_dxf::utf8::append(std::get<TextSpan::Plain>(s.content).text, c);
    word.push_back(std::move(s));
  };
  auto plain = [&](char32_t c) {
    if (c == '\n') {
      end_word();
      out.runs.push_back({MTextRun::Kind::Break, {}, current});
    } else if (c == ' ') {
      end_word();
      out.runs.push_back({MTextRun::Kind::Space, {}, current});
    } else if (c != '\r') {
      append_char(c);
    }
  };
  auto derive = [&](auto&& change) {
    if (out.styles.size() >= kMaxStyles) return;
    SpanStyle s = out.styles[current];
    change(s);
    out.styles.push_back(std::move(s));
    current = out.styles.size() - 1;
  };
  const double base_h = base.height;
  const double max_h = std::isfinite(1000 * base_h) ? 1000 * base_h : std::numeric_limits<double>::max();

  quill_dxf::MTextTokenizer t(contents, true);
  while (auto tok = t.next_token()) {
    if (out.runs.size() > kMaxRuns) break;
    using K = quill_dxf::MTextTokenKind;
    switch (tok->kind) {
      case K::GroupOpen:
        if (saved.size() < kMaxGroupDepth) saved.push_back(current);
        break;
      case K::GroupClose:
        if (!saved.empty()) current = saved.back(), saved.pop_back();
        break;
      case K::Char: plain(tok->ch); break;
      case K::Code:
        switch (tok->ch) {
          case 'L': derive([](SpanStyle& s) { s.underline = true; }); break;
          case 'l': derive([](SpanStyle& s) { s.underline = false; }); break;
          case 'O': derive([](SpanStyle& s) { s.overline = true; }); break;
          case 'o': derive([](SpanStyle& s) { s.overline = false; }); break;
          case 'N':
          case 'P': plain('\n'); break;
          case '~': append_char(0xA0); break;
          case '\\':
          case '{':
          case '}': append_char(tok->ch); break;
          default: break;
        }
        break;
      case K::ParamCode: {
        const std::string_view arg = tok->param;
        switch (tok->ch) {
          case 'A':
            if (const auto v = parse_whole(arg, 2)) derive([&](SpanStyle& s) { s.stack_align = static_cast<std::uint8_t>(*v); });
            break;
          case 'C':
            if (const auto v = parse_whole(arg, 65535)) {
              derive([&](SpanStyle& s) {
                s.color = *v >= 1 && *v <= 255 ? SpanColor{SpanColor::Kind::Aci, static_cast<std::uint32_t>(*v)} : SpanColor{};
              });
            }
            break;
          case 'c':
            if (const auto v = parse_whole(arg, 0xFFFFFFFFull))
              derive([&](SpanStyle& s) { s.color = {SpanColor::Kind::TrueColor, static_cast<std::uint32_t>(*v & 0xFFFFFF)}; });
            break;
          case 'H':
            if (const auto v = scaled(arg); v && v->first > 0 && v->first < 1e6) {
              derive([&](SpanStyle& s) {
                s.height = v->second ? std::clamp(s.height * v->first, 0.001 * base_h, max_h) : v->first;
              });
            }
            break;
          case 'W':
            if (const auto v = scaled(arg); v && v->first > 0.01 && v->first < 100) {
              derive([&](SpanStyle& s) {
                s.width_factor = v->second ? std::clamp(s.width_factor * v->first, 0.01, 100.0) : v->first;
              });
            }
            break;
          case 'Q':
            if (const auto v = parse_real(arg); v && std::fabs(*v) < 85)
              derive([&](SpanStyle& s) { s.oblique = *v * std::numbers::pi / 180.0; });
            break;
          case 'F':
          case 'f':
            if (!trim(arg.substr(0, arg.find('|'))).empty()) {
              FontFace f = face_for(arg);
              derive([&](SpanStyle& s) { s.face = std::move(f); });
            }
            break;
          default: break;  // \T tracking and \p paragraphs change nothing here
        }
        break;
      }
      case K::Stack: {
        quill_dxf::StackedText s = quill_dxf::split_stack(tok->param);
        if (!s.separator) s.separator = '/';
        word.push_back({TextSpan::Stack{std::move(s.upper), std::move(s.lower), *s.separator}, current});
        break;
      }
      case K::OtherCode:
        append_char('\\');
        plain(tok->ch);
        break;
    }
  }
  end_word();
  return out;
}

}  // namespace fonts::mtext
