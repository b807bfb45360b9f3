#include "engine/cmd/annoscale.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/annoscale.hpp"
#include "doc/text_util.hpp"

#include "engine/cmd/bindings.hpp"
#include "engine/session.hpp"

namespace engine::annoscale {

CmdResult<nlohmann::ordered_json> set_all_visible(Session& session, int mode) {
  auto d = session.active_document_mut();
  if (!d) return std::unexpected(d.error());
  doc::HeaderVars& h = (*d)->header;
  std::int64_t value = mode == 1 ? 1 : 0;
  if (mode == 2) {
    const doc::HeaderValue* v = h.get("ANNOALLVISIBLE");
    value = v && v->as_int() == 0 ? 1 : 0;
  }
  h.set("ANNOALLVISIBLE", value);
  return nlohmann::ordered_json{{"annoallvisible", value}};
}

CmdResult<void> set_current(Session& session, std::string_view name) {
  const OpenDocument* open = session.current();
  if (!open) return std::unexpected(CommandError::no_document());
  const std::string_view wanted = doc::trim(name);
  const auto& listed = open->drawing->anno_scales;
  const std::vector<doc::AnnoScale> defaults = listed.empty() ? doc::default_anno_scales() : std::vector<doc::AnnoScale>{};
  for (const auto& scale : listed.empty() ? defaults : listed) {
    if (!doc::iequals(scale.name, wanted)) continue;
    auto d = session.active_document_mut();
    if (!d) return std::unexpected(d.error());
    (*d)->header.set_text("CANNOSCALE", scale.name);
    return {};
  }
  return std::unexpected(CommandError::invalid_params_owned(
      "setvar", fmt::format("`{}` is not an annotation scale of this drawing", wanted)));
}

}  // namespace engine::annoscale

namespace engine::cmd {

std::vector<RowBinding> annoscale_bindings() {
  auto row = [](const char* id, int mode, const char* doc) {
    RowBinding b;
    b.id = id;
    b.params_doc = doc;
    b.run = [mode](Session& s, const nlohmann::ordered_json&) { return annoscale::set_all_visible(s, mode); };
    return b;
  };
  return {
      row("annovisible.current", 0, "{} (ANNOALLVISIBLE 0: annotative objects show only at scales they support)"),
      row("annovisible.all", 1, "{} (ANNOALLVISIBLE 1: every annotative object shows)"),
      row("annovisible.toggle", 2, "{} (toggles ANNOALLVISIBLE)"),
  };
}

}  // namespace engine::cmd
