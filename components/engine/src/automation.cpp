#include "engine/automation.hpp"

#include <algorithm>
#include <array>

#include "engine/catalog.hpp"

namespace engine::automation {

namespace {
thread_local bool t_automation = false;

// Commands that reach files or folders: served only under the automation file-access roots.
constexpr std::array<std::string_view, 53> kFileRooted = {
    "-linetype", "-plottermanager", "-wblock", "-xref",     "aliasedit",  "appload",      "attach",
    "blocklibimport", "blocklibrary", "audit", "compare",   "compareexport", "dataextraction", "datalink",
    "datalinkupdate", "eattext",   "export",  "exportpdf",  "hatch",      "hatch.patterns", "image",
    "imageattach", "import",      "insert",  "layout",     "layout.saveas", "linetype",   "lisp",
    "minsert",    "new",          "open",    "options",    "pagesetup",  "pdfbook",      "plot",
    "plotstyle",  "plottermanager", "preview", "publish",  "qsave",      "recover",      "reinit",
    "saveas",     "script",       "setvar",  "share",      "stylesmanager", "tableexport", "wblock",
    "xattach",    "xbind",        "xopen",   "xref",
};
}  // namespace

ContextGuard::ContextGuard() : previous_(t_automation) { t_automation = true; }
ContextGuard::~ContextGuard() { t_automation = previous_; }

bool in_automation_context() { return t_automation; }

std::optional<std::string> allow_list(std::string_view id) {
  if (!t_automation) return std::nullopt;
  if (id == "blocklibraries")
    return "automation command refused: it keeps its list of libraries in the settings folder, which is the "
           "server's own";
  if (id == "drawingrecovery")
    return "automation command refused: it works on the autosave folder (SAVEFILEPATH), which is the server's own";
  if (std::find(kFileRooted.begin(), kFileRooted.end(), id) != kFileRooted.end()) return std::nullopt;
  // Every other catalogue row is classified as safe for automation.
  if (catalog::find(id)) return std::nullopt;
  return "automation command refused: it is not classified for the automation roots";
}

}  // namespace engine::automation
