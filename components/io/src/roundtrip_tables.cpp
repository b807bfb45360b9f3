// Table records, blocks, layouts, header variables and kept records of two drawings.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/block.hpp"
#include "doc/dim_style.hpp"
#include "doc/layer.hpp"
#include "doc/mleader_style.hpp"
#include "doc/page_setup.hpp"
#include "doc/table_style.hpp"
#include "doc/text_style.hpp"
#include "io/roundtrip.hpp"

namespace io::roundtrip {

using json = nlohmann::json;

namespace {

json plain(const nlohmann::ordered_json& j) { return json::parse(j.dump()); }

// Records of one kind matched by upper-cased name; `form` gives a record's JSON form.
template <class T, class Form>
void compare_named(const std::vector<T>& a, const std::vector<T>& b, std::string_view word, Category cat,
                   Form form, DiffLog& log) {
  std::map<std::string, const T*> by_name;
  for (const auto& r : b) by_name.try_emplace(ascii_upper(r.name), &r);
  std::set<std::string> seen;
  for (const auto& r : a) {
    const std::string key = ascii_upper(r.name);
    seen.insert(key);
    const std::string place = fmt::format("{} {}", word, r.name);
    auto it = by_name.find(key);
    if (it == by_name.end()) {
      log.record(cat, Change::Lost, 1, place, "");
      continue;
    }
    Notes notes(log.options.max_notes);
    std::string path;
    compare_values(form(r), form(*it->second), path, CompareCtx{log.options, log.block_renames}, notes, 0);
    if (!notes.empty()) log.record(cat, Change::Changed, 1, place, notes.render());
  }
  for (const auto& r : b)
    if (!seen.contains(ascii_upper(r.name))) log.record(cat, Change::Added, 1, fmt::format("{} {}", word, r.name), "");
}

// Kinds without a JSON form are compared field by field, exactly.
template <class T>
void compare_exact(const std::vector<T>& a, const std::vector<T>& b, std::string_view word, DiffLog& log) {
  std::map<std::string, const T*> by_name;
  for (const auto& r : b) by_name.try_emplace(ascii_upper(r.name), &r);
  std::set<std::string> seen;
  for (const auto& r : a) {
    seen.insert(ascii_upper(r.name));
    auto it = by_name.find(ascii_upper(r.name));
    const std::string place = fmt::format("{} {}", word, r.name);
    if (it == by_name.end())
      log.record(Category::Table, Change::Lost, 1, place, "");
    else if (!(r == *it->second))
      log.record(Category::Table, Change::Changed, 1, place, "differs (not comparable field by field)");
  }
  for (const auto& r : b)
    if (!seen.contains(ascii_upper(r.name)))
      log.record(Category::Table, Change::Added, 1, fmt::format("{} {}", word, r.name), "");
}

json linetype_form(const doc::Linetype& l) {
  json pattern = json::array();
  for (const auto& e : l.elements) pattern.push_back(e.length);
  return json{{"name", l.name}, {"description", l.description}, {"pattern", std::move(pattern)}};
}

json block_form(const doc::Block& b) {
  json base{{"x", b.base.x}, {"y", b.base.y}, {"z", b.base.z}};
  return json{{"name", b.name},         {"annotative", b.annotative},     {"base", std::move(base)},
              {"description", b.description}, {"xrefOverlay", b.xref_overlay}, {"xrefStatus", b.xref_status},
              {"anonymous", b.anonymous}, {"xrefPath", b.xref_path ? json(*b.xref_path) : json(nullptr)},
              {"explodable", b.explodable}, {"units", b.units}};
}

json layout_form(const doc::PaperLayout& l) {
  json out{{"name", l.name}, {"tabOrder", l.tab_order}, {"page", plain(doc::page_setup_to_json(l.page_setup))}};
  if (l.ucs_name) out["ucs"] = *l.ucs_name;
  if (l.limits)
    out["limits"] = json::array({json{{"x", l.limits->min.x}, {"y", l.limits->min.y}},
                                 json{{"x", l.limits->max.x}, {"y", l.limits->max.y}}});
  return out;
}

// A record's groups without those that only hold handles.
std::vector<std::pair<std::int32_t, std::string_view>> content_of(const std::vector<doc::RawTag>& tags) {
  std::vector<std::pair<std::int32_t, std::string_view>> out;
  for (const auto& t : tags) {
    if (!is_handle_code(t.code)) out.emplace_back(t.code, t.value);
  }
  return out;
}

struct BlockRef {
  std::string name;
  const doc::Block* block;
};

}  // namespace

void compare_tables(const doc::Drawing& a, const doc::Drawing& b, DiffLog& log) {
  compare_named(a.layers, b.layers, "LAYER", Category::Table,
                [](const doc::Layer& l) { return plain(doc::layer_to_json(l)); }, log);
  compare_named(a.linetypes, b.linetypes, "LTYPE", Category::Table, linetype_form, log);
  compare_named(a.text_styles, b.text_styles, "STYLE", Category::Table,
                [](const doc::TextStyle& s) { return plain(doc::text_style_to_json(s)); }, log);
  compare_named(a.dim_styles, b.dim_styles, "DIMSTYLE", Category::Table,
                [](const doc::DimStyle& s) { return doc::dim_style_to_json(s); }, log);
  compare_named(a.mleader_styles, b.mleader_styles, "MLEADERSTYLE", Category::Table,
                [](const doc::MLeaderStyle& s) { return plain(doc::mleader_style_to_json(s)); }, log);
  compare_named(a.table_styles, b.table_styles, "TABLESTYLE", Category::Table,
                [](const doc::TableStyle& s) { return plain(doc::table_style_to_json(s)); }, log);
  compare_exact(a.mline_styles, b.mline_styles, "MLINESTYLE", log);
  compare_exact(a.named_views, b.named_views, "VIEW", log);
  compare_exact(a.viewport_configs, b.viewport_configs, "VPORT", log);
  compare_exact(a.named_ucs, b.named_ucs, "UCS", log);
  compare_exact(a.layer_states, b.layer_states, "LAYERSTATE", log);
  compare_exact(a.groups, b.groups, "GROUP", log);
  compare_exact(a.anno_scales, b.anno_scales, "SCALE", log);
  compare_exact(a.plot_style_tables, b.plot_style_tables, "PLOTSTYLE", log);

  // Blocks: unreferenced anonymous ones summarised, renamed ones paired, the rest by name.
  std::set<std::string> renamed_to;
  for (const auto& [from, to] : log.block_renames) renamed_to.insert(to);
  if (!log.unreferenced.empty())
    log.record(Category::Block, Change::Lost, log.unreferenced.size(), "unreferenced anonymous blocks",
               fmt::format("{} anonymous blocks nothing refers to (e.g. {}) were not saved", log.unreferenced.size(),
                           *log.unreferenced.begin()));
  std::vector<BlockRef> la, lb;
  for (const auto& [name, blk] : a.blocks) {
    const std::string key = ascii_upper(name);
    if (!log.block_renames.contains(key) && !log.unreferenced.contains(key)) la.push_back({name, blk.get()});
  }
  for (const auto& [name, blk] : b.blocks)
    if (!renamed_to.contains(name)) lb.push_back({name, blk.get()});
  compare_named(la, lb, "BLOCK", Category::Block, [](const BlockRef& r) { return block_form(*r.block); }, log);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [from, to] : log.block_renames) {
    auto x = a.block(from);
    auto y = b.block(to);
    if (x && y) pairs.emplace_back(x->name, y->name);
  }
  std::stable_sort(pairs.begin(), pairs.end());
  if (!pairs.empty())
    log.record(Category::Block, Change::Changed, pairs.size(), "anonymous blocks",
               fmt::format("{} anonymous blocks saved under new names (e.g. {} → {})", pairs.size(),
                           pairs.front().first, pairs.front().second));
  for (const auto& [x, y] : pairs) {
    Notes notes(log.options.max_notes);
    std::string path;
    compare_values(block_form(*a.block(x)), block_form(*b.block(y)), path, CompareCtx{log.options, log.block_renames},
                   notes, 0);
    if (!notes.empty()) log.record(Category::Block, Change::Changed, 1, fmt::format("BLOCK {} → {}", x, y), notes.render());
  }

