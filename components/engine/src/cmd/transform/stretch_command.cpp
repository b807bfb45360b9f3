#include "engine/cmd/transform/stretch_command.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "doc/transform.hpp"
#include "engine/entity_guards.hpp"
#include "engine/select.hpp"
#include "engine/session.hpp"
#include "engine/transform_apply.hpp"
#include "engine/typed_input.hpp"

namespace engine {

namespace {

constexpr std::size_t kPreviewLimit = 500;

SpaceName space_of(const transform::WorkSpace& w) { return w.layout ? SpaceName(*w.layout) : std::nullopt; }

StretchRegion window_region(geom::Vec2 a, geom::Vec2 b) {
  return {{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}}};
}

void rectangle(std::vector<doc::EntityKind>& out, geom::Vec2 p, double x, double y) {
  const geom::Vec2 c[] = {{p.x, p.y}, {x, p.y}, {x, y}, {p.x, y}};
  for (int i = 0; i < 4; ++i) out.push_back(doc::Line{geom::Vec3::from_xy(c[i]), geom::Vec3::from_xy(c[(i + 1) % 4])});
}

}  // namespace

StepResult StretchCommand::start(Session& s) {
  s.set_selection({});
  s.print("Select objects to stretch by crossing-window or crossing-polygon...");
  return Step::Continue;
}

Prompt StretchCommand::prompt(const Session&) const {
  auto with_default = [](Prompt p, const char* d) {
    p.default_value = std::string(d);
    return p;
  };
  switch (phase_) {
    case Phase::BasePoint:
      return with_default(Prompt::make("Specify base point", {"Displacement"}, true, false, false), "Displacement");
    case Phase::Displacement:
      return with_default(Prompt::make("Specify displacement", {}, true, false, false), "0,0");
    case Phase::SecondPoint: {
      Prompt p = Prompt::make("Specify second point or <use first point as displacement>", {}, true, false, false);
      p.base_point = *base_;
      return p;
    }
    case Phase::Selecting:
      break;
  }
  if (gesture_) return gesture_->prompt();
  if (corner_pending_) return Prompt::make("Specify opposite corner", {}, true, false, false);
  // The command reads its own points: it must know which regions chose which objects.
  return Prompt::make(remove_ ? "Remove objects" : "Select objects", {}, true, false, true, false);
}

void StretchCommand::add_or_remove(Session& s, const std::vector<doc::Handle>& hs, bool whole) {
  for (const doc::Handle h : hs) {
    if (remove_) {
      std::erase(selection_, h);
      std::erase(whole_, h);
      continue;
    }
    if (std::find(selection_.begin(), selection_.end(), h) == selection_.end()) selection_.push_back(h);
    if (whole && std::find(whole_.begin(), whole_.end(), h) == whole_.end()) whole_.push_back(h);
  }
  s.print_owned(hs.empty() ? std::string("0 found") : fmt::format("{} found, {} total", hs.size(), selection_.size()));
  s.set_selection(selection_);
}

CmdResult<void> StretchCommand::finish_gesture(Session& s, AreaSelection g) {
  const OpenDocument* d = s.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  const transform::WorkSpace w = transform::work_space(s);
  auto found = g.select(*d->drawing, space_of(w), w.frozen);
  if (!found) return {};
  std::optional<StretchRegion> region;
  const bool polygon = g.mode == AreaMode::WindowPolygon || g.mode == AreaMode::CrossingPolygon;
  if (polygon && g.points.size() < 3) return {};
  if (g.mode == AreaMode::Window || g.mode == AreaMode::Crossing || g.mode == AreaMode::Box)
    region = window_region(g.points[0], g.points[1]);
  else if (polygon)
    region = StretchRegion{g.points};
  const bool crossing = g.mode == AreaMode::Crossing || g.mode == AreaMode::CrossingPolygon ||
                        (g.mode == AreaMode::Box && g.points[0].x > g.points[1].x);
  if (!remove_ && region) {
    if (crossing) transform::stretch_add_mlines(s, *region, *found);
    regions_.push_back(*region);
  }
  add_or_remove(s, *found, !region);
  return {};
}

