#pragma once
// The user's command aliases, loaded from an alias file; process-wide, under a lock.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine::aliases {

// The command text the loaded alias file maps a lower-cased name to (exact key), or none.
std::optional<std::string> lookup_user_alias(std::string_view lowered);
// Replaces the whole map (keys lower-cased).
void set_user_aliases(std::map<std::string, std::string> aliases);
std::map<std::string, std::string> user_aliases();

}  // namespace engine::aliases
