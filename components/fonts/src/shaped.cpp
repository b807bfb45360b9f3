#include "fonts/shaped.hpp"

#include <hb-ot.h>
#include <hb.h>

#include <map>
#include <memory>
#include <tuple>

#include "brackets.hpp"
#include "fonts/arabic.hpp"
#include "fonts/bidi.hpp"
#include "fonts/fallback.hpp"
#include "fonts/glyph.hpp"
#include "fonts/outline_text.hpp"
#include "fonts/stroke_font.hpp"
#include "text_params.hpp"

#include <unicode/uchar.h>

namespace fonts {

namespace {

constexpr std::size_t kMaxChars = 10'000;
constexpr std::uint64_t kOutlineBudget = 8'000'000;
constexpr std::size_t kMaxClusterChars = 32;

bool is_thai(char32_t c) { return c >= 0xE00 && c <= 0xE7F; }

// One face opened for shaping: HarfBuzz objects over the shared font bytes.
struct HbFace {
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  double per_unit = 1.0;  // to a 1000-unit em
  bool positional = false;  // GSUB lists init, medi or fina
  explicit HbFace(const FaceRef& ref) {
    blob = hb_blob_create(reinterpret_cast<const char*>(ref.data->data()), static_cast<unsigned>(ref.data->size()),
                          HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    face = hb_face_create(blob, ref.index);
    font = hb_font_create(face);
    const unsigned upem = hb_face_get_upem(face);
    per_unit = 1000.0 / (upem == 0 ? 1 : upem);
    hb_tag_t tags[64];
    unsigned start = 0, count = 64;
    while (true) {
      count = 64;
      const unsigned total = hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, start, &count, tags);
      for (unsigned i = 0; i < count; ++i) {
        positional = positional || tags[i] == HB_TAG('i', 'n', 'i', 't') || tags[i] == HB_TAG('m', 'e', 'd', 'i') ||
                     tags[i] == HB_TAG('f', 'i', 'n', 'a');
      }
      start += count;
      if (count == 0 || start >= total) break;
    }
  }
  ~HbFace() {
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
  HbFace(const HbFace&) = delete;
  HbFace& operator=(const HbFace&) = delete;
  bool has(char32_t c) const {
    hb_codepoint_t g = 0;
    return hb_font_get_nominal_glyph(font, c, &g) && g != 0;
  }
  std::optional<hb_codepoint_t> glyph_of(char32_t c) const {
    hb_codepoint_t g = 0;
    if (!hb_font_get_nominal_glyph(font, c, &g)) return std::nullopt;
    return g;
  }
};

// The faces met while laying out one line, opened once each.
class Faces {
 public:
  const HbFace& get(const FaceRef& ref) {
    auto& slot = open_[{ref.data.get(), ref.index}];
    if (!slot) slot = std::make_unique<HbFace>(ref);
    return *slot;
  }

