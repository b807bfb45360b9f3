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

// The text with every final sigma (U+03C2) written as sigma (U+03C3): both sit on one key.
std::string final_sigma_as_sigma(std::string_view text);

// For a typed line whose Greek-layout reading is `latin`: the replacement line from the user's alias
// file (prefix characters skipped) or a LISP-defined command name, else none.
std::optional<std::string> greek_line_fallback(const Session& session, std::string_view latin);

namespace cmdline {

// The first answer of a typed line and the rest after the blank that ends it (none: one answer).
// A LISP expression in parentheses is one answer however many blanks it holds.
struct Split {
  std::string_view first;
  std::optional<std::string_view> rest;
};
Split split_first_input(std::string_view line);

}  // namespace cmdline
}  // namespace engine
