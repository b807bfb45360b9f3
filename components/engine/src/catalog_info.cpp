#include "engine/catalog_info.hpp"

#include <nlohmann/json.hpp>

#include "engine/session.hpp"

namespace engine::catalog {

nlohmann::ordered_json entry_json(const CatalogEntry& entry, const Session& session) {
  const std::optional<std::string> reason = entry.available ? entry.available(session) : std::nullopt;
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["aliases"] = entry.aliases;
  if (reason) o["disabledReason"] = *reason;
  o["enabled"] = !reason.has_value();
  o["id"] = entry.id;
  o["interactive"] = static_cast<bool>(entry.make_command);
  o["label"] = entry.title;
  o["menu"] = entry.menu_path;
  o["params"] = entry.params_doc;
  o["shortcut"] = entry.shortcut ? nlohmann::ordered_json(*entry.shortcut) : nlohmann::ordered_json(nullptr);
  return o;
}

}  // namespace engine::catalog
