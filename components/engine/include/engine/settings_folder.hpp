#pragma once
// The engine's settings folder: where it keeps what outlives a session (plotter configurations in
// its `plotters` folder, for example). Process-wide; none means nothing is looked up there.
#include <filesystem>
#include <optional>

namespace engine {

void set_settings_folder(std::optional<std::filesystem::path> folder);
std::optional<std::filesystem::path> settings_folder();

// The platform's settings folder for the program: "Vellmore" in the user's application-data folder
// (APPDATA, else XDG_CONFIG_HOME, else ~/.config); none when none of them is set.
std::optional<std::filesystem::path> default_settings_folder();

}  // namespace engine
