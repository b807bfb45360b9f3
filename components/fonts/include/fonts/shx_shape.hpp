#pragma once
// SHX shapes: small byte programs that move a pen over a grid of vector units. Running one gives
// the polylines it draws and the pen position where it ends (the shape's advance). Hostile or
// cyclic programs are stopped by limits on depth, steps, points, coordinates and scale.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geom/types.hpp"

namespace fonts::shx {

enum class ShxKind : std::uint8_t { Shapes, BigFont, UniFont };

// What the interpreter reads of a font.
class ShapeSource {
 public:
  virtual ~ShapeSource() = default;
  virtual ShxKind kind() const = 0;
  virtual bool dual_orientation() const = 0;  // the font allows vertical text
  virtual double above() const = 0;           // capital height in vector units
  virtual double width() const = 0;           // character width in vector units
  // The byte program of a shape code, or none.
  virtual std::optional<std::span<const std::uint8_t>> shape_bytes(std::uint16_t code) const = 0;
};

struct DecodedShape {
  std::vector<std::vector<geom::Vec2>> polylines;  // two points or more each, vector units
  geom::Vec2 advance;                               // the final pen position; the pen starts at (0, 0)
};

// The shape of a code, drawn for vertical text when `vertical`; none when its program fails.
std::optional<DecodedShape> decode_shape(const ShapeSource& source, std::uint16_t code, bool vertical);

}  // namespace fonts::shx