  compare_named(a.layouts, b.layouts, "LAYOUT", Category::Layout, layout_form, log);
  if (!(a.constraint_settings == b.constraint_settings))
    log.record(Category::Object, Change::Changed, 1, "PARAMETERS", "differs (not comparable field by field)");
}

void compare_header(const doc::Drawing& a, const doc::Drawing& b, DiffLog& log) {
  static const std::set<std::string> kSkipped = {"TDINDWG",  "HANDSEED",   "TDCREATE",    "TDUPDATE",       "TDUCREATE",
                                                 "TDUUPDATE", "TDUSRTIMER", "VERSIONGUID", "FINGERPRINTGUID"};
  auto bare = [](const std::string& n) { return n.starts_with('$') ? n.substr(1) : n; };
  auto full = [](const doc::HeaderValue& v) -> std::string {
    if (const auto* i = v.if_int()) return std::to_string(*i);
    if (const auto* r = v.if_real()) return fmt::format("{:.4f}", *r);
    if (const auto* t = v.if_text()) return "\"" + *t + "\"";
    const auto& p = *v.if_point();
    return fmt::format("{:.4f},{:.4f},{:.4f}", p.x, p.y, p.z);
  };
  auto text = [&](const doc::HeaderValue& v) { return cut_text(full(v), 60); };
  const auto& vb = b.header.entries();
  for (const auto& [name, value] : a.header.entries()) {
    if (kSkipped.contains(bare(name))) continue;
    const std::string place = "$" + bare(name);
    auto it = vb.find(name);
    if (it == vb.end()) {
      log.record(Category::Header, Change::Lost, 1, place, text(value));
      continue;
    }
    Notes notes(log.options.max_notes);
    std::string path;
    compare_values(value.to_json(), it->second.to_json(), path, CompareCtx{log.options, log.block_renames}, notes, 0);
    if (!notes.empty())
      log.record(Category::Header, Change::Changed, 1, place, fmt::format("{} → {}", text(value), text(it->second)));
  }
  for (const auto& [name, value] : vb)
    if (!kSkipped.contains(bare(name)) && !a.header.entries().contains(name))
      log.record(Category::Header, Change::Added, 1, "$" + bare(name), full(value));
}

