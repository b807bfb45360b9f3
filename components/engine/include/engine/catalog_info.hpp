#pragma once
// One catalogue entry as automation clients and the console program list it.
#include <nlohmann/json_fwd.hpp>

#include "engine/catalog.hpp"

namespace engine::catalog {

// {aliases, disabledReason (only when not enabled), enabled, id, interactive, label, menu, params,
// shortcut}, keys in byte order; availability checked against the session.
nlohmann::ordered_json entry_json(const CatalogEntry& entry, const Session& session);

}  // namespace engine::catalog
