#include "quill_dxf/read.hpp"

namespace quill_dxf {

// Binary DXF is not read yet: such a file is refused rather than misread as text.
std::expected<DxfTags, DxfReadError> read_binary(std::string_view, std::uint64_t) {
  return std::unexpected(DxfReadError::not_dxf());
}

}  // namespace quill_dxf
