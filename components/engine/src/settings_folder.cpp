#include "engine/settings_folder.hpp"

#include <cstdlib>
#include <mutex>

namespace engine {

namespace {
std::mutex g_lock;
std::optional<std::filesystem::path> g_folder;

const char* non_empty(const char* var) {
  const char* v = std::getenv(var);
  return v && *v ? v : nullptr;
}
}  // namespace

void set_settings_folder(std::optional<std::filesystem::path> folder) {
  std::lock_guard guard(g_lock);
  g_folder = std::move(folder);
}

std::optional<std::filesystem::path> settings_folder() {
  std::lock_guard guard(g_lock);
  return g_folder;
}

std::optional<std::filesystem::path> default_settings_folder() {
  if (const char* appdata = non_empty("APPDATA")) return std::filesystem::path(appdata) / "Vellmore";
  if (const char* xdg = non_empty("XDG_CONFIG_HOME")) return std::filesystem::path(xdg) / "Vellmore";
  if (const char* home = non_empty("HOME")) return std::filesystem::path(home) / ".config" / "Vellmore";
  return std::nullopt;
}

}  // namespace engine
