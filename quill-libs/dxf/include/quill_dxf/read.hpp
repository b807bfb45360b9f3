#pragma once
// Reading the bytes of a DXF file into its list of group-code tags.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quill_dxf/codepage.hpp"
#include "quill_dxf/tag.hpp"

namespace quill_dxf {

// Why DXF bytes could not be read; message() is the text the user sees.
struct DxfReadError {
  enum class Kind : std::uint8_t { NotDxf, BadGroupCode, UnexpectedEof, TooManyTags, OutOfMemory };
  Kind kind = Kind::NotDxf;
  std::uint64_t line = 0;   // BadGroupCode
  std::string code_text;    // BadGroupCode: the code line as read, trimmed
  std::uint64_t count = 0;  // TooManyTags, OutOfMemory
  std::uint64_t limit = 0;  // TooManyTags

  static DxfReadError not_dxf() { return {Kind::NotDxf, 0, {}, 0, 0}; }
  static DxfReadError bad_group_code(std::uint64_t line, std::string text) {
    return {Kind::BadGroupCode, line, std::move(text), 0, 0};
  }
  static DxfReadError unexpected_eof() { return {Kind::UnexpectedEof, 0, {}, 0, 0}; }
  static DxfReadError too_many_tags(std::uint64_t count, std::uint64_t limit) {
    return {Kind::TooManyTags, 0, {}, count, limit};
  }
  static DxfReadError out_of_memory(std::uint64_t count) { return {Kind::OutOfMemory, 0, {}, count, 0}; }

  std::string message() const;
  friend bool operator==(const DxfReadError&, const DxfReadError&) = default;
};

inline constexpr std::uint64_t kDefaultTagLimit = 100'000'000;

// The lines of a text: (0-based index, line without its ending). Lines end at CR LF, lone CR or lone LF;
// a final line ending yields no extra empty line.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}
  std::optional<std::pair<std::size_t, std::string_view>> next();

 private:
  std::string_view rest_;
  std::size_t index_ = 0;
};

// VELLMORE_MAX_DXF_TAGS, read anew on each call; 100,000,000 when absent or not a positive count.
std::uint64_t tag_limit();

// The tags of a DXF file (ASCII or binary), in file order, ending with 0/EOF when the file has one.
std::expected<DxfTags, DxfReadError> read_tags(std::string_view bytes, std::uint64_t limit);

// The number of code/value line pairs of undecoded ASCII DXF bytes, up to and including 0/EOF.
std::uint64_t count_tags(std::string_view bytes);

// Whether a code 0 value is the end-of-file marker ("EOF", blanks after it allowed). Nothing after
// the marker is read.
bool is_eof_marker(std::string_view value);

// The ASCII parser over decoded text; `count` is the pre-counted number of tags (for reserving).
std::expected<DxfTags, DxfReadError> parse_text(std::string_view text, std::uint64_t limit, std::uint64_t count);

// The value that one ASCII value line gives under a group code (escapes decoded in text).
DxfValue value_from_line(std::int32_t code, std::string_view line);

// Binary DXF after its 22-byte sentinel. A file whose multi-byte code page texts turn out to be a mix
// of UTF-8 and code page bytes is read a second time with every such text taken in the code page.
std::expected<DxfTags, DxfReadError> read_binary(std::string_view bytes, std::uint64_t limit);

// How the texts of one pass over a binary file are decoded; follows $ACADVER and $DWGCODEPAGE as they come.
struct BinaryTextState {
  enum class Expect : std::uint8_t { Nothing, AcadVer, DwgCodePage };
  std::optional<CodePage> code_page;  // none until $DWGCODEPAGE names a known one
  bool version_is_utf8 = false;       // $ACADVER is AC1021 or later
  bool forced = false;                // multi-byte code page texts never taken as UTF-8
  bool saw_utf8 = false;              // a non-ASCII multi-byte code page text was valid UTF-8
  bool saw_other = false;             // ... or was not
  Expect expect = Expect::Nothing;    // which header value the next text carries
};

// One pass over the bytes after the sentinel: one-byte or two-byte group codes, told from the first bytes.
std::expected<DxfTags, DxfReadError> parse_binary(std::string_view bytes, std::uint64_t limit,
                                                  BinaryTextState& state);

// The text of one binary text value (escapes not yet decoded); notes the header variables it passes.
std::string decode_binary_text(BinaryTextState& state, std::int32_t code, std::string_view bytes);

// The 22 bytes that open a binary DXF file.
inline constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

}  // namespace quill_dxf
