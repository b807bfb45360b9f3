#include "engine/cmd/props/style_refs.hpp"

#include <algorithm>

#include "doc/dim_style.hpp"
#include "doc/text_util.hpp"

namespace engine::props {

namespace {

using Edit = std::function<void(doc::Entity&)>;

RefResult edit_in(doc::Drawing& d, doc::Handle h, const Edit& f) { return d.modify_entity(h, f); }

bool edit_in(doc::EntityStore& store, doc::Handle h, const Edit& f) {
  doc::Entity* e = store.get_mut(h);
  if (e == nullptr) return false;
  f(*e);
  return true;
}

void rename_if(std::string& name, std::string_view from, std::string_view to) {
  if (doc::iequals(name, from)) name = std::string(to);
}

Edit linetype_edit(std::string_view from, std::string_view to) {
  return [=](doc::Entity& e) { rename_if(e.common.linetype, from, to); };
}

Edit dim_style_edit(std::string_view name, bool tolerance) {
  return [=](doc::Entity& e) {
    if (auto* d = std::get_if<doc::Dimension>(&e.kind)) d->style = std::string(name);
    if (auto* l = std::get_if<doc::Leader>(&e.kind)) l->style = std::string(name);
    if (auto* t = std::get_if<doc::Tolerance>(&e.kind); t && tolerance) t->style = std::string(name);
  };
}

void drop_block(doc::Entity& e) {
  if (auto* d = std::get_if<doc::Dimension>(&e.kind)) d->block.reset();
}

}  // namespace

void TextStyleRename::apply(doc::Entity& e) const { apply(e.kind); }

bool TextStyleRename::touches(const doc::EntityKind& kind) const {
  auto named = [&](const std::string& n) { return doc::iequals(n, from); };
  return std::visit(
      doc::overloaded{
          [&](const doc::Text& t) { return named(t.style); },
          [&](const doc::Attrib& a) { return named(a.text.style); },
          [&](const doc::MText& t) { return named(t.style); },
          [&](const doc::Insert& i) {
            return std::any_of(i.attribs.begin(), i.attribs.end(), [&](const doc::Attrib& a) { return named(a.text.style); });
          },
          [&](const doc::Dimension& d) {
            return std::any_of(d.overrides.begin(), d.overrides.end(), [&](const auto& kv) {
              return doc::dimstyle::field_key(kv.first) == "textStyle" && kv.second.is_string() &&
                     named(kv.second.template get_ref<const std::string&>());
            });
          },
          [&](const doc::MLeader& m) { return m.text && named(m.text->style); },
          [](const auto&) { return false; },
      },
      kind);
}

void TextStyleRename::apply(doc::EntityKind& kind) const {
  std::visit(doc::overloaded{
                 [&](doc::Text& t) { rename_if(t.style, from, to); },
                 [&](doc::Attrib& a) { rename_if(a.text.style, from, to); },
                 [&](doc::MText& t) { rename_if(t.style, from, to); },
                 [&](doc::Insert& i) {
                   for (auto& a : i.attribs) rename_if(a.text.style, from, to);
                 },
                 [&](doc::Dimension& d) {
                   // An override may be stored under its DIMxxx name as well as its field key.
                   for (auto& [key, value] : d.overrides)
                     if (doc::dimstyle::field_key(key) == "textStyle" && value.is_string() &&
                         doc::iequals(value.get_ref<const std::string&>(), from))
                       value = to;
                 },
                 [&](doc::MLeader& m) {
                   if (m.text) rename_if(m.text->style, from, to);
                 },
                 [](auto&) {},
             },
             kind);
}

RefResult rename_linetype_ref(doc::Drawing& d, doc::Handle h, std::string_view from, std::string_view to) {
  return edit_in(d, h, linetype_edit(from, to));
}
bool rename_linetype_ref(doc::EntityStore& s, doc::Handle h, std::string_view from, std::string_view to) {
  return edit_in(s, h, linetype_edit(from, to));
}
RefResult rename_text_style_ref(doc::Drawing& d, doc::Handle h, const TextStyleRename& r) {
  return edit_in(d, h, [&](doc::Entity& e) { r.apply(e); });
}
bool rename_text_style_ref(doc::EntityStore& s, doc::Handle h, const TextStyleRename& r) {
  return edit_in(s, h, [&](doc::Entity& e) { r.apply(e); });
}
RefResult set_dim_style(doc::Drawing& d, doc::Handle h, std::string_view name) {
  return edit_in(d, h, dim_style_edit(name, true));
}
bool set_dim_style(doc::EntityStore& s, doc::Handle h, std::string_view name) {
  return edit_in(s, h, dim_style_edit(name, false));
}
RefResult apply_dim_overrides(doc::Drawing& d, doc::Handle h, DimOverrideUpdate& u) {
  return edit_in(d, h, [&](doc::Entity& e) {
    auto* dim = std::get_if<doc::Dimension>(&e.kind);
    if (dim == nullptr) return;
    if (u.replace) dim->overrides.clear();
    for (const auto& [k, v] : u.values) dim->overrides[k] = v;
    dim->block.reset();
    ++u.updated;
  });
}
RefResult invalidate_dim_block(doc::Drawing& d, doc::Handle h) { return edit_in(d, h, drop_block); }
bool invalidate_dim_block(doc::EntityStore& s, doc::Handle h) { return edit_in(s, h, drop_block); }

}  // namespace engine::props
