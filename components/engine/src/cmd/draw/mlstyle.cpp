// The mlstyle operation: list, create, change, rename and delete multiline styles.
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/mline_style.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/mline.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;
constexpr std::string_view kOp = "mlstyle";
constexpr std::size_t kMaxName = 31;
constexpr std::size_t kMaxElements = 16;
constexpr double kDeg = std::numbers::pi / 180.0;

CommandError bad(std::string_view m) { return CommandError::invalid_params_owned(kOp, std::string(m)); }
CommandError msg(std::string m) { return CommandError::message(std::move(m)); }

std::size_t scalar_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The first `count` characters (Unicode scalar values) of the text.
std::string first_chars(std::string_view s, std::size_t count) {
  std::size_t n = 0, i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == count) break;
  }
  return std::string(s.substr(0, i));
}

CmdResult<std::string> checked_name(const Json& v) {
  const std::string name(doc::trim(v.get<std::string>()));
  static constexpr std::string_view kForbidden = "<>/\\\":;?*|,=`";
  if (scalar_count(name) > kMaxName || name.find_first_of(kForbidden) != std::string::npos)
    return std::unexpected(bad(fmt::format("style names have up to 31 characters and none of {}", kForbidden)));
  return name;
}

std::string current_name(const doc::Drawing& d) {
  const doc::HeaderValue* v = d.header.get("CMLSTYLE");
  return v && v->if_text() ? *v->if_text() : std::string("STANDARD");
}

bool in_use(const doc::Drawing& d, std::string_view name) {
  auto uses = [&](const doc::EntityStore& store) {
    for (const auto& e : store)
      if (const auto* m = doc::kind_as<doc::MLine>(*e); m && doc::iequals(m->style, name)) return true;
    return false;
  };
  if (uses(d.model)) return true;
  for (const auto& l : d.layouts)
    if (uses(l.entities)) return true;
  for (const auto& [_, b] : d.blocks)
    if (b && uses(b->entities)) return true;
  return false;
}

Json caps_json(const doc::MLineCaps& c) {
  return Json{{"line", c.line}, {"outerArc", c.outer_arc}, {"innerArcs", c.inner_arcs}, {"angle", c.angle}};
}

Json style_json(const doc::MLineStyle& s) {
  Json elements = Json::array();
  for (const auto& e : s.elements)
    elements.push_back(Json{{"offset", e.offset}, {"color", doc::color_to_json(e.color)}, {"linetype", e.linetype}});
  return Json{{"name", s.name},
              {"description", s.description},
              {"elements", std::move(elements)},
              {"startCaps", caps_json(s.start_caps)},
              {"endCaps", caps_json(s.end_caps)},
              {"joints", s.joints},
              {"fill", s.fill ? Json(doc::color_to_json(*s.fill)) : Json(nullptr)}};
}

Json listing(const doc::Drawing& d) {
  Json styles = Json::array();
  for (const auto& s : d.mline_styles) styles.push_back(style_json(s));
  return Json{{"current", current_name(d)}, {"styles", std::move(styles)}};
}

std::optional<doc::Color> color_arg(const Json& v) {
  if (v.is_string()) return doc::parse_color(v.get<std::string>());
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 65535)
    return doc::parse_color(std::to_string(v.get<std::int64_t>()));
  return std::nullopt;
}

CmdResult<doc::MLineCaps> caps_arg(const Json& args, const char* key, doc::MLineCaps caps) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return caps;
  if (!it->is_object()) return std::unexpected(bad(fmt::format("`{}` must be an object", key)));
  for (auto [name, flag] : {std::pair{"line", &caps.line}, std::pair{"outerArc", &caps.outer_arc},
                            std::pair{"innerArcs", &caps.inner_arcs}})
    if (auto f = it->find(name); f != it->end() && f->is_boolean()) *flag = f->get<bool>();
  if (auto a = it->find("angle"); a != it->end() && a->is_number()) {
    const double deg = a->get<double>();
    if (!(deg >= 10.0 && deg <= 170.0)) return std::unexpected(bad("cap angles must be 10..170 degrees"));
    caps.angle = deg * kDeg;
  }
  return caps;
}

CmdResult<std::optional<std::vector<doc::MLineElement>>> elements_arg(const Json& args) {
  auto it = args.find("elements");
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_array()) return std::unexpected(bad("`elements` must be an array"));
  if (it->empty() || it->size() > kMaxElements)
    return std::unexpected(bad(fmt::format("a style has 1 to {} elements", kMaxElements)));
  std::vector<doc::MLineElement> out;
  for (const Json& e : *it) {
    const Json* off = e.is_object() && e.contains("offset") ? &e["offset"] : nullptr;
    if (!off || !off->is_number() || !std::isfinite(off->get<double>()) || std::fabs(off->get<double>()) >= 1e12)
      return std::unexpected(bad("each element needs a finite `offset`"));
    doc::MLineElement el{off->get<double>(), doc::Color::by_layer(), "ByLayer"};
    if (auto c = e.find("color"); c != e.end() && !c->is_null()) {
      auto color = color_arg(*c);
      if (!color) return std::unexpected(bad("unknown colour " + c->dump()));
      el.color = *color;
    }
    if (auto l = e.find("linetype"); l != e.end() && l->is_string() && !doc::trim(l->get<std::string>()).empty())
      el.linetype = std::string(doc::trim(l->get<std::string>()));
    out.push_back(std::move(el));
  }
  return out;
}

