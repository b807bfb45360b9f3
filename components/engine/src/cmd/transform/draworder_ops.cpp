// The catalogue rows of draw order.
#include <array>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/transform/draworder.hpp"
#include "engine/cmd/transform/draworder_command.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;
using draworder::Annotations;
using draworder::Order;

CmdResult<std::vector<doc::Handle>> references(const Session& s, std::string_view op, const Json& args) {
  if (!args.is_object() || !args.contains("reference") || args["reference"].is_null())
    return std::unexpected(CommandError::invalid_params(op, "`reference` (object handles) is required"));
  return ops::target_handles(s, op, Json{{"handles", args["reference"]}});
}

CmdResult<Json> run_order(Session& s, std::string_view op, const Json& args, Order order) {
  auto targets = ops::target_handles(s, op, args);
  if (!targets) return std::unexpected(targets.error());
  std::vector<doc::Handle> refs;
  if (order == Order::Above || order == Order::Under) {
    auto r = references(s, op, args);
    if (!r) return std::unexpected(r.error());
    refs = std::move(*r);
  }
  auto n = draworder::apply(s, *targets, order, refs);
  if (!n) return std::unexpected(n.error());
  return Json{{"moved", *n}};
}

CmdResult<Json> draworder_op(Session& s, const Json& args) {
  Order order = Order::Back;
  if (args.is_object() && args.contains("order") && !args["order"].is_null()) {
    const Json& v = args["order"];
    static constexpr std::array<std::pair<std::string_view, Order>, 4> kNames = {
        {{"front", Order::Front}, {"back", Order::Back}, {"above", Order::Above}, {"under", Order::Under}}};
    const auto it = std::find_if(kNames.begin(), kNames.end(), [&](const auto& n) {
      return v.is_string() && doc::iequals(v.get_ref<const std::string&>(), n.first);
    });
    if (it == kNames.end())
      return std::unexpected(CommandError::invalid_params_owned(
          "draworder", fmt::format("`order` must be \"front\", \"back\", \"above\" or \"under\", got {}", v.dump())));
    order = it->second;
  }
  return run_order(s, "draworder", args, order);
}

CmdResult<Json> texttofront_op(Session& s, const Json& args) {
  Annotations which = Annotations::All;
  if (args.is_object() && args.contains("objects") && !args["objects"].is_null()) {
    const Json& v = args["objects"];
    static constexpr std::array<std::pair<std::string_view, Annotations>, 4> kNames = {
        {{"text", Annotations::Text}, {"dimensions", Annotations::Dimensions}, {"leaders", Annotations::Leaders},
         {"all", Annotations::All}}};
    const auto it = std::find_if(kNames.begin(), kNames.end(), [&](const auto& n) {
      return v.is_string() && doc::iequals(v.get_ref<const std::string&>(), n.first);
    });
    if (it == kNames.end())
      return std::unexpected(CommandError::invalid_params_owned(
          "texttofront",
          fmt::format("`objects` must be \"text\", \"dimensions\", \"leaders\" or \"all\", got {}", v.dump())));
    which = it->second;
  }
  return draworder::bring_annotations_to_front(s, which);
}

CommandMaker command(std::optional<Order> preset) {
  return [preset](const Session&) -> CmdResult<std::unique_ptr<Command>> {
    return std::make_unique<DrawOrderCommand>(preset);
  };
}

JsonOp fixed_annotations(Annotations which) {
  return [which](Session& s, const Json&) { return draworder::bring_annotations_to_front(s, which); };
}

JsonOp plain(const char* op, Order order) {
  return [op, order](Session& s, const Json& args) -> CmdResult<Json> {
    auto r = run_order(s, op, args, order);
    if (!r) return r;
    return Json(nullptr);
  };
}

}  // namespace

std::vector<RowBinding> draworder_bindings() {
  std::vector<RowBinding> rows;
  rows.push_back(op_row("draworder", draworder_op,
                        "{handles?, order?: \"front\"|\"back\"|\"above\"|\"under\" (default back), reference?: [hex] "
                        "(above/under)} → {moved}",
                        command(std::nullopt)));
  rows.push_back(op_row("draworder.front", plain("draworder.front", Order::Front), "{handles?}", command(Order::Front)));
  rows.push_back(op_row("draworder.back", plain("draworder.back", Order::Back), "{handles?}", command(Order::Back)));
  rows.push_back(op_row("draworder.above",
                        [](Session& s, const Json& a) { return run_order(s, "draworder.above", a, Order::Above); },
                        "{handles?, reference: [hex]}", command(Order::Above)));
  rows.push_back(op_row("draworder.under",
                        [](Session& s, const Json& a) { return run_order(s, "draworder.under", a, Order::Under); },
                        "{handles?, reference: [hex]}", command(Order::Under)));
  rows.push_back(op_row("texttofront", texttofront_op,
                        "{objects?: \"text\"|\"dimensions\"|\"leaders\"|\"all\" (default all)} → {moved}"));
  rows.push_back(op_row("texttofront.text", fixed_annotations(Annotations::Text), "{} → {moved}"));
  rows.push_back(op_row("texttofront.dimensions", fixed_annotations(Annotations::Dimensions), "{} → {moved}"));
  rows.push_back(op_row("texttofront.leaders", fixed_annotations(Annotations::Leaders), "{} → {moved}"));
  rows.push_back(op_row("texttofront.all", fixed_annotations(Annotations::All), "{} → {moved}"));
  rows.push_back(op_row("hatchtoback", [](Session& s, const Json&) { return draworder::hatches_to_back(s); }, "{} → {moved}"));
  return rows;
}

}  // namespace engine::cmd
