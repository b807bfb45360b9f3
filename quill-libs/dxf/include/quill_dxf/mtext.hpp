#pragma once
// Reading MTEXT contents: Unicode escapes decoded first, then the contents cut into characters,
// groups, formatting codes and stacked text. The kit only classifies; what a code does to the text
// is the text engine's concern.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quill_dxf {

enum class MTextTokenKind : std::uint8_t { Char, GroupOpen, GroupClose, Code, ParamCode, Stack, OtherCode };

struct MTextToken {
  MTextTokenKind kind = MTextTokenKind::Char;
  char32_t ch = 0;        // the character, or the code character after the backslash
  std::string_view param;  // ParamCode and Stack only: a slice of the contents
  friend bool operator==(const MTextToken&, const MTextToken&) = default;
};

class MTextTokenizer {
 public:
  // `contents` must outlive the tokenizer. `stack_escapes`: a backslash protects the next character
  // inside a stacking parameter (layout passes) or not (plain-text conversion).
  MTextTokenizer(std::string_view contents, bool stack_escapes) : text_(contents), stack_escapes_(stack_escapes) {}
  // The next token; none at the end of the contents (also after a lone backslash at the very end).
  std::optional<MTextToken> next_token();

  std::string_view text() const { return text_; }
  std::size_t& position() { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  bool stack_escapes_ = false;
  bool done_ = false;
};

// The parameter from the tokenizer's position up to the next ";" (passed, not included) or the end.
std::string_view read_mtext_param(MTextTokenizer& t, bool escapes);

struct StackedText {
  std::string upper;
  std::string lower;
  std::optional<char32_t> separator;  // '^', '/' or '#'
  friend bool operator==(const StackedText&, const StackedText&) = default;
};
StackedText split_stack(std::string_view param);

// "\U+XXXX" and "\M+nXXXX" turned into characters (escaped when they are a backslash or a brace);
// the contents unchanged when they hold neither.
std::string decode_mtext_unicode(std::string_view contents);

// Appends the character, with a backslash in front of a backslash, "{" or "}".
void push_mtext_escaped(std::string& out, char32_t c);

}  // namespace quill_dxf
