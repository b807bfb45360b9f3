#pragma once
// The source of group-code pairs for the library's DXF reader: the tags of an ASCII or binary DXF
// file (decoded by the shared codec) with one pair of push-back and the position for diagnostics.
#include <cstdint>
#include <expected>
#include <string_view>

#include <quill_dxf/tag.hpp>

#include "corvenna/cad_error.hpp"
#include "corvenna/handle.hpp"

namespace corvenna {

struct StreamLocation {
  std::uint64_t pair_index = 0;  // 0-based index of the pair
  std::uint64_t line = 0;        // 1-based line of its group code in ASCII input, 0 for binary
};

class DxfPairStream {
 public:
  // Reads the tags of the bytes; a file the codec cannot read is a Parse error with its message.
  static std::expected<DxfPairStream, CadError> open(std::string_view bytes, std::uint64_t tag_limit);
  explicit DxfPairStream(quill_dxf::DxfTags tags, bool ascii = true) : tags_(std::move(tags)), ascii_(ascii) {}

  // The next pair, or null at the end of the stream.
  const quill_dxf::DxfTag* next() {
    if (pos_ >= tags_.size()) return nullptr;
    return &tags_[pos_++];
  }
  const quill_dxf::DxfTag* peek() const { return pos_ < tags_.size() ? &tags_[pos_] : nullptr; }
  // Gives the last pair back to the stream.
  void push_back() {
    if (pos_ > 0) --pos_;
  }
  bool at_end() const { return pos_ >= tags_.size(); }
  StreamLocation location() const { return {pos_, ascii_ ? pos_ * 2 + 1 : 0}; }
  std::size_t size() const { return tags_.size(); }
  const quill_dxf::DxfTags& tags() const { return tags_; }

 private:
  quill_dxf::DxfTags tags_;
  std::size_t pos_ = 0;
  bool ascii_ = true;
};

// Value helpers of the readers: text of a pair, a handle (0 when not a handle), numbers.
inline Handle pair_handle(const quill_dxf::DxfTag& t) {
  auto h = parse_handle(t.value.is_text() ? t.value.str() : std::string_view(t.value.to_text()));
  return h.value_or(0);
}

}  // namespace corvenna
