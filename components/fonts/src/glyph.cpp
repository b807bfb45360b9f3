#include "fonts/glyph.hpp"

#include "freetype.hpp"
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <map>
#include <shared_mutex>
#include <tuple>

#include "fonts/fallback.hpp"
#include "fonts/stroke_font.hpp"

namespace fonts {

namespace {

constexpr double kEm = 1000.0;
constexpr std::size_t kCacheEntries = 39'999;
constexpr std::uint64_t kCachePoints = 8'000'000;

// The font bytes by address and length, the face, how the glyph was asked for, and the value.
using CacheKey = std::tuple<const void*, std::size_t, std::uint32_t, bool, std::uint32_t>;

struct GlyphCache {
  std::shared_mutex lock;
  std::map<CacheKey, GlyphOutlinePtr> glyphs;
  std::uint64_t points = 0;
};

GlyphCache& cache() {
  static GlyphCache c;
  return c;
}

// The collector and the factor from font units to the design scale of 1000 per em: outlines are
// read unscaled, so that no rounding to the font reader's fixed point creeps in.
struct Sink {
  OutlineCollector* collect;
  double scale;
  geom::Vec2 point(const FT_Vector* v) const {
    return {static_cast<double>(v->x) * scale, static_cast<double>(v->y) * scale};
  }
};

int on_move(const FT_Vector* to, void* user) {
  const auto& s = *static_cast<Sink*>(user);
  s.collect->move_to(s.point(to));
  return 0;
}
int on_line(const FT_Vector* to, void* user) {
  const auto& s = *static_cast<Sink*>(user);
  s.collect->line_to(s.point(to));
  return 0;
}
int on_conic(const FT_Vector* c, const FT_Vector* to, void* user) {
  const auto& s = *static_cast<Sink*>(user);
  s.collect->quad_to(s.point(c), s.point(to));
  return 0;
}
int on_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  const auto& s = *static_cast<Sink*>(user);
  s.collect->curve_to(s.point(c1), s.point(c2), s.point(to));
  return 0;
}

double cap_height_of(FT_Face face) {
  const double per_unit = face->units_per_EM > 0 ? kEm / face->units_per_EM : 1.0;
  double h = std::nan("");
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version >= 2 && os2->sCapHeight > 0) h = os2->sCapHeight * per_unit;
  if (!(h > 0 && std::isfinite(h))) {
    const FT_UInt gid = FT_Get_Char_Index(face, U'H');
    if (gid != 0 && FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_BBox box;
      FT_Outline_Get_CBox(&face->glyph->outline, &box);
      h = box.yMax * per_unit;
    }
  }
  if (!(h > 0 && std::isfinite(h))) h = 0.72 * face->ascender * per_unit;
  return std::isnan(h) ? 1.0 : std::max(h, 1.0);
}

GlyphOutline build(const FaceRef& ref, bool by_glyph_id, std::uint32_t value) {
  GlyphOutline g;
  const ft::Library lib;
  const ft::Face f(lib, *ref.data, ref.index);
  if (!f.face) return g;  // no face, glyph 0, not found: not cached either
  g.face = ref;
  g.cap_height = cap_height_of(f.face);
  if (by_glyph_id) {
    g.glyph_id = value;
    g.found = true;
  } else if (f.face->charmap) {
    g.glyph_id = FT_Get_Char_Index(f.face, value);
    g.found = g.glyph_id != 0;
  }
  g.advance = 500.0;
  const double per_unit = f.face->units_per_EM > 0 ? kEm / f.face->units_per_EM : 1.0;
  if (FT_Load_Glyph(f.face, g.glyph_id, FT_LOAD_NO_SCALE) == 0) {
    if (f.face->glyph->metrics.horiAdvance > 0)
      g.advance = static_cast<double>(f.face->glyph->metrics.horiAdvance) * per_unit;
    if (f.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      OutlineCollector collect;
      Sink sink{&collect, per_unit};
      const FT_Outline_Funcs funcs{on_move, on_line, on_conic, on_cubic, 0, 0};
      FT_Outline_Decompose(&f.face->glyph->outline, &funcs, &sink);
      collect.close();
      g.contours = collect.take_contours();
    }
  }
  for (const auto& c : g.contours) g.point_count += c.size();
  return g;
}

}  // namespace

