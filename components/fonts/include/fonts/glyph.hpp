#pragma once
// Glyph outlines of outline faces, flattened to polylines in a design scale of 1000 units per em,
// kept in one process-wide cache; and the face metrics text placement needs. A character missing
// from a face is taken from a fallback face.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "fonts/catalog.hpp"
#include "geom/types.hpp"

namespace fonts {

struct GlyphOutline {
  std::vector<std::vector<geom::Vec2>> contours;  // closed, design units
  std::uint64_t point_count = 0;
  double advance = 0.0;     // design units; 500 when the face gives none
  double cap_height = 1.0;  // of the face, at least 1
  std::optional<FaceRef> face;
  std::uint32_t glyph_id = 0;  // 0, the missing-glyph shape, when the character is not mapped
  bool found = false;          // the character was mapped, or the glyph id was given
};
using GlyphOutlinePtr = std::shared_ptr<const GlyphOutline>;

// Flattens the drawing commands of one glyph: quadratic pieces into 6 points, cubic ones into 8.
// A glyph of more than 65,536 points keeps no outline at all.
class OutlineCollector {
 public:
  static constexpr std::uint64_t kMaxPoints = 65'536;
  void move_to(geom::Vec2 p);
  void line_to(geom::Vec2 p);
  void quad_to(geom::Vec2 c, geom::Vec2 p);
  void curve_to(geom::Vec2 c1, geom::Vec2 c2, geom::Vec2 p);
  // Drops a contour of fewer than 3 points, closes the others.
  void close();
  std::vector<std::vector<geom::Vec2>> take_contours() { return std::move(finished_); }
  std::uint64_t points() const { return added_; }
  bool overflowed() const { return overflow_; }

 private:
  void add(geom::Vec2 p);
  geom::Vec2 current() const { return contour_.empty() ? geom::Vec2{} : contour_.back(); }
  std::vector<std::vector<geom::Vec2>> finished_;
  std::vector<geom::Vec2> contour_;
  std::uint64_t added_ = 0;
  bool overflow_ = false;
};

// The glyph for a code point, or for a glyph id when `by_glyph_id`; cached. A face that does not
// open gives an empty outline, not cached.
GlyphOutlinePtr glyph_outline(const FaceRef& face, bool by_glyph_id, std::uint32_t value);
// The face's glyph, or for a character it lacks (white space excepted) the fallback face's.
GlyphOutlinePtr glyph_with_fallback(const FaceRef& face, char32_t c);
// The glyph of the fallback face for the character, when one has it.
std::optional<GlyphOutlinePtr> fallback_glyph(char32_t c);
// Height of capital letters in design units (OS/2, else the top of "H", else 0.72 × ascent), at
// least 1.
double cap_height(const FaceRef& face);
// −descent / cap height, when the face opens and the ratio lies in (0, 2).
std::optional<double> descent_ratio(const FaceRef& face);

}  // namespace fonts
