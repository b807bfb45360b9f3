#pragma once
// Multiline-text contents as the text engine reads them.
#include <string>
#include <string_view>

namespace fonts::mtext {

// The plain text of MTEXT contents: "\P" and "\N" give line feeds, "~" and "\~" a space, escaped
// "\", "{" and "}" stay as characters, stacked text reads as upper, separator, lower; other
// formatting codes and group braces are dropped, carriage returns removed.
std::string plain_text(std::string_view contents);

}  // namespace fonts::mtext
