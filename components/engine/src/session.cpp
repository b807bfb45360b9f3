#include "engine/session.hpp"

#include <cmath>
#include <numbers>
#include <unordered_set>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "doc/cow.hpp"
#include "doc/text_util.hpp"
#include "engine/catalog.hpp"
#include "engine/log.hpp"
#include "engine/props.hpp"
#include "geom/angle.hpp"
#include "engine/view.hpp"

namespace engine {

std::string fault_message_text(std::exception_ptr fault) {
  if (!fault) return "panic";
  try {
    std::rethrow_exception(fault);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return s;
  } catch (...) {
  }
  return "panic";
}

Session::Session() = default;

namespace {

// The twist of the current viewport configuration's first tile ("*Active"), reduced into [0, 2pi).
double active_twist(const doc::Drawing& d) {
  for (const auto& c : d.viewport_configs) {
    if (!doc::iequals(c.name, "*Active")) continue;
    return c.tiles.empty() ? 0.0 : geom::normalize_angle(c.tiles.front().twist);
  }
  return 0.0;
}

}  // namespace

std::size_t Session::add_document(std::string title, doc::Drawing drawing, std::optional<std::string> path) {
  OpenDocument d = OpenDocument::make(std::move(drawing), std::move(title), std::move(path));
  const doc::Drawing& dr = *d.drawing;
  const double twist = active_twist(dr);
  std::optional<View> initial;
  auto saved = dr.header.view();
  if (saved && saved->center.is_finite() && std::isfinite(saved->size) && saved->size > 1e-12) {
    initial = View{saved->center, saved->size, twist};
  } else {
    const geom::Extents ext = dr.extents(std::nullopt);
    if (ext.max.x >= ext.min.x && ext.max.y >= ext.min.y) {
      const auto f = view::fit_extents_twisted(ext, twist);
      double h = std::max(f.height, f.width * viewport_height_px / std::max(viewport_width_px, 1.0)) * 1.1;
      h = std::max(h, 1e-6);
      initial = View{f.center, h, twist};
    } else {
      View v = d.current_view();
      v.twist = twist;
      initial = v;
    }
  }
  if (initial && initial->center.is_finite() && std::isfinite(initial->height) && std::isfinite(initial->twist) &&
      initial->height > 1e-12)
    d.set_view(*initial);
  if (active_command) cancel_command();
  documents.push_back(std::move(d));
  current_document = documents.size() - 1;
  ++documents_added;
  return current_document;
}

OpenDocument* Session::current() {
  return current_document < documents.size() ? &documents[current_document] : nullptr;
}
const OpenDocument* Session::current() const {
  return current_document < documents.size() ? &documents[current_document] : nullptr;
}

OpenDocument* Session::document_by_id(std::uint64_t id) {
  for (auto& d : documents)
    if (d.id == id) return &d;
  return nullptr;
}

CmdResult<doc::Drawing*> Session::active_document_mut() {
  OpenDocument* d = current();
  if (!d) return std::unexpected(CommandError::no_document());
  // Held only here: edited in place. Shared with undo steps, the saved marker or a command's
  // snapshot: this document gets its own copy first.
  if (d->drawing.use_count() != 1) d->drawing = std::make_shared<doc::Drawing>(*d->drawing);
  return const_cast<doc::Drawing*>(d->drawing.get());
}

void Session::set_selection(const std::vector<doc::Handle>& handles) {
  OpenDocument* d = current();
  if (!d) return;
  std::unordered_set<doc::Handle> seen;
  std::vector<doc::Handle> out;
  out.reserve(handles.size());
  for (auto h : handles)
    if (seen.insert(h).second) out.push_back(h);
  d->selection = std::move(out);
}

void Session::print(std::string_view text) { print_owned(std::string(text)); }

void Session::print_owned(std::string text) {
  std::string line = brand_text(text);
  auto log = logger("vellmore_engine");
  if (log->should_log(spdlog::level::debug)) log->debug("{}", line);
  const bool full = history.size() >= kHistoryLimit;
  history.push_back(std::move(line));
  if (full) history.erase(history.begin(), history.begin() + kHistoryTrim);
}

CmdResult<doc::Handle> Session::add_entity_in_space(const std::optional<std::string>& space, doc::Common props,
                                                    doc::EntityKind kind) {
  // The space is checked before the drawing is taken for editing: a failed add must leave the
  // document as it was (no copy, so no dirty flag, undo step or revision).
  const OpenDocument* cur = current();
  if (!cur) return std::unexpected(CommandError::no_document());
  const std::optional<std::string_view> where = space ? std::optional<std::string_view>(*space) : std::nullopt;
  if (!cur->drawing->space(where)) return std::unexpected(CommandError::message("no such space"));
  auto dr = active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  auto h = (*dr)->add_entity(where, std::move(props), std::move(kind));
  if (!h) return std::unexpected(CommandError::message("no such space"));
  return *h;
}

VoidResult Session::replace_entity(doc::Handle handle, doc::EntityKind kind) {
  auto dr = active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  auto set_kind = [&](doc::Entity& e) { e.kind = std::move(kind); };
  if (d.space_of(handle)) {
    if (auto r = d.modify_entity(handle, set_kind); !r) return std::unexpected(CommandError::from_lookup(r.error()));
    return {};
  }
  for (auto& [name, block] : d.blocks) {
    if (!block->entities.contains(handle)) continue;
    doc::Entity* e = doc::make_mut(block).entities.get_mut(handle);
    if (e) set_kind(*e);
    return {};
  }
  return std::unexpected(CommandError::from_lookup(doc::DocError::no_such_entity(handle)));
}

doc::Common Session::new_entity_props() const {
  doc::Common p;
  const OpenDocument* d = current();
  if (!d) return p;
  const doc::HeaderVars& h = d->drawing->header;
  if (auto v = h.get("CLAYER"); v && v->if_text()) p.layer = *v->if_text();
  if (h.get("CECOLOR")) p.color = props::current_color(h);
  if (auto v = h.get("CELTYPE"); v && v->if_text()) p.linetype = *v->if_text();
  if (auto v = h.get("CELWEIGHT")) {
    if (auto n = v->as_int()) {
      if (*n == -3)
        p.lineweight = doc::Lineweight::default_();
      else if (*n == -2)
        p.lineweight = doc::Lineweight::by_block();
      else if (*n >= 0 && *n <= 211)
        p.lineweight = doc::Lineweight::hundredths(static_cast<std::uint16_t>(*n));
    }
  }
  if (auto v = h.get("CELTSCALE"); v && !v->if_point()) {
    if (auto r = v->as_real(); r && std::isfinite(*r)) p.ltscale = *r;
  }
  if (auto v = h.get("CPLOTSTYLE"); v && v->if_text()) p.plot_style = *v->if_text();
  return p;
}

std::vector<std::string> Session::recent_commands(std::size_t count) const {
  std::vector<std::string> out;
  for (auto it = history.rbegin(); it != history.rend() && out.size() < count; ++it) {
    const std::string& line = *it;
    if (line.size() <= 8 || !line.starts_with("Command: ")) continue;
    const std::string_view rest = doc::trim(std::string_view(line).substr(9));
    const CatalogEntry* e = catalog::find(rest);
    if (!e) continue;
    if (std::find(out.begin(), out.end(), e->id) == out.end()) out.push_back(e->id);
  }
  return out;
}

nlohmann::ordered_json Session::state_json() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  auto docs = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < documents.size(); ++i) docs.push_back(documents[i].summary_json(i, i == current_document));
  j["documents"] = std::move(docs);
  j["prompt"] = prompt_text();
  j["running"] = active_command ? nlohmann::ordered_json(active_command->command->name())
                                : nlohmann::ordered_json(nullptr);
  auto sel = nlohmann::ordered_json::array();
  if (const OpenDocument* d = current())
    for (auto h : d->filter_to_active_viewport()) sel.push_back(h.to_hex());
  j["selection"] = std::move(sel);
  j["settings"] = drafting().to_json();
  return j;
}

