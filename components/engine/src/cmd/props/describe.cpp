#include <nlohmann/json.hpp>

#include "engine/cmd/props/builder.hpp"
#include "engine/cmd/props/ops.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::props {

CmdResult<nlohmann::ordered_json> describe_op(Session& session, const nlohmann::ordered_json& args) {
  const OpenDocument* d = session.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  auto handles = ops::target_handles(session, "properties.describe", args);
  if (!handles) return std::unexpected(handles.error());
  std::optional<std::string_view> filter;
  if (args.is_object()) {
    auto it = args.find("type");
    if (it != args.end() && it->is_string()) filter = it->get_ref<const std::string&>();
  }
  return to_json(build_property_sheet(*d->drawing, *handles, filter));
}

}  // namespace engine::props