void OutlineCollector::add(geom::Vec2 p) {
  if (overflow_) return;
  if (added_ >= kMaxPoints) {
    overflow_ = true;
    finished_.clear();
    contour_.clear();
    return;
  }
  ++added_;
  contour_.push_back(p);
}

void OutlineCollector::move_to(geom::Vec2 p) {
  close();
  add(p);
}

void OutlineCollector::line_to(geom::Vec2 p) { add(p); }

void OutlineCollector::quad_to(geom::Vec2 c, geom::Vec2 p) {
  const geom::Vec2 s = current();
  for (int i = 1; i <= 6 && !overflow_; ++i) {
    const double t = i / 6.0, u = 1.0 - t;
    add(s * (u * u) + c * (2 * u * t) + p * (t * t));
  }
}

void OutlineCollector::curve_to(geom::Vec2 c1, geom::Vec2 c2, geom::Vec2 p) {
  const geom::Vec2 s = current();
  for (int i = 1; i <= 8 && !overflow_; ++i) {
    const double t = i / 8.0, u = 1.0 - t;
    add(s * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p * (t * t * t));
  }
}

void OutlineCollector::close() {
  if (overflow_) return;
  if (contour_.size() >= 3) {
    if (contour_.back().x != contour_.front().x || contour_.back().y != contour_.front().y)
      contour_.push_back(contour_.front());
    finished_.push_back(std::move(contour_));
  }
  contour_.clear();
}

GlyphOutlinePtr glyph_outline(const FaceRef& face, bool by_glyph_id, std::uint32_t value) {
  if (!face.data) return std::make_shared<const GlyphOutline>();
  const CacheKey key{face.data->data(), face.data->size(), face.index, by_glyph_id, value};
  GlyphCache& c = cache();
  {
    std::shared_lock read(c.lock);
    if (auto it = c.glyphs.find(key); it != c.glyphs.end()) return it->second;
  }
  GlyphOutline built = build(face, by_glyph_id, value);
  if (!built.face) return std::make_shared<const GlyphOutline>(std::move(built));
  auto shared = std::make_shared<const GlyphOutline>(std::move(built));
  std::unique_lock write(c.lock);
  if (c.glyphs.size() > kCacheEntries || c.points + shared->point_count > kCachePoints) {
    c.glyphs.clear();
    c.points = 0;
  }
  auto [it, inserted] = c.glyphs.try_emplace(key, shared);
  if (!inserted) {
    c.points -= it->second->point_count;
    it->second = shared;
  }
  c.points += shared->point_count;
  return shared;
}

GlyphOutlinePtr glyph_with_fallback(const FaceRef& face, char32_t c) {
  GlyphOutlinePtr g = glyph_outline(face, false, c);
  if (g->found || is_white_space(c)) return g;
  if (auto other = fallback_glyph(c)) return *other;
  return g;
}

std::optional<GlyphOutlinePtr> fallback_glyph(char32_t c) {
  auto face = fallback_face(c);
  if (!face) return std::nullopt;
  GlyphOutlinePtr g = glyph_outline(*face, false, c);
  if (!g->found) return std::nullopt;
  return g;
}

double cap_height(const FaceRef& face) {
  if (!face.data) return 1.0;
  const ft::Library lib;
  const ft::Face f(lib, *face.data, face.index);
  return f.face ? cap_height_of(f.face) : 1.0;
}

std::optional<double> descent_ratio(const FaceRef& face) {
  if (!face.data) return std::nullopt;
  const ft::Library lib;
  const ft::Face f(lib, *face.data, face.index);
  if (!f.face || f.face->units_per_EM == 0) return std::nullopt;
  const double descent = static_cast<double>(f.face->descender) * kEm / f.face->units_per_EM;
  const double r = -descent / cap_height_of(f.face);
  if (!std::isfinite(r) || r <= 0.0 || r >= 2.0) return std::nullopt;
  return r;
}

}  // namespace fonts