StepResult StretchCommand::selecting(Session& s, const PromptInput& in) {
  const auto p = typed_input::point_of(in);
  const std::string* typed = nullptr;
  if (const auto* k = std::get_if<input::Keyword>(&in)) typed = &k->text;
  if (const auto* t = std::get_if<input::Text>(&in)) typed = &t->text;
  if (gesture_) {
    AreaSelection g = std::move(*gesture_);
    gesture_.reset();
    if (p) {
      const bool complete = g.add_point(p->x, p->y);
      if (complete) {
        if (auto r = finish_gesture(s, std::move(g)); !r) return std::unexpected(r.error());
      } else {
        gesture_ = std::move(g);
      }
      return Step::Continue;
    }
    if (std::holds_alternative<input::Enter>(in)) {
      if (g.points.size() >= 2)
        if (auto r = finish_gesture(s, std::move(g)); !r) return std::unexpected(r.error());
      return Step::Continue;
    }
    if (typed) {
      const std::string t = doc::ascii_lower(doc::trim(*typed));
      if (t == "u" || t == "undo") {
        if (!g.points.empty()) g.points.pop_back();
        gesture_ = std::move(g);
        return Step::Continue;
      }
    }
    // Anything else drops the gesture and is read as a fresh selection input.
  }
  if (p) {
    if (corner_pending_) {
      corner_pending_ = false;
      const OpenDocument* d = s.current();
      if (d == nullptr) return std::unexpected(CommandError::no_document());
      const transform::WorkSpace w = transform::work_space(s);
      const bool crossing = first_corner_.x > p->x;
      geom::Extents box;
      box.include_point(first_corner_);
      box.include_point(*p);
      auto found = select::by_window(*d->drawing, space_of(w), w.frozen, box, crossing);
      if (!remove_) {
        const StretchRegion region = window_region(first_corner_, *p);
        if (crossing) transform::stretch_add_mlines(s, region, found);
        regions_.push_back(region);
      }
      add_or_remove(s, found, false);
      return Step::Continue;
    }
    if (const auto hit = s.pick_under_cursor(*p)) {
      add_or_remove(s, {*hit}, true);
    } else {
      corner_pending_ = true;
      first_corner_ = *p;
    }
    return Step::Continue;
  }
  if (typed) {
    corner_pending_ = false;
    const OpenDocument* d = s.current();
    if (d == nullptr) return std::unexpected(CommandError::no_document());
    std::string t = doc::ascii_lower(doc::trim(*typed));
    if (t.starts_with('_')) t.erase(0, 1);
    if (auto g = AreaSelection::from_keyword(t); g && g->mode != AreaMode::Group) {
      gesture_ = std::move(*g);
      return Step::Continue;
    }
    const transform::WorkSpace w = transform::work_space(s);
    const doc::EntityStore* store = d->drawing->space(space_of(w));
    if (t == "a" || t == "add") remove_ = false;
    else if (t == "r" || t == "remove") remove_ = true;
    else if (t == "l" || t == "last") {
      std::vector<doc::Handle> last;
      if (store)
        if (auto h = select::last_entity(*store, w.frozen)) last.push_back(*h);
      add_or_remove(s, last, true);
    } else if (t == "p" || t == "previous") {
      add_or_remove(s, d->filter_to_active_viewport(d->previous_selection), true);
    } else if (t == "all") {
      std::vector<doc::Handle> all;
      if (store)
        for (const auto& e : *store)
          if (d->drawing->entity_shown(*e) &&
              std::none_of(w.frozen.begin(), w.frozen.end(), [&](const std::string& l) { return doc::iequals(l, e->common.layer); }))
            all.push_back(e->handle);
      add_or_remove(s, all, true);
    } else {
      s.print("*Invalid selection*");
    }
    return Step::Continue;
  }
  if (const auto* hs = std::get_if<input::Handles>(&in)) {
    add_or_remove(s, hs->handles, true);
    return Step::Continue;
  }
  if (std::holds_alternative<input::Enter>(in)) {
    if (corner_pending_) {
      corner_pending_ = false;
      return Step::Continue;
    }
    if (selection_.empty()) return Step::Done;
    s.set_previous_selection(selection_);
    phase_ = Phase::BasePoint;
  }
  return Step::Continue;
}

