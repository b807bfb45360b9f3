// The undo and redo rows: one step, or a counted run of steps, of the current drawing.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/bindings.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {

constexpr std::int64_t kMaxCount = 2000;

CmdResult<std::int64_t> step_count(std::string_view op, const nlohmann::ordered_json& args) {
  if (!args.is_object() || !args.contains("count")) return 1;
  const auto& c = args["count"];
  if (!c.is_number_integer() || c.get<std::int64_t>() < 1 || c.get<std::int64_t>() > kMaxCount)
    return std::unexpected(
        CommandError::invalid_params(op, fmt::format("`count` must be a whole number from 1 to {}", kMaxCount)));
  return c.get<std::int64_t>();
}

// Undoes or redoes up to `count` steps; answers the labels of the steps moved, newest first.
JsonOp steps_op(std::string op, bool undo) {
  return [op = std::move(op), undo](Session& s, const nlohmann::ordered_json& args) -> CmdResult<nlohmann::ordered_json> {
    auto count = step_count(op, args);
    if (!count) return std::unexpected(count.error());
    nlohmann::ordered_json labels = nlohmann::ordered_json::array();
    for (std::int64_t i = 0; i < *count; ++i) {
      auto moved = undo ? s.undo_one() : s.redo_one();
      if (!moved) return std::unexpected(moved.error());
      if (!*moved) break;
      labels.push_back(**moved);
    }
    std::string message;
    if (labels.empty()) {
      message = undo ? "Nothing to undo." : "Nothing to redo.";
    } else {
      for (const auto& l : labels) message += (message.empty() ? "" : "\n") + l.get<std::string>();
    }
    return nlohmann::ordered_json{{undo ? "undone" : "redone", std::move(labels)}, {"message", std::move(message)}};
  };
}

RowBinding row(const char* id, bool undo, const char* doc) {
  RowBinding b;
  b.id = id;
  b.run = steps_op(id, undo);
  b.params_doc = doc;
  return b;
}

}  // namespace

std::vector<RowBinding> undo_bindings() {
  std::vector<RowBinding> out;
  out.push_back(row("u", true, "{}"));
  out.push_back(row("undo", true, "{count?: int}"));
  out.push_back(row("redo", false, "{}"));
  out.push_back(row("mredo", false, "{count?: int}"));
  return out;
}

}  // namespace engine::cmd
