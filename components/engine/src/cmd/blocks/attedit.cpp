#include <algorithm>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/blocks/blocks.hpp"
#include "engine/cmd/blocks/wildcard.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::blocks {

namespace {

using Json = nlohmann::ordered_json;
constexpr std::size_t kMaxValueBytes = 65'536;

struct AttribMatch {
  doc::Handle reference;
  std::size_t index = 0;
};

struct AttribPatterns {
  std::string block = "*";
  std::string tag = "*";
  std::string value = "*";
};

std::vector<doc::Handle> current_space_handles(const OpenDocument& od) {
  std::optional<std::string> layout;
  if (od.layout && !(od.viewport_mode && od.active_viewport)) layout = od.layout;
  std::vector<doc::Handle> out;
  if (const doc::EntityStore* store = od.drawing->space(layout))
    for (const auto& e : *store) out.push_back(e->handle);
  return out;
}

std::vector<AttribMatch> collect_matches(const doc::Drawing& d, const std::vector<doc::Handle>& handles,
                                         const AttribPatterns& patterns, bool include_invisible) {
  std::vector<AttribMatch> out;
  for (auto h : handles) {
    auto e = d.entity(h);
    const auto* ins = e ? std::get_if<doc::Insert>(&e->kind) : nullptr;
    if (!ins || !patterns_match(patterns.block, ins->block)) continue;
    for (std::size_t i = 0; i < ins->attribs.size(); ++i) {
      const doc::Attrib& a = ins->attribs[i];
      if (a.constant || (a.invisible && !include_invisible)) continue;
      if (patterns_match(patterns.tag, a.tag) && patterns_match(patterns.value, a.text.value)) out.push_back({h, i});
    }
  }
  return out;
}

// Every occurrence of `find` replaced, unless the result would grow past the value limit.
std::optional<std::string> bounded_replace(const std::string& value, const std::string& find, const std::string& with) {
  if (find.empty() || value.find(find) == std::string::npos) return std::nullopt;
  std::size_t count = 0;
  for (std::size_t p = value.find(find); p != std::string::npos; p = value.find(find, p + find.size())) ++count;
  const std::size_t removed = count * find.size();
  const std::size_t added = count * with.size();
  if (value.size() - removed > kMaxValueBytes || added > kMaxValueBytes - (value.size() - removed)) return std::nullopt;
  std::string out;
  out.reserve(value.size() - removed + added);
  std::size_t from = 0;
  for (std::size_t p = value.find(find); p != std::string::npos; p = value.find(find, from)) {
    out.append(value, from, p - from);
    out += with;
    from = p + find.size();
  }
  out.append(value, from);
  return out;
}

}  // namespace

bool patterns_match(std::string_view patterns, std::string_view text) {
  std::size_t start = 0;
  while (true) {
    std::size_t end = patterns.find(',', start);
    const bool last = end == std::string_view::npos;
    if (last) end = patterns.size();
    const std::string_view piece = doc::trim(patterns.substr(start, end - start));
    if (piece == "\\" ? text.empty() : wildcard_match(piece, text)) return true;
    if (last) return false;
    start = end + 1;
  }
}

CmdResult<Json> attedit_op(Session& s, const Json& args) {
  auto handles = ops::target_handles(s, "attedit", args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(CommandError::invalid_params("attedit", "`handle` is required"));
  const Json values = args.is_object() && args.contains("values") && args["values"].is_object() ? args["values"] : Json::object();
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  const doc::Handle h = handles->front();
  if (!(*dr)->entity(h)) return std::unexpected(CommandError::message("no such entity " + h.to_hex()));
  std::size_t changed = 0;
  std::vector<std::string> tags;
  (void)(*dr)->modify_entity(h, [&](doc::Entity& e) {
    auto* ins = std::get_if<doc::Insert>(&e.kind);
    if (!ins) return;
    for (auto& a : ins->attribs) {
      tags.push_back(a.tag);
      if (auto v = attrib_value_arg(values, a.tag)) {
        set_text(a.text, std::move(*v));
        ++changed;
      }
    }
  });
  Json result{{"changed", changed}};
  Json unknown = Json::array();
  for (auto it = values.begin(); it != values.end(); ++it)
    if (std::none_of(tags.begin(), tags.end(), [&](const std::string& t) { return doc::iequals(t, it.key()); }))
      unknown.push_back(it.key());
  if (!unknown.empty()) {
    std::sort(unknown.begin(), unknown.end());
    result["unknownTags"] = std::move(unknown);
  }
  return result;
}

CmdResult<Json> global_attedit_op(Session& s, const Json& args) {
  auto find = ops::arg_str(args, "find");
  if (!find || find->empty())
    return std::unexpected(CommandError::invalid_params("-attedit", "`find` (a non-empty string) is required"));
  const std::string with = ops::arg_str(args, "replace").value_or("");
  AttribPatterns patterns{ops::arg_str(args, "block").value_or("*"), ops::arg_str(args, "tag").value_or("*"),
                    ops::arg_str(args, "value").value_or("*")};
  const OpenDocument* od = s.current();
  std::vector<doc::Handle> candidates;
  if (args.is_object() && (args.contains("handles") || args.contains("handle"))) {
    auto hs = ops::target_handles(s, "-attedit", args);
    if (!hs) return std::unexpected(hs.error());
    candidates = std::move(*hs);
  } else {
    if (!od) return std::unexpected(CommandError::no_document());
    candidates = current_space_handles(*od);
  }
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const auto matches = collect_matches(*s.current()->drawing, candidates, patterns, true);
  std::size_t changed = 0;
  for (const auto& m : matches) {
    auto dr = s.active_document_mut();
    if (!dr) return std::unexpected(dr.error());
    if (!(*dr)->entity(m.reference)) return std::unexpected(CommandError::message("no such entity " + m.reference.to_hex()));
    (void)(*dr)->modify_entity(m.reference, [&](doc::Entity& e) {
      auto& a = std::get<doc::Insert>(e.kind).attribs[m.index];
      if (auto v = bounded_replace(a.text.value, *find, with); v && *v != a.text.value) {
        set_text(a.text, std::move(*v));
        ++changed;
      }
    });
  }
  return Json{{"changed", changed}};
}

}  // namespace engine::blocks