StepResult StretchCommand::apply(Session& s, geom::Vec2 d) {
  std::vector<doc::Handle> whole;
  for (const doc::Handle h : selection_)
    if (std::find(whole_.begin(), whole_.end(), h) != whole_.end()) whole.push_back(h);
  if (!whole.empty())
    if (auto r = transform::apply(s, whole, {1, 0, 0, 1, d.x, d.y}, false); !r) return std::unexpected(r.error());
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  for (const doc::Handle h : selection_) {
    if (std::find(whole_.begin(), whole_.end(), h) != whole_.end()) continue;
    if (const doc::EntityPtr e = find_entity(**dr, h)) {
      const doc::Layer* l = (*dr)->layer(e->common.layer);
      if (l && l->locked) continue;
    }
    if (auto r = stretch_entity_in_place(**dr, h, regions_, d.x, d.y); !r)
      return std::unexpected(CommandError::from_lookup(r.error()));
  }
  s.set_selection({});
  return Step::Done;
}

StepResult StretchCommand::input(Session& s, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
  const bool enter = std::holds_alternative<input::Enter>(in);
  const auto p = typed_input::point_of(in);
  switch (phase_) {
    case Phase::Selecting:
      return selecting(s, in);
    case Phase::BasePoint:
      if (p) {
        base_ = *p;
        phase_ = Phase::SecondPoint;
      } else if (enter || (std::holds_alternative<input::Keyword>(in) && std::get<input::Keyword>(in).text == "Displacement")) {
        phase_ = Phase::Displacement;
      }
      return Step::Continue;
    case Phase::Displacement:
      if (p) return apply(s, *p);
      return enter ? Step::Done : Step::Continue;
    case Phase::SecondPoint:
      if (p) return apply(s, *p - *base_);
      if (enter) return apply(s, *base_);
      return Step::Continue;
  }
  return Step::Continue;
}

std::vector<doc::EntityKind> StretchCommand::preview(const Session& s, double x, double y) const {
  std::vector<doc::EntityKind> out;
  if (phase_ == Phase::Selecting) {
    if (gesture_ && !gesture_->points.empty()) {
      const auto& pts = gesture_->points;
      const AreaMode m = gesture_->mode;
      if (m == AreaMode::Window || m == AreaMode::Crossing || m == AreaMode::Box) {
        rectangle(out, pts.front(), x, y);
      } else {
        for (std::size_t i = 1; i < pts.size(); ++i)
          out.push_back(doc::Line{geom::Vec3::from_xy(pts[i - 1]), geom::Vec3::from_xy(pts[i])});
        out.push_back(doc::Line{geom::Vec3::from_xy(pts.back()), {x, y, 0}});
        if ((m == AreaMode::WindowPolygon || m == AreaMode::CrossingPolygon) && pts.size() > 1)
          out.push_back(doc::Line{{x, y, 0}, geom::Vec3::from_xy(pts.front())});
      }
    } else if (corner_pending_) {
      rectangle(out, first_corner_, x, y);
    }
    return out;
  }
  if (phase_ != Phase::SecondPoint || !base_ || !s.current()) return out;
  const double dx = x - base_->x, dy = y - base_->y;
  const doc::Drawing& d = *s.current()->drawing;
  for (std::size_t i = 0; i < selection_.size() && i < kPreviewLimit; ++i) {
    const doc::EntityPtr e = find_entity(d, selection_[i]);
    if (!e) continue;
    doc::EntityKind k = e->kind;
    if (std::find(whole_.begin(), whole_.end(), selection_[i]) != whole_.end()) doc::transform(k, {1, 0, 0, 1, dx, dy});
    else stretch_points(k, regions_, dx, dy);
    out.push_back(std::move(k));
  }
  out.push_back(doc::Line{geom::Vec3::from_xy(*base_), {x, y, 0}});
  return out;
}

}  // namespace engine