void compare_kept_records(const doc::RawDxf& a, const doc::RawDxf& b, DiffLog& log) {
  const double at = log.options.abs_tol, rt = log.options.rel_tol;
  std::map<doc::Handle, const doc::KeptObject*> by_handle;
  for (const auto& o : b.objects) by_handle[o.handle] = &o;
  std::set<doc::Handle> a_handles;
  std::map<std::string, std::pair<std::vector<const doc::KeptObject*>, std::vector<const doc::KeptObject*>>> rest;
  for (const auto& o : a.objects) {
    a_handles.insert(o.handle);
    auto it = by_handle.find(o.handle);
    const std::string place = fmt::format("{} {}", o.type_name, handle_text(o.handle));
    if (it == by_handle.end())
      rest[o.type_name].first.push_back(&o);
    else if (it->second->type_name != o.type_name)
      log.record(Category::Object, Change::Changed, 1, place, fmt::format("type {} → {}", o.type_name, it->second->type_name));
    else if (auto d = compare_groups(o.tags, it->second->tags, at, rt))
      log.record(Category::Object, Change::Changed, 1, place, *d);
  }
  for (const auto& o : b.objects)
    if (!a_handles.contains(o.handle)) rest[o.type_name].second.push_back(&o);
  for (const auto& [type, sr] : rest) {
    const auto& [src, back] = sr;
    // Pairs by equal content (handles left out) first, then the rest by position.
    std::vector<std::pair<const doc::KeptObject*, const doc::KeptObject*>> pairs;
    std::vector<bool> taken(back.size(), false);
    std::vector<const doc::KeptObject*> s, r;
    std::vector<std::vector<std::pair<std::int32_t, std::string_view>>> back_content;
    back_content.reserve(back.size());
    for (const auto* o : back) back_content.push_back(content_of(o->tags));
    for (const auto* o : src) {
      const auto content = content_of(o->tags);
      std::size_t j = 0;
      while (j < back.size() && (taken[j] || back_content[j] != content)) ++j;
      if (j < back.size()) {
        taken[j] = true;
        pairs.emplace_back(o, back[j]);
      } else {
        s.push_back(o);
      }
    }
    for (std::size_t j = 0; j < back.size(); ++j)
      if (!taken[j]) r.push_back(back[j]);
    const std::size_t k = std::min(s.size(), r.size());
    for (std::size_t i = 0; i < k; ++i) pairs.emplace_back(s[i], r[i]);
    for (const auto& [x, y] : pairs) {
      log.renumber(fmt::format("{} objects", type), fmt::format("{} → {}", handle_text(x->handle), handle_text(y->handle)));
      if (auto d = compare_groups(x->tags, y->tags, at, rt))
        log.record(Category::Object, Change::Changed, 1,
                   fmt::format("{} {}→{}", type, handle_text(x->handle), handle_text(y->handle)), *d);
    }
    auto list = [&](const std::vector<const doc::KeptObject*>& v) {
      std::string out;
      for (std::size_t i = k; i < v.size() && i < k + 8; ++i) out += (out.empty() ? "" : ", ") + handle_text(v[i]->handle);
      if (v.size() - k > 8) out += ", …";
      return out;
    };
    if (s.size() > k)
      log.record(Category::Object, Change::Lost, s.size() - k, "objects " + type,
                 fmt::format("{} lost: {}", s.size() - k, list(s)));
    if (r.size() > k)
      log.record(Category::Object, Change::Added, r.size() - k, "objects " + type,
                 fmt::format("{} added: {}", r.size() - k, list(r)));
  }
  std::map<std::string, doc::Handle> entries;
  for (const auto& [name, h] : b.root_entries) entries[ascii_upper(name)] = h;
  std::set<std::string> seen;
  for (const auto& [name, h] : a.root_entries) {
    seen.insert(ascii_upper(name));
    auto it = entries.find(ascii_upper(name));
    if (it == entries.end())
      log.record(Category::Dictionary, Change::Lost, 1, "NOD " + name, "entry for " + handle_text(h));
    else if (it->second != h)
      log.renumber("dictionary entries", fmt::format("{}: {} → {}", name, handle_text(h), handle_text(it->second)));
  }
  for (const auto& [name, h] : b.root_entries)
    if (!seen.contains(ascii_upper(name)))
      log.record(Category::Dictionary, Change::Added, 1, "NOD " + name, "entry for " + handle_text(h));
  if (auto d = compare_groups(a.acds_data, b.acds_data, at, rt))
    log.record(Category::Object,
               b.acds_data.empty() ? Change::Lost : a.acds_data.empty() ? Change::Added : Change::Changed, 1,
               "ACDSDATA", *d);
}

}  // namespace io::roundtrip
