#pragma once
// Embedded OLE frames are kept as unknown entities; their corners live in their raw tags.
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "doc/entity_kinds.hpp"

namespace doc {

namespace extents {
// The frame's corners: upper-left (x10, y20) and lower-right (x11, y21), with the position of
// each of the four tags (codes 10, 20, 11, 21) in the list.
struct OleCorners {
  double x10 = 0.0, y20 = 0.0, x11 = 0.0, y21 = 0.0;
  std::array<std::size_t, 4> positions{};
};
// First tag of each corner code outside code-102 groups; absent when one is missing or unreadable.
std::optional<OleCorners> ole_frame_corners(const std::vector<RawTag>& tags);
}  // namespace extents

namespace ole_frame {
// Moves the frame's corner tags (and the copy of the corners in its binary header, when that copy
// matches) through the transform. The frame stays an axis-aligned rectangle; what cannot be
// applied is left as it was.
void transform(std::vector<RawTag>& tags, const geom::Affine2& m);
}  // namespace ole_frame

}  // namespace doc
