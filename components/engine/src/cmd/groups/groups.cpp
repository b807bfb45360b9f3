#include <algorithm>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;
constexpr std::size_t kMaxGroups = 100'000;
constexpr std::string_view kForbidden = "<>/\\\":;?*|,=`";

CommandError bad(std::string_view op, std::string message) {
  return CommandError::invalid_params_owned(op, std::move(message));
}

std::string q(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool exists(const doc::Drawing& d, doc::Handle h) { return d.entity(h) != nullptr; }

bool is_valid_group_name(std::string_view raw) {
  const std::string_view name = doc::trim(raw);
  if (name.empty() || name.size() > 255 || name.front() == '*') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) return false;
    if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F) return false;
  }
  return name.find_first_of(kForbidden) == std::string_view::npos;
}

std::optional<std::size_t> group_index_by_name(const doc::Drawing& d, std::string_view name) {
  const std::string_view n = doc::trim(name);
  for (std::size_t i = 0; i < d.groups.size(); ++i)
    if (doc::iequals(d.groups[i].name, n)) return i;
  return std::nullopt;
}

std::string unnamed_group_name(const std::vector<doc::ObjectGroup>& groups) {
  for (std::size_t n = 1;; ++n) {
    const std::string candidate = "*A" + std::to_string(n);
    if (n > groups.size() ||
        std::none_of(groups.begin(), groups.end(), [&](const doc::ObjectGroup& g) { return doc::iequals(g.name, candidate); }))
      return candidate;
  }
}

std::vector<doc::Handle> existing_once(const doc::Drawing& d, const std::vector<doc::Handle>& handles) {
  std::vector<doc::Handle> out;
  for (auto h : handles)
    if (exists(d, h) && std::find(out.begin(), out.end(), h) == out.end()) out.push_back(h);
  return out;
}

CmdResult<Json> group_op(Session& s, const Json& args) {
  auto handles = ops::target_handles(s, "group", args);
  if (!handles) return std::unexpected(handles.error());
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const doc::Drawing& d = *s.current()->drawing;
  const auto kept = existing_once(d, *handles);
  if (kept.empty()) return std::unexpected(bad("group", "no objects to group"));
  if (d.groups.size() >= kMaxGroups) return std::unexpected(bad("group", "the drawing has too many groups"));
  std::string name(doc::trim(ops::arg_str(args, "name").value_or("")));
  if (name.empty()) {
    name = unnamed_group_name(d.groups);
  } else {
    if (!is_valid_group_name(name)) return std::unexpected(bad("group", q(name) + " is not a valid group name"));
    if (group_index_by_name(d, name))
      return std::unexpected(bad("group", "a group named " + q(name) + " already exists"));
  }
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  (*dr)->groups.push_back({name, ops::arg_str(args, "description").value_or(""), kept, ops::arg_bool(args, "selectable", true)});
  return Json{{"name", name}, {"members", kept.size()}};
}

CmdResult<Json> ungroup_op(Session& s, const Json& args) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const doc::Drawing& d = *s.current()->drawing;
  std::vector<std::size_t> indices;
  if (args.is_object() && args.contains("name") && !args["name"].is_null()) {
    const Json& v = args["name"];
    std::vector<std::string> names;
    if (v.is_string()) {
      const std::string& t = v.get_ref<const std::string&>();
      for (std::size_t start = 0; start <= t.size();) {
        std::size_t end = t.find(',', start);
        if (end == std::string::npos) end = t.size();
        const std::string piece(doc::trim(std::string_view(t).substr(start, end - start)));
        if (!piece.empty()) names.push_back(piece);
        start = end + 1;
      }
    } else if (v.is_array()) {
      for (std::size_t i = 0; i < v.size() && i < kMaxGroups; ++i) {
        if (!v[i].is_string()) return std::unexpected(bad("ungroup", "`name` must hold group names"));
        names.emplace_back(doc::trim(v[i].get_ref<const std::string&>()));
      }
    } else {
      return std::unexpected(bad("ungroup", "`name` must be a group name or an array of names, got " + v.dump()));
    }
    for (const auto& n : names) {
      auto i = group_index_by_name(d, n);
      if (!i) return std::unexpected(bad("ungroup", "no group named " + q(n)));
      indices.push_back(*i);
    }
  } else {
    auto handles = ops::target_handles(s, "ungroup", args);
    if (!handles) return std::unexpected(handles.error());
    for (std::size_t i = 0; i < d.groups.size(); ++i)
      for (auto h : *handles)
        if (std::find(d.groups[i].members.begin(), d.groups[i].members.end(), h) != d.groups[i].members.end()) {
          indices.push_back(i);
          break;
        }
  }
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  if (indices.empty()) return std::unexpected(bad("ungroup", "the objects are not in a group"));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  Json names = Json::array();
  for (auto i : indices) names.push_back((*dr)->groups[i].name);
  for (auto it = indices.rbegin(); it != indices.rend(); ++it)
    (*dr)->groups.erase((*dr)->groups.begin() + static_cast<std::ptrdiff_t>(*it));
  return Json{{"ungrouped", std::move(names)}};
}

