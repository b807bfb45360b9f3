#pragma once
// The text styles of a drawing: their listing, the names objects and styles refer to, and the
// refresh of dimension geometry after a style changes.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing.hpp"
#include "engine/command.hpp"

namespace engine {
class Session;
}

namespace engine::styles {

// The `name` argument as given and the active drawing, taken for editing; the style operations that
// need a name start here.
struct NamedEdit {
  std::string name;
  doc::Drawing* drawing;
};
CmdResult<NamedEdit> named_edit(Session& session, const char* op, const nlohmann::ordered_json& args);

// {current, styles}: every text style with its fields, the current one flagged.
nlohmann::ordered_json text_style_listing(const doc::Drawing& drawing);

// The current text style: TEXTSTYLE when it holds text, else "Standard".
std::string current_text_style(const doc::Drawing& drawing);

// Every text style name that styles, linetypes and objects refer to; duplicates kept.
std::vector<std::string> text_styles_in_use(const doc::Drawing& drawing);

// Drops the generated geometry block of every dimension whose text style is `style`, so it is drawn
// again with the style's new fields.
CmdResult<void> refresh_dimensions_for_text_style(doc::Drawing& drawing, std::string_view style);

}  // namespace engine::styles