 private:
  std::map<std::pair<const FontBytes*, std::uint32_t>, std::unique_ptr<HbFace>> open_;
};

enum class Kind : std::uint8_t { Stroke, Missing, ZeroWidth, Outline };

struct Segment {
  Kind kind;
  std::optional<FaceRef> face;
  std::size_t first, end;
};

struct Params {
  double h, w, s, u;
};

std::vector<Segment> segments_of(const std::vector<TextChar>& chars, const bidi::VisualRun& run,
                                 const std::optional<FaceRef>& primary, Faces& faces) {
  std::vector<Segment> out;
  for (std::size_t i = run.first; i < run.end; ++i) {
    const char32_t c = chars[i].code_point;
    Kind kind;
    std::optional<FaceRef> face;
    const Segment* prev = out.empty() ? nullptr : &out.back();
    const std::optional<FaceRef> prev_face =
        prev && prev->kind == Kind::Outline ? prev->face : std::optional<FaceRef>{};
    if (prev_face && (stroke_font::is_zero_width(c) || u_charDirection(static_cast<UChar32>(c)) == U_DIR_NON_SPACING_MARK)) {
      kind = Kind::Outline;
      face = prev_face;
    } else if (stroke_font::is_zero_width(c)) {
      kind = Kind::ZeroWidth;
    } else if (!primary) {
      if (is_white_space(c) || stroke_font::glyph(c)) {
        kind = Kind::Stroke;
      } else if (prev_face && faces.get(*prev_face).has(c)) {
        kind = Kind::Outline;
        face = prev_face;
      } else if (auto f = fallback_face(c)) {
        kind = Kind::Outline;
        face = f;
      } else {
        kind = Kind::Missing;
      }
    } else {
      kind = Kind::Outline;
      if (is_white_space(c) || faces.get(*primary).has(c)) face = primary;
      else if (prev_face && faces.get(*prev_face).has(c)) face = prev_face;
      else if (auto f = fallback_face(c)) face = f;
      else face = primary;
    }
    if (prev && prev->kind == kind && prev->face == face) {
      out.back().end = i + 1;
    } else {
      out.push_back({kind, face, i, i + 1});
    }
  }
  if (run.right_to_left) std::reverse(out.begin(), out.end());
  return out;
}

void draw_simple(TextLayout& out, std::vector<CharExtent>& extents, const std::vector<TextChar>& chars,
                 const Segment& seg, bool rtl, const Params& p, double& pen) {
  std::vector<std::size_t> order;
  for (std::size_t i = seg.first; i < seg.end; ++i) order.push_back(i);
  if (rtl) std::reverse(order.begin(), order.end());
  for (std::size_t i : order) {
    const char32_t c = rtl ? mirrored_bracket(chars[i].code_point) : chars[i].code_point;
    double factor = 0.9333333333333332;
    if (auto g = stroke_font::glyph(c)) {
      stroke_font::place_glyph_strokes(out, *g, pen, p.u, p.w, p.s);
      factor = (g->advance + 1.6) / 6.0;
    } else if (is_white_space(c)) {
      factor = 2.0 / 3.0;
    } else {
      stroke_font::push_missing_box(out, pen, p.h, p.u * p.w);
    }
    const double next = pen + factor * p.h * p.w;
    extents.push_back({pen, next, chars[i].underline, chars[i].overline});
    pen = next;
  }
}

void draw_outline(TextLayout& out, std::vector<CharExtent>& extents, const std::vector<TextChar>& chars,
                  const Segment& seg, bool rtl, const Params& p, Faces& faces, std::uint64_t& budget, double& pen) {
  const FaceRef& ref = *seg.face;
  const HbFace& hb = faces.get(ref);
  std::vector<char32_t> cps;
  for (std::size_t i = seg.first; i < seg.end; ++i) cps.push_back(chars[i].code_point);
  std::vector<std::pair<char32_t, std::size_t>> shaped_input;
  const bool arabic = std::any_of(cps.begin(), cps.end(), [](char32_t c) { return c >= 0x600 && c <= 0x8FF; });
  if (arabic && !hb.positional) {
    shaped_input = arabic::presentation_forms(cps, [&](char32_t c) { return hb.has(c); });
  } else {
    for (std::size_t k = 0; k < cps.size(); ++k) shaped_input.emplace_back(cps[k], k);
  }
  hb_buffer_t* buf = hb_buffer_create();
  for (const auto& [c, src] : shaped_input) hb_buffer_add(buf, c, static_cast<unsigned>(src));
  hb_buffer_set_content_type(buf, HB_BUFFER_CONTENT_TYPE_UNICODE);
  hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(buf);
  hb_shape(hb.font, buf, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);

  // Left to right: each glyph gets the character of its cluster that it draws.
  std::vector<std::optional<char32_t>> code_of(n);
  if (!rtl) {
    for (unsigned g = 0; g < n;) {
      const unsigned cluster = info[g].cluster;
      unsigned next = g;
      while (next < n && info[next].cluster == cluster) ++next;
      const std::size_t stop = next < n ? info[next].cluster : cps.size();
      std::vector<char32_t> remaining;
      for (std::size_t k = cluster; k < stop && k < cps.size(); ++k) remaining.push_back(cps[k]);
      for (unsigned k = g; k < next; ++k) {
        if (remaining.empty()) break;
        auto hit = remaining.end();
        if (remaining.size() <= kMaxClusterChars)
          hit = std::find_if(remaining.begin(), remaining.end(), [&](char32_t c) { return hb.glyph_of(c) == info[k].codepoint; });
        if (hit == remaining.end()) hit = remaining.begin();
        code_of[k] = *hit;
        remaining.erase(hit);
      }
      g = next;
    }
  }
  for (unsigned k = 0; k < n; ++k) {
    const GlyphOutlinePtr g = glyph_outline(ref, true, info[k].codepoint);
    const double c = g->cap_height;
    const double scale = p.w * p.h / c;
    const double dy = pos[k].y_offset * hb.per_unit * p.h / c;
    const double x = pen + pos[k].x_offset * hb.per_unit * scale;
    if (g->point_count <= budget) {
      budget -= g->point_count;
      auto contours = place_glyph_contours(*g, x, 0.0, p.h / c, p.w, p.s);
      for (auto& contour : contours)
        for (auto& q : contour) q = q + geom::Vec2{p.s * dy, dy};
      std::optional<GlyphPlacement> placement;
      if (code_of[k] && !is_white_space(*code_of[k]))
        placement = GlyphPlacement::new_(*g, *code_of[k], {x + p.s * dy, dy}, p.h / c, p.w, p.s);
      out.push_glyph(std::move(contours), std::move(placement));
    }
    const double next = pen + pos[k].x_advance * hb.per_unit * scale;
    const TextChar& src = chars[seg.first + std::min<std::size_t>(info[k].cluster, cps.size() - 1)];
    extents.push_back({pen, next, src.underline, src.overline});
    pen = next;
  }
  hb_buffer_destroy(buf);
}

}  // namespace

bool needs_shaping(std::string_view text) {
  for (const TextChar& tc : decode_text(text))
    if (bidi::is_right_to_left(tc.code_point) || is_thai(tc.code_point)) return true;
  return false;
}

std::optional<TextLayout> layout_shaped(const std::optional<FaceRef>& primary, std::string_view text, double height,
                                        double width_factor, double oblique, Direction direction) {
  const std::vector<TextChar> chars = decode_text(text);
  if (chars.empty() || chars.size() > kMaxChars) return std::nullopt;
  const double h = sane_height(height), w = sane_width_factor(width_factor);
  const Params p{h, w, slant_of(oblique), h / 6.0};
  std::u32string cps;
  for (const auto& tc : chars) cps += tc.code_point;
  const std::uint8_t hint = direction == Direction::LeftToRight    ? bidi::kLeftToRight
                            : direction == Direction::RightToLeft ? bidi::kRightToLeft
                                                                  : bidi::kAutomatic;
  Faces faces;
  TextLayout out;
  std::vector<CharExtent> extents;
  double pen = 0.0;
  std::uint64_t budget = kOutlineBudget;
  std::optional<Kind> last_drawn;
  for (const auto& run : bidi::visual_runs(cps, hint)) {
    for (const Segment& seg : segments_of(chars, run, primary, faces)) {
      switch (seg.kind) {
        case Kind::ZeroWidth: continue;
        case Kind::Stroke:
        case Kind::Missing: draw_simple(out, extents, chars, seg, run.right_to_left, p, pen); break;
        case Kind::Outline: draw_outline(out, extents, chars, seg, run.right_to_left, p, faces, budget, pen); break;
      }
      last_drawn = seg.kind;
    }
  }
  for (auto& seg : text_decorations(extents, h)) out.strokes.push_back(std::move(seg));
  out.width = pen;
  if (last_drawn == Kind::Stroke || last_drawn == Kind::Missing) out.width = std::max(pen - 1.6 * p.u * w, 0.0);
  return out;
}

}  // namespace fonts
