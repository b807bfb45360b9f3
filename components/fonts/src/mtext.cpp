// The plain-text reading of MTEXT contents, over the codec's MTEXT tokenizer.
#include "fonts/mtext.hpp"

#include "quill_dxf/mtext.hpp"
#include "quill_dxf/utf8.hpp"

namespace fonts::mtext {

std::string plain_text(std::string_view contents) {
  std::string decoded = quill_dxf::decode_mtext_unicode(contents);
  std::string out;
  out.reserve(decoded.size());
  quill_dxf::MTextTokenizer t(decoded, false);
  while (auto tok = t.next_token()) {
    switch (tok->kind) {
      case quill_dxf::MTextTokenKind::Char:
        if (tok->ch == '~') out += ' ';
        else if (tok->ch != '\r') quill_dxf::utf8::append(out, tok->ch);
        break;
      case quill_dxf::MTextTokenKind::Code:
        if (tok->ch == 'P' || tok->ch == 'N') out += '\n';
        else if (tok->ch == '~') out += ' ';
        else if (tok->ch == '\\' || tok->ch == '{' || tok->ch == '}') quill_dxf::utf8::append(out, tok->ch);
        break;
      case quill_dxf::MTextTokenKind::Stack: {
        quill_dxf::StackedText s = quill_dxf::split_stack(tok->param);
        out += s.upper;
        if (s.separator) quill_dxf::utf8::append(out, *s.separator);
        out += s.lower;
        break;
      }
      default: break;
    }
  }
  return out;
}

}  // namespace fonts::mtext
