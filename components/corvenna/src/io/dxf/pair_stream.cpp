#include "corvenna/io/dxf/pair_stream.hpp"

#include <new>

#include <quill_dxf/read.hpp>

namespace corvenna {

std::expected<DxfPairStream, CadError> DxfPairStream::open(std::string_view bytes, std::uint64_t tag_limit) {
  bool binary = bytes.starts_with(quill_dxf::kBinarySentinel.substr(0, 18));
  try {
    auto tags = quill_dxf::read_tags(bytes, tag_limit);
    if (!tags) return std::unexpected(CadError::parse(tags.error().message()));
    return DxfPairStream(std::move(*tags), !binary);
  } catch (const std::bad_alloc&) {
    return std::unexpected(CadError::parse("out of memory while reading the DXF groups"));
  }
}

}  // namespace corvenna
