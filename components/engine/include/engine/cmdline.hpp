#pragma once
// Reading typed command names.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Session;

// The text as it would have been typed with the keyboard switched from a Greek layout to Latin;
// none when it holds no Greek letter or a character the layout cannot have produced.
std::optional<std::string> greek_layout_to_latin(std::string_view text);

// For a typed line whose Greek-layout reading is `latin`: the replacement line from the user's alias
// file (prefix characters skipped) or a LISP-defined command name, else none.
std::optional<std::string> greek_line_fallback(const Session& session, std::string_view latin);

}  // namespace engine
