#pragma once
// Changes of one object found by handle, made in place in a drawing already taken for editing: only the
// store chunk and the record on the path are copied, the rest stays shared with earlier versions.
#include <optional>
#include <string_view>

#include "doc/doc_error.hpp"
#include "doc/drawing.hpp"

namespace engine::inplace {

// Scaling along z about a base elevation, applied after the plane transform.
struct ZScale {
  geom::Affine2 matrix;
  double base = 0.0;
  double factor = 1.0;
};

std::expected<void, doc::DocError> transform_one(doc::Drawing& d, doc::Handle h, const geom::Affine2& m);
// As transform_one, then z scaled about the base elevation and the thickness multiplied by the factor.
std::expected<void, doc::DocError> transform_one_scaled(doc::Drawing& d, doc::Handle h, const ZScale& s);
// A block reference is pointed at the block (and moved to the point when one is given); other kinds stay.
std::expected<void, doc::DocError> retarget_insert(doc::Drawing& d, doc::Handle h, std::string_view block,
                                                   std::optional<geom::Vec2> at);

}  // namespace engine::inplace