CmdResult<std::vector<doc::Handle>> handle_list(const Json& args, const char* key) {
  std::vector<doc::Handle> out;
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return out;
  if (!it->is_array())
    return std::unexpected(bad("groupedit", "`" + std::string(key) + "` must be an array of object handles, got " + it->dump()));
  for (std::size_t i = 0; i < it->size() && i < 1'000'000; ++i) {
    auto h = ops::handle_value((*it)[i]);
    if (!h) return std::unexpected(bad("groupedit", "`" + std::string(key) + "`: " + (*it)[i].dump() + " is not an object handle"));
    out.push_back(*h);
  }
  return out;
}

CmdResult<Json> groupedit_op(Session& s, const Json& args) {
  auto name = ops::arg_str(args, "name");
  if (!name) return std::unexpected(bad("groupedit", "`name` is required"));
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const doc::Drawing& d = *s.current()->drawing;
  auto index = group_index_by_name(d, *name);
  if (!index) return std::unexpected(bad("groupedit", "no group named " + q(*name)));
  auto add = handle_list(args, "add");
  if (!add) return std::unexpected(add.error());
  auto remove = handle_list(args, "remove");
  if (!remove) return std::unexpected(remove.error());
  for (auto h : *add)
    if (!exists(d, h)) return std::unexpected(bad("groupedit", "`add`: no object with handle " + h.to_hex()));
  std::optional<std::string> rename;
  if (auto r = ops::arg_str(args, "rename")) {
    const std::string t(doc::trim(*r));
    auto clash = group_index_by_name(d, t);
    if (!is_valid_group_name(t) || (clash && *clash != *index))
      return std::unexpected(bad("groupedit", q(t) + " is not a valid new group name, or a group of that name exists"));
    rename = t;
  }
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::ObjectGroup& g = (*dr)->groups[*index];
  for (auto h : existing_once(**dr, *add))
    if (std::find(g.members.begin(), g.members.end(), h) == g.members.end()) g.members.push_back(h);
  std::erase_if(g.members, [&](doc::Handle h) { return std::find(remove->begin(), remove->end(), h) != remove->end(); });
  if (g.members.empty()) {
    (*dr)->groups.erase((*dr)->groups.begin() + static_cast<std::ptrdiff_t>(*index));
    return Json{{"name", *name}, {"members", 0}, {"deleted", true}};
  }
  if (rename) g.name = *rename;
  return Json{{"name", g.name}, {"members", g.members.size()}};
}

CmdResult<Json> groups_list(Session& s, const Json&) {
  const OpenDocument* od = s.current();
  if (!od) return std::unexpected(CommandError::no_document());
  Json out = Json::array();
  for (const auto& g : od->drawing->groups) {
    Json members = Json::array();
    for (auto h : g.members)
      if (exists(*od->drawing, h)) members.push_back(h.to_hex());
    out.push_back(Json{{"name", g.name},
                       {"description", g.description},
                       {"selectable", g.selectable},
                       {"unnamed", g.name.starts_with('*')},
                       {"members", std::move(members)}});
  }
  return Json{{"groups", std::move(out)}};
}

}  // namespace

std::vector<RowBinding> group_bindings() {
  std::vector<RowBinding> rows;
  rows.push_back(op_row("group", group_op, "{name?, description?, handles?, selectable?}"));
  rows.push_back(op_row("ungroup", ungroup_op, "{name?: text or [names]} | {handles?}"));
  rows.push_back(op_row("groupedit", groupedit_op, "{name, add?: [handles], remove?: [handles], rename?}"));
  rows.push_back(op_row("groups.list", groups_list, "{}"));
  return rows;
}

}  // namespace engine::cmd
