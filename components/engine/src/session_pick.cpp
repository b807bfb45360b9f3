// Picking objects: clicks, implied and explicit windows, selection words and groups, at selection
// prompts and for the pick-first selection.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "engine/cmdline.hpp"
#include "engine/select.hpp"
#include "engine/session.hpp"

namespace engine {

namespace {

// The space picks search and the layers they leave out (those frozen in the active viewport).
struct PickSpace {
  std::optional<std::string> layout;
  std::vector<std::string> frozen;
};

PickSpace pick_space(const OpenDocument& d) {
  PickSpace s;
  if (d.floating_viewport()) {
    const doc::EntityStore* store = d.drawing->space(*d.layout);
    if (const doc::EntityPtr e = store ? store->get(*d.active_viewport) : nullptr)
      if (const auto* vp = doc::kind_as<doc::Viewport>(*e)) s.frozen = vp->frozen_layers;
    return s;  // model space, seen through the viewport
  }
  s.layout = d.layout;
  return s;
}

double pick_aperture(const Session& s, const OpenDocument& d) {
  return d.current_view().height / std::max(s.viewport_height_px, 1.0) * std::max(s.settings.pickbox, 1.0) * 1.5;
}

bool frozen_in_view(const PickSpace& sp, const doc::Entity& e) {
  return std::any_of(sp.frozen.begin(), sp.frozen.end(), [&](const std::string& l) { return doc::iequals(l, e.common.layer); });
}

SpaceName space_name(const PickSpace& sp) { return sp.layout ? SpaceName(*sp.layout) : std::nullopt; }

geom::Extents corners_box(geom::Vec2 a, geom::Vec2 b) {
  geom::Extents box;
  box.include_point(a);
  box.include_point(b);
  return box;
}

const doc::EntityStore* space_store(const doc::Drawing& dr, const PickSpace& sp) {
  return dr.space(sp.layout ? std::optional<std::string_view>(*sp.layout) : std::nullopt);
}

std::vector<doc::Handle> windowed(const Session& s, const OpenDocument& d, geom::Vec2 a, geom::Vec2 b) {
  const double twist = d.current_view().twist;
  const bool crossing = std::cos(twist) * (b.x - a.x) < std::sin(twist) * (b.y - a.y);
  const PickSpace sp = pick_space(d);
  return s.expand_groups(select::by_window(*d.drawing, space_name(sp), sp.frozen, corners_box(a, b), crossing));
}

std::optional<doc::Handle> last_object(const OpenDocument& d) {
  const PickSpace sp = pick_space(d);
  const doc::EntityStore* store = space_store(*d.drawing, sp);
  if (!store) return std::nullopt;
  std::optional<doc::Handle> last;
  for (const auto& e : *store)
    if (d.drawing->entity_shown(*e)) last = e->handle;
  return last;
}

std::optional<std::vector<doc::Handle>> find_group(const OpenDocument& d, std::string_view name) {
  const PickSpace sp = pick_space(d);
  for (const auto& g : d.drawing->groups) {
    if (!doc::iequals(g.name, doc::trim(name))) continue;
    std::vector<doc::Handle> out;
    const doc::EntityStore* store = space_store(*d.drawing, sp);
    for (auto h : g.members) {
      const doc::EntityPtr e = store ? store->get(h) : nullptr;
      if (!e) continue;
      if (!frozen_in_view(sp, *e)) out.push_back(h);
    }
    return out;
  }
  return std::nullopt;
}

}  // namespace

std::optional<SelectionGesture> SelectionGesture::parse(std::string_view word) {
  const std::string w = doc::ascii_lower(doc::trim(word));
  if (w == "w" || w == "window") return SelectionGesture{Kind::Window, {}};
  if (w == "c" || w == "crossing") return SelectionGesture{Kind::Crossing, {}};
  if (w == "f" || w == "fence") return SelectionGesture{Kind::Fence, {}};
  if (w == "wp" || w == "wpolygon") return SelectionGesture{Kind::WPolygon, {}};
  if (w == "cp" || w == "cpolygon") return SelectionGesture{Kind::CPolygon, {}};
  if (w == "g" || w == "group") return SelectionGesture{Kind::Group, {}};
  return std::nullopt;
}

Prompt SelectionGesture::prompt() const {
  if (kind == Kind::Group) return Prompt::make("Enter group name", {}, false, false, true);
  const bool first = points.empty();
  const char* message = kind == Kind::Fence ? (first ? "Specify first fence point" : "Specify next fence point")
                        : kind == Kind::WPolygon || kind == Kind::CPolygon
                            ? (first ? "Specify first polygon point" : "Specify endpoint of line")
                            : (first ? "Specify first corner" : "Specify opposite corner");
  Prompt p = Prompt::make(message, first ? std::vector<std::string>{} : std::vector<std::string>{"Undo"}, true, false,
                          false);
  if (!first) {
    p.base_point = kind == Kind::Window || kind == Kind::Crossing ? points.front() : points.back();
    p.corner_band = kind == Kind::Window || kind == Kind::Crossing;
  }
  return p;
}

bool SelectionGesture::add_point(geom::Vec2 p) {
  points.push_back(p);
  return (kind == Kind::Window || kind == Kind::Crossing) && points.size() >= 2;
}

namespace {

// The handles a finished gesture selects in the current space.
std::vector<doc::Handle> gesture_handles(const Session& s, const OpenDocument& d, const SelectionGesture& g) {
  const PickSpace sp = pick_space(d);
  switch (g.kind) {
    case SelectionGesture::Kind::Window:
    case SelectionGesture::Kind::Crossing: {
      if (g.points.size() < 2) return {};
      return s.expand_groups(select::by_window(*d.drawing, space_name(sp), sp.frozen,
                                               corners_box(g.points[0], g.points[1]),
                                               g.kind == SelectionGesture::Kind::Crossing));
    }
    case SelectionGesture::Kind::Fence:
      return s.expand_groups(select::by_fence(*d.drawing, space_name(sp), sp.frozen, g.points));
    case SelectionGesture::Kind::WPolygon:
    case SelectionGesture::Kind::CPolygon:
      return s.expand_groups(
          select::by_polygon(*d.drawing, space_name(sp), sp.frozen, g.points, g.kind == SelectionGesture::Kind::CPolygon));
    case SelectionGesture::Kind::Group:
      break;
  }
  return {};
}

}  // namespace

std::vector<doc::Handle> Session::expand_groups(const std::vector<doc::Handle>& handles) const {
  const OpenDocument* d = current();
  if ((settings.pickstyle & 1) == 0 || handles.empty() || !d) return handles;
  if (active_command && (active_command->name == "-group" || active_command->name == "groupedit")) return handles;
  const auto& groups = d->drawing->groups;
  if (std::none_of(groups.begin(), groups.end(), [](const auto& g) { return g.selectable; })) return handles;
  const PickSpace sp = pick_space(*d);
  const doc::EntityStore* store = space_store(*d->drawing, sp);
  std::vector<doc::Handle> out = handles;
  for (const auto& g : groups) {
    if (!g.selectable || std::none_of(g.members.begin(), g.members.end(), [&](doc::Handle m) {
          return std::find(handles.begin(), handles.end(), m) != handles.end();
        }))
      continue;
    for (auto m : g.members) {
      if (std::find(out.begin(), out.end(), m) != out.end()) continue;
      const doc::EntityPtr e = store ? store->get(m) : nullptr;
      if (!e || !d->drawing->entity_shown(*e)) continue;
      if (!frozen_in_view(sp, *e)) out.push_back(m);
    }
  }
  return out;
}

void Session::set_previous_selection(const std::vector<doc::Handle>& handles) {
  if (OpenDocument* d = current()) d->previous_selection = handles;
}

std::optional<doc::Handle> Session::pick_under_cursor(geom::Vec2 point) const {
  const OpenDocument* d = current();
  if (!d) return std::nullopt;
  return pick_under_cursor_within(point, pick_aperture(*this, *d));
}

std::optional<doc::Handle> Session::pick_under_cursor_within(geom::Vec2 point, double half) const {
  const OpenDocument* d = current();
  if (!d) return std::nullopt;
  const PickSpace sp = pick_space(*d);
  const PickResult hit = pick_entity_at(*d->drawing, space_name(sp), sp.frozen, point.x, point.y, half);
  if (!hit.found) return std::nullopt;
  return hit.handle;
}

std::optional<PromptInput> Session::pick_objects_input(const PromptInput& in, const Prompt& prompt) {
  const OpenDocument* d = current();
  if (selection_gesture) {
    SelectionGesture g = std::move(*selection_gesture);
    selection_gesture.reset();
    if (g.kind == SelectionGesture::Kind::Group) {
      std::optional<std::string> name;
      if (auto* k = std::get_if<input::Keyword>(&in)) name = k->text;
      if (auto* t = std::get_if<input::Text>(&in)) name = t->text;
      if (name) {
        if (auto members = d ? find_group(*d, *name) : std::nullopt) return PromptInput{input::Handles{*members}};
        print(fmt::format("No group named \"{}\".", *name));
        return std::nullopt;
      }
      if (std::holds_alternative<input::Enter>(in)) return std::nullopt;
      if (std::holds_alternative<input::Cancel>(in)) return in;
      print("Invalid group name.");
      selection_gesture = std::move(g);
      return std::nullopt;
    }
    auto finished = [&]() -> std::optional<PromptInput> {
      auto found = d ? gesture_handles(*this, *d, g) : std::vector<doc::Handle>{};
      if (found.empty()) return std::nullopt;
      return PromptInput{input::Handles{std::move(found)}};
    };
    if (auto* p = std::get_if<input::Point>(&in)) {
      if (g.add_point(p->p)) return finished();
      selection_gesture = std::move(g);
      return std::nullopt;
    }
    if (auto* k = std::get_if<input::Keyword>(&in); k && k->text == "Undo") {
      if (!g.points.empty()) g.points.pop_back();
      selection_gesture = std::move(g);
      return std::nullopt;
    }
    if (std::holds_alternative<input::Enter>(in)) return finished();
    if (std::holds_alternative<input::Handles>(in) || std::holds_alternative<input::Cancel>(in)) return in;
    print("Invalid point.");
    selection_gesture = std::move(g);
    return std::nullopt;
  }

  std::optional<std::string> word;
  if (auto* k = std::get_if<input::Keyword>(&in)) word = k->text;
  if (auto* t = std::get_if<input::Text>(&in)) {
    std::string_view v = doc::trim(t->text);
    if (v.starts_with('_')) v.remove_prefix(1);
    word = std::string(v);
    if (prompt.accepts_text && d)
      if (auto latin = greek_layout_to_latin(*word))
        for (const auto& l : d->drawing->layers)
          if (doc::iequals(l.name, *latin)) word = l.name;
  }
  if (word) {
    if (auto g = SelectionGesture::parse(*word)) {
      selection_gesture = std::move(g);
      window_corner.reset();
      return std::nullopt;
    }
    const bool is_keyword = std::any_of(prompt.keywords.begin(), prompt.keywords.end(),
                                        [&](const std::string& k) { return doc::iequals(k, *word); });
    if (!is_keyword && d) {
      const std::string w = doc::ascii_lower(*word);
      if (w == "m" || w == "multiple" || w == "au" || w == "auto") return std::nullopt;
      if (w == "si" || w == "single") {
        single_pick = true;
        return std::nullopt;
      }
      if (w == "p" || w == "previous") {
        return PromptInput{input::Handles{expand_groups(d->filter_to_active_viewport(d->previous_selection))}};
      }
      if (w == "l" || w == "last") {
        if (auto h = last_object(*d)) return PromptInput{input::Handles{expand_groups({*h})}};
        return in;
      }
      if (w == "all") {
        const PickSpace sp = pick_space(*d);
        const doc::EntityStore* store = space_store(*d->drawing, sp);
        std::vector<doc::Handle> all;
        if (store)
          for (const auto& e : *store)
            if (d->drawing->entity_shown(*e) && !frozen_in_view(sp, *e)) all.push_back(e->handle);
        return PromptInput{input::Handles{expand_groups(all)}};
      }
    }
    return in;
  }

  if (auto* p = std::get_if<input::Point>(&in)) {
    if (!d) return std::nullopt;
    if (window_corner) {
      const geom::Vec2 a = *window_corner;
      window_corner.reset();
      return PromptInput{input::Handles{windowed(*this, *d, a, p->p)}};
    }
    if (auto h = pick_under_cursor(p->p)) return PromptInput{input::Handles{expand_groups({*h})}};
    window_corner = p->p;
    return std::nullopt;
  }
  if (std::holds_alternative<input::Cancel>(in)) window_corner.reset();
  return in;
}

VoidResult Session::pick_handle(doc::Handle handle, bool shift) {
  const OpenDocument* d = current();
  if (!d) return std::unexpected(CommandError::no_document());
  bool known = d->drawing->model.contains(handle);
  for (const auto& l : d->drawing->layouts) known = known || l.entities.contains(handle);
  if (!known) return {};
  if (active_command) return input_line(input::Handles{expand_groups({handle})});
  click_select(handle, shift);
  return {};
}

void Session::click_select(doc::Handle handle, bool shift) {
  const OpenDocument* d = current();
  if (!d) return;
  const std::vector<doc::Handle> picked = expand_groups({handle});
  std::vector<doc::Handle> base = settings.pickadd || shift ? d->selection : std::vector<doc::Handle>{};
  const bool present = std::find(base.begin(), base.end(), handle) != base.end();
  auto remove_picked = [&] {
    std::erase_if(base, [&](doc::Handle h) { return std::find(picked.begin(), picked.end(), h) != picked.end(); });
  };
  if (present) {
    if (shift) remove_picked();
  } else if (settings.pickadd && shift) {
    remove_picked();
  } else {
    base.insert(base.end(), picked.begin(), picked.end());
  }
  set_selection(base);
}

VoidResult Session::click_at(geom::Vec2 point, bool shift) {
  const std::optional<geom::Vec2> corner = window_corner;
  window_corner.reset();
  const OpenDocument* d = current();
  if (!d) return std::unexpected(CommandError::no_document());
  if (!corner) {
    if (auto h = pick_under_cursor(point))
      click_select(*h, shift);
    else
      window_corner = point;
    return {};
  }
  const std::vector<doc::Handle> found = windowed(*this, *d, *corner, point);
  std::vector<doc::Handle> next;
  if (settings.pickadd && shift) {
    next = d->selection;
    std::erase_if(next, [&](doc::Handle h) { return std::find(found.begin(), found.end(), h) != found.end(); });
  } else if (settings.pickadd || shift) {
    next = d->selection;
    next.insert(next.end(), found.begin(), found.end());
  } else {
    next = found;
  }
  set_selection(next);
  return {};
}

}  // namespace engine