CmdResult<Json> delete_style(Session& s, const std::string& requested) {
  const std::string name(doc::trim(requested));
  const OpenDocument* doc = s.current();
  if (!doc) return std::unexpected(CommandError::no_document());
  const doc::Drawing& now = *doc->drawing;
  const doc::MLineStyle* found = doc::find_mline_style(now.mline_styles, name);
  if (!found) return std::unexpected(msg(fmt::format("Cannot find multiline style \"{}\".", name)));
  const std::string stored = found->name;
  if (doc::iequals(stored, "STANDARD") || doc::iequals(stored, current_name(now)))
    return std::unexpected(
        msg(fmt::format("The STANDARD and the current multiline style can't be deleted ({}).", stored)));
  if (in_use(now, stored))
    return std::unexpected(msg(fmt::format("Multiline style {} is in use and can't be deleted.", stored)));
  auto d = s.active_document_mut();
  if (!d) return std::unexpected(d.error());
  doc::Drawing& drawing = **d;
  std::erase_if(drawing.mline_styles, [&](const doc::MLineStyle& st) { return doc::iequals(st.name, stored); });
  return listing(drawing);
}

CmdResult<Json> rename_style(Session& s, const std::string& name, const Json& rename) {
  const std::string to(doc::trim(rename.get<std::string>()));
  if (to.empty() || scalar_count(to) > kMaxName)
    return std::unexpected(bad("`rename` needs a name of up to 31 characters"));
  auto d = s.active_document_mut();
  if (!d) return std::unexpected(d.error());
  doc::Drawing& drawing = **d;
  const doc::MLineStyle* found = doc::find_mline_style(drawing.mline_styles, name);
  if (!found) return std::unexpected(msg(fmt::format("Cannot find multiline style \"{}\".", name)));
  const std::string stored = found->name;
  if (doc::iequals(stored, "STANDARD")) return std::unexpected(msg("The STANDARD multiline style can't be renamed."));
  if (const doc::MLineStyle* other = doc::find_mline_style(drawing.mline_styles, to);
      other && !doc::iequals(other->name, stored))
    return std::unexpected(msg(fmt::format("A multiline style named {} already exists.", to)));
  if (in_use(drawing, stored))
    return std::unexpected(msg(fmt::format("Multiline style {} is in use and can't be renamed.", stored)));
  const bool was_current = doc::iequals(current_name(drawing), stored);
  for (auto& st : drawing.mline_styles)
    if (st.name == stored) {
      st.name = to;
      break;
    }
  if (was_current) drawing.header.set("CMLSTYLE", to);
  return listing(drawing);
}

CmdResult<Json> set_style(Session& s, const std::string& name, const Json& args) {
  auto elements = elements_arg(args);
  if (!elements) return std::unexpected(elements.error());
  const OpenDocument* doc = s.current();
  if (!doc) return std::unexpected(CommandError::no_document());
  const doc::Drawing& now = *doc->drawing;
  const doc::MLineStyle* existing = doc::find_mline_style(now.mline_styles, name);
  doc::MLineStyle style;
  if (existing) {
    style = *existing;
  } else {
    if (auto c = args.find("copyFrom"); c != args.end() && c->is_string()) {
      auto base = find_mline_style(s, c->get<std::string>());
      if (!base) return std::unexpected(base.error());
      style = std::move(*base);
    } else {
      style = doc::MLineStyle::standard();
    }
    style.name = name;
  }
  if (auto it = args.find("description"); it != args.end() && it->is_string())
    style.description = first_chars(it->get<std::string>(), 255);
  if (*elements) style.elements = std::move(**elements);
  if (auto f = args.find("fill"); f != args.end() && !f->is_null()) {
    if (f->is_boolean()) {
      if (!f->get<bool>()) style.fill.reset();
      else if (!style.fill) style.fill = doc::Color::by_layer();
    } else {
      auto c = color_arg(*f);
      if (!c) return std::unexpected(bad("unknown fill colour " + f->dump()));
      style.fill = *c;
    }
  }
  style.joints = ops::arg_bool(args, "joints", style.joints);
  auto start = caps_arg(args, "startCaps", style.start_caps);
  if (!start) return std::unexpected(start.error());
  style.start_caps = *start;
  auto end = caps_arg(args, "endCaps", style.end_caps);
  if (!end) return std::unexpected(end.error());
  style.end_caps = *end;
  style = style.normalized();
  if (existing && in_use(now, existing->name)) {
    doc::MLineStyle same = style;
    same.description = existing->description;
    if (!(same == *existing))
      return std::unexpected(msg(fmt::format(
          "Multiline style {} is in use: its elements and properties can't be changed.", existing->name)));
  }
  const bool make_current = ops::arg_bool(args, "current", true);
  auto d = s.active_document_mut();
  if (!d) return std::unexpected(d.error());
  doc::Drawing& drawing = **d;
  auto place = std::find_if(drawing.mline_styles.begin(), drawing.mline_styles.end(),
                            [&](const doc::MLineStyle& st) { return doc::iequals(st.name, style.name); });
  if (place != drawing.mline_styles.end()) *place = style;
  else drawing.mline_styles.push_back(style);
  if (make_current) drawing.header.set("CMLSTYLE", style.name);
  return listing(drawing);
}

}  // namespace

CmdResult<Json> mlstyle_op(Session& session, const Json& args) {
  const Json none = Json::object();
  const Json& a = args.is_object() ? args : none;
  if (auto del = a.find("delete"); del != a.end() && del->is_string()) return delete_style(session, *del);
  if (auto n = a.find("name"); n != a.end() && n->is_string() && !doc::trim(n->get<std::string>()).empty()) {
    auto name = checked_name(*n);
    if (!name) return std::unexpected(name.error());
    if (auto r = a.find("rename"); r != a.end() && r->is_string()) return rename_style(session, *name, *r);
    return set_style(session, *name, a);
  }
  const OpenDocument* d = session.current();
  if (!d) return std::unexpected(CommandError::no_document());
  return listing(*d->drawing);
}

}  // namespace engine::cmd
