#pragma once
// Reading one typed answer at a prompt: point modifiers, overrides, keywords, typed coordinates,
// direct distance entry, or plain text.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/command_error.hpp"
#include "engine/lisp/value.hpp"
#include "engine/settings.hpp"
#include "geom/types.hpp"

namespace engine {

class Session;

struct FilterAxes {
  bool x = false;
  bool y = false;
  bool z = false;
  friend bool operator==(const FilterAxes&, const FilterAxes&) = default;
};

// Reads one answer and hands it to the running command (or keeps a modifier for the next point).
CmdResult<void> read_point_input(Session& session, std::string_view text, bool lisp_allowed);

// Hands a LISP value typed at a prompt to it: a number or text is read again as typed text, a list of
// two or three numbers is a point of the current UCS, nil answers nothing; anything else prints
// "Invalid input: " and the value.
CmdResult<void> answer_lisp_value(Session& session, const lisp::LispValue& value);

// The OSMODE bits of an object-snap name or its beginning (at least 3 letters); 0 for "none".
std::optional<std::uint32_t> parse_snap_keyword(std::string_view text);
// ".x", ".y", ".z", ".xy", ".xz" or ".yz".
std::optional<FilterAxes> parse_point_filter(std::string_view text);
// The cursor moved onto the nearer of the two axes through the base turned by `angle`.
geom::Vec2 ortho_project(geom::Vec2 base, geom::Vec2 cursor, double angle);
// The ortho constraint of the drafting settings, isometric planes included.
geom::Vec2 drafting_constrain(const Settings& drafting, geom::Vec2 base, geom::Vec2 cursor);

}  // namespace engine
