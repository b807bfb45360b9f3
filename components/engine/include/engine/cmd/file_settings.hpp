#pragma once
// Process-wide file settings: the autosave folder and the new-drawing template. Each is kept under
// its own lock, read and written by the system variables.
#include <string>
#include <string_view>

namespace engine::autosave {

// The autosave folder; empty when unset.
std::string save_file_path();
void set_save_file_path(std::string_view path);

}  // namespace engine::autosave

namespace engine::qnew {

// The template path new drawings start from; empty when unset.
std::string template_path();
// Trims the text; a single "." stores an empty path.
void set_template(std::string_view path);

}  // namespace engine::qnew
