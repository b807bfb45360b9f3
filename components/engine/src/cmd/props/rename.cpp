#include "engine/cmd/props/rename.hpp"

#include <array>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/catalog.hpp"
#include "engine/cmd/blocks/blocks.hpp"
#include "engine/cmd/props/style_refs.hpp"
#include "engine/session.hpp"

namespace engine::rename {

namespace {

using Json = nlohmann::ordered_json;

CommandError bad(std::string message) { return CommandError::invalid_params_owned("rename", std::move(message)); }

template <class Records>
std::optional<std::string> first_named(const Records& records, std::string_view name) {
  for (const auto& r : records)
    if (doc::iequals(r.name, name)) return r.name;
  return std::nullopt;
}

bool active_config(const std::string& name) { return doc::iequals(name, "*Active"); }

struct Kind {
  std::string_view keyword;
  std::optional<std::string_view> table;
  std::string_view display;
};

constexpr std::array<Kind, 12> kKinds = {{
    {"Block", "block", "block"},
    {"Dimstyle", "dimstyle", "dimension style"},
    {"LAyer", "layer", "layer"},
    {"LType", "linetype", "linetype"},
    {"Material", std::nullopt, "material"},
    {"multileadeRstyle", "mleaderstyle", "multileader style"},
    {"Plotstyle", std::nullopt, "plot style"},
    {"textStyle", "style", "text style"},
    {"Tablestyle", "tablestyle", "table style"},
    {"Ucs", "ucs", "ucs"},
    {"VIew", "view", "view"},
    {"VPort", "vport", "viewport configuration"},
}};

std::string shout(std::string_view display) { return display == "ucs" ? std::string("UCS") : std::string(display); }

CmdResult<Json> forward(Session& s, const char* id, Json args) {
  const CatalogEntry* e = catalog::find(id);
  if (e == nullptr) return std::unexpected(bad(fmt::format("no {} command", id)));
  return e->run(s, args);
}

}  // namespace

std::optional<std::string> find_named(const doc::Drawing& d, std::string_view table, std::string_view name) {
  if (table == "ucs") return first_named(d.named_ucs, name);
  if (table == "view") return first_named(d.named_views, name);
  if (table == "layer") return first_named(d.layers, name);
  if (table == "style") return first_named(d.text_styles, name);
  if (table == "linetype") return first_named(d.linetypes, name);
  if (table == "dimstyle") return first_named(d.dim_styles, name);
  if (table == "tablestyle") return first_named(d.table_styles, name);
  if (table == "mleaderstyle") return first_named(d.mleader_styles, name);
  if (table == "vport") {
    for (const auto& v : d.viewport_configs)
      if (!active_config(v.name) && doc::iequals(v.name, name)) return v.name;
    return std::nullopt;
  }
  if (table == "block") {
    if (auto b = d.block(name)) return b->name;
    return std::nullopt;
  }
  return std::string(name);
}

bool named_exists(const doc::Drawing& d, std::string_view table, std::string_view name) {
  return find_named(d, table, name).has_value();
}

CmdResult<void> rename_references(doc::Drawing& d, const std::function<bool(const doc::EntityKind&)>& selects,
                                  const std::function<void(doc::EntityKind&)>& change) {
  std::vector<doc::Handle> hs;
  auto collect = [&](const doc::EntityStore& store) {
    for (const auto& e : store)
      if (selects(e->kind)) hs.push_back(e->handle);
  };
  collect(d.model);
  for (const auto& l : d.layouts) collect(l.entities);
  for (const doc::Handle h : hs)
    if (auto ok = d.modify_entity(h, [&](doc::Entity& e) { change(e.kind); }); !ok)
      return std::unexpected(CommandError::from_lookup(ok.error()));
  for (auto& [name, block] : d.blocks) {
    hs.clear();
    collect(block->entities);
    if (hs.empty()) continue;
    auto copy = std::make_shared<doc::Block>(*block);
    for (const doc::Handle h : hs)
      if (doc::Entity* e = copy->entities.get_mut(h)) change(e->kind);
    block = std::move(copy);
  }
  return {};
}

CmdResult<void> rename_block(Session& s, std::string_view from, std::string_view to_given) {
  const std::string to(doc::trim(to_given));
  if (!blocks::valid_symbol_name(to)) return std::unexpected(bad("invalid block name"));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  auto it = std::find_if(d.blocks.begin(), d.blocks.end(), [&](const auto& kv) { return doc::iequals(kv.first, from); });
  if (it == d.blocks.end()) return std::unexpected(bad("no such block"));
  const std::string old = it->first;
  if (old.starts_with('*') || it->second->anonymous) return std::unexpected(bad("an anonymous block cannot be renamed"));
  if (!doc::iequals(to, old) && d.block(to)) return std::unexpected(bad(fmt::format("a block `{}` already exists", to)));
  auto block = std::make_shared<doc::Block>(*it->second);
  d.blocks.erase(it);
  block->name = to;
  d.blocks[to] = std::move(block);
  auto ok = rename_references(
      d,
      [&](const doc::EntityKind& k) {
        if (const auto* i = std::get_if<doc::Insert>(&k)) return doc::iequals(i->block, old);
        if (const auto* m = std::get_if<doc::MLeader>(&k)) return m->block && doc::iequals(m->block->block, old);
        return false;
      },
      [&](doc::EntityKind& k) {
        if (auto* i = std::get_if<doc::Insert>(&k)) i->block = to;
        if (auto* m = std::get_if<doc::MLeader>(&k); m && m->block) m->block->block = to;
      });
  if (!ok) return ok;
  if (d.header.text_or("INSNAME", "") == old) d.header.set_text("INSNAME", to);
  for (auto& ds : d.dim_styles)
    for (std::string* f : {&ds.arrow_block, &ds.arrow_block1, &ds.arrow_block2})
      if (*f == old) *f = to;
  return {};
}

CmdResult<void> rename_table_entry(Session& s, std::string_view table, std::string_view from, std::string_view to_given) {
  const std::string to(doc::trim(to_given));
  if (!blocks::valid_symbol_name(to)) return std::unexpected(bad("invalid name"));
  if ((table == "tablestyle" || table == "mleaderstyle") && doc::iequals(from, "Standard"))
    return std::unexpected(bad("the Standard style cannot be renamed"));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  std::vector<std::string*> names;
  auto gather = [&](auto& records, bool skip_active) {
    for (auto& r : records)
      if (!skip_active || !active_config(r.name)) names.push_back(&r.name);
  };
  if (table == "ucs") gather(d.named_ucs, false);
  else if (table == "view") gather(d.named_views, false);
  else if (table == "vport") gather(d.viewport_configs, true);
  else if (table == "tablestyle") gather(d.table_styles, false);
  else if (table == "mleaderstyle") gather(d.mleader_styles, false);
  else return std::unexpected(bad("unsupported table"));
  if (!doc::iequals(to, from) && std::any_of(names.begin(), names.end(), [&](const std::string* n) { return *n == to; }))
    return std::unexpected(bad(fmt::format("`{}` already exists", to)));
  auto it = std::find_if(names.begin(), names.end(), [&](const std::string* n) { return *n == from; });
  if (it == names.end()) return std::unexpected(bad(fmt::format("no {} `{}`", table, from)));
  const std::string old = **it;
  **it = to;
  if (table == "tablestyle" || table == "mleaderstyle") {
    const bool tables = table == "tablestyle";
    const char* var = tables ? "CTABLESTYLE" : "CMLEADERSTYLE";
    if (d.header.text_or(var, "Standard") == old) d.header.set_text(var, to);
    return rename_references(
        d,
        [&](const doc::EntityKind& k) {
          if (const auto* t = std::get_if<doc::Table>(&k); t && tables) return t->style == old;
          if (const auto* m = std::get_if<doc::MLeader>(&k); m && !tables) return m->style == old;
          return false;
        },
        [&](doc::EntityKind& k) {
          if (auto* t = std::get_if<doc::Table>(&k)) t->style = to;
          if (auto* m = std::get_if<doc::MLeader>(&k)) m->style = to;
        });
  }
  return {};
}

CmdResult<void> rename_linetype(Session& s, std::string_view from, std::string_view to_given) {
  const std::string to(doc::trim(to_given));
  for (const char* fixed : {"ByBlock", "ByLayer", "Continuous"})
    if (doc::iequals(from, fixed)) return std::unexpected(bad(fmt::format("the {} linetype cannot be renamed", fixed)));
  if (!blocks::valid_symbol_name(to)) return std::unexpected(bad(fmt::format("`{}` is not a valid linetype name", to)));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  if (!doc::iequals(to, from) && d.linetype(to)) return std::unexpected(bad(fmt::format("a linetype `{}` already exists", to)));
  auto it = std::find_if(d.linetypes.begin(), d.linetypes.end(), [&](const doc::Linetype& l) { return doc::iequals(l.name, from); });
  if (it == d.linetypes.end()) return std::unexpected(bad("no such linetype"));
  const std::string old = it->name;
  it->name = to;
  for (auto& l : d.layers)
    if (doc::iequals(l.linetype, old)) l.linetype = to;
  if (doc::iequals(d.header.text_or("CELTYPE", ""), old)) d.header.set_text("CELTYPE", to);
  auto walk = [&](doc::EntityStore& store) {
    std::vector<doc::Handle> hs;
    for (const auto& e : store)
      if (doc::iequals(e->common.linetype, old)) hs.push_back(e->handle);
    for (const doc::Handle h : hs) props::rename_linetype_ref(store, h, old, to);
    return !hs.empty();
  };
  walk(d.model);
  for (auto& l : d.layouts) walk(l.entities);
  for (auto& [name, block] : d.blocks) {
    auto copy = std::make_shared<doc::Block>(*block);
    if (walk(copy->entities)) block = std::move(copy);
  }
  return {};
}

CmdResult<Json> operation(Session& s, const Json& args) {
  std::string table = "layer";
  if (auto it = args.is_object() ? args.find("table") : args.end(); args.is_object() && it != args.end() && it->is_string())
    table = doc::ascii_lower(it->get<std::string>());
  auto text = [&](const char* key) -> std::optional<std::string> {
    if (!args.is_object()) return std::nullopt;
    auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  const auto from = text("from");
  if (!from) return std::unexpected(bad("`from` is required"));
  const auto to = text("to");
  if (!to) return std::unexpected(bad("`to` is required"));
  CmdResult<void> done;
  if (table == "block") done = rename_block(s, *from, *to);
  else if (table == "ucs" || table == "view" || table == "vport" || table == "tablestyle" || table == "mleaderstyle")
    done = rename_table_entry(s, table, *from, *to);
  else if (table == "multileaderstyle") done = rename_table_entry(s, "mleaderstyle", *from, *to);
  else if (table == "layer") return forward(s, "layer.set", Json{{"name", *from}, {"newName", *to}});
  else if (table == "style" || table == "textstyle") return forward(s, "style.rename", Json{{"from", *from}, {"to", *to}});
  else if (table == "dimstyle") return forward(s, "dimstyle.rename", Json{{"from", *from}, {"to", *to}});
  else if (table == "linetype" || table == "ltype") done = rename_linetype(s, *from, *to);
  else return std::unexpected(bad("unsupported table"));
  if (!done) return std::unexpected(done.error());
  return Json(nullptr);
}

Prompt RenameCommand::prompt(const Session&) const {
  if (stage_ == Stage::AskKind) {
    std::vector<std::string> kws;
    for (const auto& k : kKinds) kws.emplace_back(k.keyword);
    return Prompt::make("Enter object type to rename", kws, false, false, false);
  }
  const std::string_view display = kKinds[kind_].display;
  return Prompt::make(fmt::format("Enter {} {} name", stage_ == Stage::AskOldName ? "old" : "new", display), {}, false,
                      false, true);
}

StepResult RenameCommand::input(Session& s, const PromptInput& in) {
  const Kind& k = kKinds[kind_];
  const bool named = stage_ != Stage::AskKind;
  if (std::holds_alternative<input::Enter>(in)) {
    if (stage_ == Stage::AskNewName && k.table) s.print(fmt::format("Invalid {} name.", shout(k.display)));
    return Step::Done;
  }
  if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
  const std::string* typed = nullptr;
  if (const auto* kw = std::get_if<input::Keyword>(&in)) typed = &kw->text;
  if (const auto* t = std::get_if<input::Text>(&in)) typed = &t->text;
  if (!named) {
    for (std::size_t i = 0; i < kKinds.size(); ++i)
      if (typed && std::holds_alternative<input::Keyword>(in) && *typed == kKinds[i].keyword) {
        kind_ = i;
        stage_ = Stage::AskOldName;
        return Step::Continue;
      }
    return std::unexpected(CommandError::message("Invalid option keyword."));
  }
  if (typed == nullptr) return Step::Continue;
  const std::string name(doc::trim(*typed));
  if (name.empty()) return Step::Continue;
  auto finish = [&](std::string line, bool invalid = false) -> StepResult {
    s.print_owned(std::move(line));
    if (invalid) s.print("*Invalid*");
    return Step::Done;
  };
  const std::string_view table = k.table.value_or("");
  if (stage_ == Stage::AskOldName) {
    if (!k.table) {
      old_ = name;
      stage_ = Stage::AskNewName;
      return Step::Continue;
    }
    if (table == "linetype" && (doc::iequals(name, "ByLayer") || doc::iequals(name, "ByBlock")))
      return finish(fmt::format("Invalid {} name.", shout(k.display)));
    if (table == "linetype" && doc::iequals(name, "Continuous"))
      return finish(fmt::format("Cannot rename {} \"{}\".", k.display, name), true);
    if ((table == "block" || table == "vport") && name.starts_with('*'))
      return finish(fmt::format("Invalid {} name.", shout(k.display)));
    if (table == "layer" && name == "0") return finish(fmt::format("Cannot rename {} \"{}\".", k.display, name), true);
    if (s.current() == nullptr) return std::unexpected(CommandError::no_document());
    auto found = find_named(*s.current()->drawing, table, name);
    if (!found) return finish(fmt::format("Cannot find {} \"{}\".", shout(k.display), name));
    old_ = *found;
    stage_ = Stage::AskNewName;
    return Step::Continue;
  }
  if (!k.table) return finish(fmt::format("Renaming a {} is not available yet.", k.display));
  if (!blocks::valid_symbol_name(name)) return finish(fmt::format("Invalid {} name.", shout(k.display)));
  if (!doc::iequals(name, old_)) {
    if (s.current() == nullptr) return std::unexpected(CommandError::no_document());
    if (named_exists(*s.current()->drawing, table, name))
      return finish(fmt::format("A {} named \"{}\" already exists.", k.display, name), true);
  }
  if (name == old_) return Step::Done;
  auto r = operation(s, Json{{"table", table}, {"from", old_}, {"to", name}});
  if (!r) {
    const CommandError& e = r.error();
    return std::unexpected(CommandError::message(e.kind == CommandError::Kind::InvalidParams ? e.text : e.fmt()));
  }
  return Step::Done;
}

}  // namespace engine::rename
