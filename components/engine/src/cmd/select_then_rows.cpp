// The rows whose typed command selects objects and then runs the row's operation with them.
#include <optional>

#include "engine/catalog.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/machines.hpp"

namespace engine::cmd {

namespace {

struct SelectThenRow {
  const char* id;
  const char* name;
  const char* own_prompt;  // nullptr: the default selection prompts
  bool repeat;             // acts on each pick until Enter, the prompt kept while removing
};

constexpr SelectThenRow kRows[] = {
    {"layfrz", "LAYFRZ", "Select an object on the layer to be frozen", false},
    {"layoff", "LAYOFF", "Select an object on the layer to be turned off", true},
    {"laylck", "LAYLCK", "Select an object on the layer to be locked", false},
    {"layulk", "LAYULK", "Select an object on the layer to be unlocked", false},
    {"laycur", "LAYCUR", nullptr, false},
    {"aiobjectscaleadd", "AIOBJECTSCALEADD", nullptr, false},
    {"aiobjectscaleremove", "AIOBJECTSCALEREMOVE", nullptr, false},
    {"annoreset", "ANNORESET", nullptr, false},
    {"annoupdate", "ANNOUPDATE", nullptr, false},
    {"dimoverride.clear", "DIMOVERRIDE", nullptr, false},
    {"burst", "BURST", nullptr, false},
    {"region", "REGION", nullptr, false},
    {"draworder.back", "DRAWORDER", nullptr, false},
    {"dimstyle.update", "DIMSTYLE", nullptr, false},
    {"dimreassociate", "DIMREASSOCIATE", nullptr, false},
    {"dimdisassociate", "DIMDISASSOCIATE", nullptr, false},
};

}  // namespace

std::vector<RowBinding> select_then_bindings() {
  std::vector<RowBinding> rows;
  for (const SelectThenRow& r : kRows) {
    RowBinding b;
    b.id = r.id;
    b.make_command = [r](const Session&) -> CmdResult<std::unique_ptr<Command>> {
      // An operation not built yet is refused before anything is selected.
      const CatalogEntry* row = catalog::find(r.id);
      if (!row || !row->built) return std::unexpected(catalog::not_built_error(r.id));
      std::optional<std::string> prompt;
      if (r.own_prompt) prompt = r.own_prompt;
      return std::make_unique<SelectThenOp>(r.id, r.name, std::move(prompt), r.repeat);
    };
    rows.push_back(std::move(b));
  }
  return rows;
}

}  // namespace engine::cmd
