#pragma once
// Walking ASCII DXF text tag by tag without copying: each tag is a view into the caller's buffer, and
// its value is converted only when a reader asks for it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quill_dxf/tag.hpp"

namespace quill_dxf {

// One tag as it stands in the text: its group code and its value line without the line ending.
struct TagView {
  std::int32_t code = 0;
  std::string_view value;

  ValueKind kind() const { return value_kind(code); }
  // The value as read_tags gives it (escapes decoded, numbers parsed, reals 0.0 when unreadable).
  DxfValue decode() const;
};

// The tags of ASCII DXF text in order. Lines end at CR LF, lone CR or lone LF; blank code lines are
// skipped; a leading UTF-8 byte order mark is ignored. The end-of-file marker is a tag like any other:
// callers that stop there test is_eof_marker themselves.
class TagScanner {
 public:
  enum class Step : std::uint8_t { Tag, End, BadGroupCode, UnexpectedEof };

  explicit TagScanner(std::string_view text);

  // The next tag into `tag`. After BadGroupCode, line() is the bad line's 1-based number and
  // bad_code() its trimmed text; after End or an error every further call repeats the same answer.
  Step next(TagView& tag);

  std::uint64_t line() const { return line_; }
  // Bytes of the text passed so far: after a tag, where the line after its value starts.
  std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }
  std::string_view bad_code() const { return bad_; }

 private:
  // Any code line but the three-column form: the code into `tag` and `q` at its line ending, or false
  // for a blank line (skipped) or a bad one (stop_ set).
  bool slow_code_line(const char*& q, TagView& tag);

  const char* begin_;
  const char* p_;
  const char* end_;
  std::uint64_t line_ = 0;
  std::string_view bad_;
  Step stop_ = Step::Tag;
};

// A real value line as the reader takes it: 0.0 for text that is no number or is not finite.
double real_from_line(std::string_view line);

}  // namespace quill_dxf
