#pragma once
// Drawing a scene into an RGBA pixmap, and PNG encoding of pixmaps.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "render/scene.hpp"

namespace render::scene {

struct RasterView {
  geom::Vec2 centre;         // drawing units, at the middle of the image
  double scale = 1.0;        // pixels per drawing unit
  std::uint32_t width = 0;   // pixels, 1 to 16,384
  std::uint32_t height = 0;
};

struct RasterOptions {
  float min_width = 1.0f;        // thinnest line, pixels
  float lineweight_factor = 0.0f;  // pixels per millimetre of lineweight; 0 draws every line at min_width
  std::uint8_t background[3] = {255, 255, 255};
  std::uint8_t opaque = 1;
};

struct Pixmap {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // row after row, top row first, 4 bytes a pixel, not premultiplied
};

inline constexpr std::uint32_t kMaxRasterSide = 16384;

std::expected<Pixmap, std::string> rasterize(const Scene& scene, const RasterView& view, const RasterOptions& options);
std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Pixmap& pixmap);

// A view that fits the box into width × height pixels with a margin of `margin` pixels on every side.
RasterView fit_view(const geom::Extents& box, std::uint32_t width, std::uint32_t height, double margin);

}  // namespace render::scene