double Session::units_per_pixel() const {
  const OpenDocument* d = current();
  return (d ? d->current_view().height : 10.0) / std::max(viewport_height_px, 1.0);
}

AngleSettings Session::angle_settings() const {
  const OpenDocument* d = current();
  AngleSettings a = d ? units::angle_settings_from_header(d->drawing->header) : AngleSettings{};
  a.ucs_angle = drafting().ucs_angle;
  return a;
}

Settings Session::drafting() const {
  Settings s = settings;
  if (const OpenDocument* d = current()) {
    const doc::HeaderVars& h = d->drawing->header;
    s.snapunit = {0.5, 0.5};
    if (auto v = h.get("SNAPUNIT"); v && v->if_point()) {
      const auto p = *v->if_point();
      if (std::isfinite(p.x) && std::isfinite(p.y) && p.x > 0 && p.y > 0) s.snapunit = {p.x, p.y};
    }
    s.gridunit = {0.5, 0.5};
    if (auto v = h.get("GRIDUNIT"); v && v->if_point()) {
      const auto p = *v->if_point();
      if (std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0 && p.y >= 0) s.gridunit = {p.x, p.y};
    }
  }
  const Ucs u = current_ucs();
  s.ucs_angle = 0.0;
  if (u.is_planar_right_handed()) {
    double a = std::fmod(std::atan2(u.x_axis.y, u.x_axis.x), 2.0 * std::numbers::pi);
    if (a < 0) a += 2.0 * std::numbers::pi;
    if (a >= 2.0 * std::numbers::pi) a = 0.0;  // -0.0 plus a turn rounds up to a whole turn
    if (std::isfinite(a)) s.ucs_angle = a;
  }
  return s;
}

Ucs Session::current_ucs() const {
  const OpenDocument* d = current();
  if (!d) return Ucs::world();
  // The drawing's current UCS lives in its header: UCSNAME, UCSORG, UCSXDIR, UCSYDIR.
  const doc::HeaderVars& h = d->drawing->header;
  Ucs u;
  if (auto v = h.get("UCSNAME"); v && v->if_text()) u.name = *v->if_text();
  if (auto v = h.get("UCSORG"); v && v->if_point()) u.origin = *v->if_point();
  auto x = h.get("UCSXDIR");
  auto y = h.get("UCSYDIR");
  if (x && y && x->if_point() && y->if_point() && x->if_point()->length() > 0 && y->if_point()->length() > 0) {
    u.x_axis = *x->if_point();
    u.y_axis = *y->if_point();
  }
  return u;
}

Ucs Session::ucs_frame() const {
  Ucs u = current_ucs();
  if (u.is_planar_right_handed()) return u;
  return Ucs::world();
}

std::optional<std::string> Session::current_layout_name() const {
  const OpenDocument* d = current();
  if (!d) return std::nullopt;
  return d->layout;
}

}  // namespace engine
