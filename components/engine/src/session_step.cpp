// Delivering answers to the prompt now shown, and stepping the running command.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/catalog.hpp"
#include "engine/prompt_value.hpp"
#include "engine/session.hpp"
#include "engine/snap/cursor.hpp"

namespace engine {

namespace {

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The command's prompt, or none when asking for it faults.
std::optional<Prompt> safe_prompt(const Command& c, const Session& s) {
  try {
    return c.prompt(s);
  } catch (...) {
    return std::nullopt;
  }
}

bool input_point_is_finite(const PromptInput& in) {
  if (auto* p = std::get_if<input::Point>(&in)) return p->p.is_finite();
  if (auto* sp = std::get_if<input::SnappedPoint>(&in)) return sp->snap.point.is_finite();
  if (auto* dp = std::get_if<input::DeferredPick>(&in)) return dp->snap.point.is_finite();
  return true;
}

}  // namespace

VoidResult Session::input_line(const PromptInput& in) {
  VoidResult result;
  if (lisp_eval && lisp_eval->request.state == InputRequest::State::Pending) {
    if (std::holds_alternative<input::Cancel>(in)) {
      print("*Cancel*");
      if (lisp_eval) lisp::lisp_report_error(*this, "Function cancelled");
      return {};
    }
    const RequestAnswer answer = parse_prompt_distance_angle(*this, lisp_eval->request, in);
    if (auto* first = std::get_if<RequestFirstPoint>(&answer)) {
      lisp_eval->request.first_point_taken = true;
      lisp_eval->request.first_point = first->point;
      return {};
    }
    if (auto* m = std::get_if<RequestMessage>(&answer)) {
      print(m->text);
      return {};
    }
    lisp_eval->answer = std::get<RequestValue>(answer).value;
    lisp_eval->answered = true;
    lisp_eval->request.state = InputRequest::State::None;
    lisp::lisp_run(*this);
    return {};
  }

  if (!active_command) {
    if (std::holds_alternative<input::Enter>(in) && last_command) {
      const std::string repeat = *last_command;
      result = submit_line(repeat);
    }
  } else if (!point_modifiers.empty()) {
    const bool angle_newest = std::holds_alternative<modifier::AngleOverride>(point_modifiers.back());
    const bool is_point = std::holds_alternative<input::Point>(in) ||
                          std::holds_alternative<input::SnappedPoint>(in) ||
                          std::holds_alternative<input::DeferredPick>(in);
    if (angle_newest && !is_point) {
      point_modifiers.pop_back();
      return input_line(in);
    }
    if (auto* p = std::get_if<input::Point>(&in)) {
      result = pick_point(p->p.x, p->p.y);
    } else if (auto* sp = std::get_if<input::SnappedPoint>(&in)) {
      if (point_modifiers.size() == 1 && std::holds_alternative<modifier::SnapOverride>(point_modifiers.front())) {
        point_modifiers.clear();
        return input_line(in);
      }
      result = pick_point(sp->snap.point.x, sp->snap.point.y);
    } else if (auto* dp = std::get_if<input::DeferredPick>(&in)) {
      result = pick_point(dp->snap.point.x, dp->snap.point.y);
    } else if (std::holds_alternative<input::Enter>(in)) {
      auto* t = std::get_if<modifier::Tracking>(&point_modifiers.back());
      if (t && t->point) {
        const geom::Vec2 at = *t->point;
        point_modifiers.pop_back();
        result = pick_point(at.x, at.y);
      } else {
        point_modifiers.clear();
      }
    } else if (std::holds_alternative<input::Cancel>(in)) {
      point_modifiers.clear();
      return input_line(in);
    } else {
      print("Invalid point.");
    }
  } else {
    if (!input_point_is_finite(in)) {
      // Refused here, before the command sees it: what the command drew so far stays.
      print("Invalid point.");
      return {};
    }
    PromptInput delivered = in;
    const std::optional<Prompt> prompt = safe_prompt(*active_command->command, *this);
    const bool details = prompt && prompt->wants_snap_details;
    if (auto* sp = std::get_if<input::SnappedPoint>(&in); sp && !details) delivered = input::Point{sp->snap.point};
    if (auto* dp = std::get_if<input::DeferredPick>(&in); dp && !details) delivered = input::Point{dp->snap.point};
    if (prompt && prompt->picks_objects) {
      // Clicks, windows and selection words become the handles the command receives.
      auto picked = pick_objects_input(delivered, *prompt);
      if (!picked) return {};
      delivered = std::move(*picked);
    }
    const auto* handles = std::get_if<input::Handles>(&delivered);
    const bool single = single_pick && handles && !handles->handles.empty();
    result = step_command(delivered);
    if (single) {
      single_pick = false;
      if (active_command) {
        auto next = safe_prompt(*active_command->command, *this);
        if (next && next->picks_objects) result = step_command(PromptInput{input::Enter{}});
      }
    }
  }

  if (lisp_eval && lisp_eval->request.state == InputRequest::State::WaitingForCommand) {
    lisp_eval->request.state = InputRequest::State::None;
    lisp_eval->answer.reset();
    lisp_eval->answered = true;
    lisp::lisp_run(*this);
  }
  return result;
}

VoidResult Session::step_command(const std::optional<PromptInput>& in) {
  if (!active_command) return {};
  ActiveCommand cmd = std::move(*active_command);
  active_command.reset();

  StepResult r = Step::Continue;
  // The guard keeps faults inside the command; this only backs it up.
  std::exception_ptr fault;
  if (!in) {
    point_modifiers.clear();
    try {
      r = cmd.command->start(*this);
    } catch (...) {
      fault = std::current_exception();
    }
  } else {
    if (auto* p = std::get_if<input::Point>(&*in)) {
      last_point = p->p;
      const auto prompt = safe_prompt(*cmd.command, *this);
      if (prompt && prompt->base_point) {
        const geom::Vec2 b = *prompt->base_point;
        if (b.is_finite() && p->p.is_finite() && (p->p - b).length() > 1e-12) last_segment = {b, p->p};
      }
      temporary_track_points.clear();
      // Alignments found before this point ran from the earlier base; the next cursor move finds new ones.
      if (tracking_hover) tracking_hover->stale = true;
    }
    if (std::holds_alternative<input::Cancel>(*in)) {
      cmd.command->cancel(*this);
      if (auto err = cmd.command->take_cancel_fault()) {
        // The guard printed the fault; what the command left half done is not kept.
        restore_command_start(cmd);
        resume_suspended();
        return std::unexpected(std::move(*err));
      }
      r = Step::Cancelled;
    } else {
      try {
        r = cmd.command->input(*this, *in);
      } catch (...) {
        fault = std::current_exception();
      }
    }
  }
  if (fault) r = std::unexpected(CommandError::internal(cmd.name, fault_message_text(fault)));

  OpenDocument* d = current();
  if (d && d->drawing != cmd.snapshot) ++d->revision;

  if (r) {
    switch (*r) {
      case Step::Continue:
        active_command = std::move(cmd);
        return {};
      case Step::Done: {
        const bool top_level = !suspended_command.has_value();
        const DrawingPtr snapshot = cmd.snapshot;
        finish_command(std::move(cmd));
        if (top_level) {
          last_finished_serial = command_serial;
          const OpenDocument* now = current();
          last_finished_changed = now && now->drawing != snapshot;
        }
        resume_suspended();
        return {};
      }
      case Step::Cancelled:
        print("*Cancel*");
        finish_command(std::move(cmd));
        resume_suspended();
        return {};
    }
  }
  CommandError err = r.error();
  if (err.kind != CommandError::Kind::Internal) {
    print(err.fmt());
    active_command = std::move(cmd);
    return {};
  }
  restore_command_start(cmd);
  print(fmt::format("Internal error in {}: {}", cmd.name, brand_text(err.text)));
  resume_suspended();
  return std::unexpected(std::move(err));
}

VoidResult Session::canvas_click(const CanvasClick& click) {
  PromptInput in = input::Point{click.raw};
  if (click.snap && click.deferred)
    in = input::DeferredPick{*click.snap, *click.deferred};
  else if (click.snap)
    in = input::SnappedPoint{*click.snap};
  bool modifiers_allow = true;
  for (const auto& m : point_modifiers) {
    auto* so = std::get_if<modifier::SnapOverride>(&m);
    if (!so || so->modes == 0) modifiers_allow = false;
  }
  std::optional<ClickContext> previous = click_context;
  if (click.has_view && modifiers_allow) click_context = click.view;
  VoidResult r = input_line(in);
  click_context = previous;
  return r;
}

SnapHit Session::override_snap(geom::Vec2 p, std::uint32_t modes) const {
  const OpenDocument* d = current();
  if (!d) return {};
  const double view_height = d->current_view().height;
  const double aperture = std::max(settings.aperture, 1.0) * (view_height / std::max(viewport_height_px, 1.0));
  std::optional<std::string> layout;
  if (d->layout && !d->floating_viewport()) layout = *d->layout;
  const SpaceName space = layout ? SpaceName(*layout) : std::nullopt;
  const SpatialIndexPtr index = SpatialIndex::for_space(*d->drawing, space);
  std::optional<geom::Vec2> from;
  if (active_command)
    if (const auto prompt = safe_prompt(*active_command->command, *this)) from = prompt->base_point;
  SnapHit hit = find_object_snap(*d->drawing, space, index.get(), p.x, p.y, aperture, modes, from, true);
  hit.curves.reset();
  return hit;
}

VoidResult Session::pick_point(double x, double y) {
  geom::Vec2 p{x, y};
  if (!p.is_finite()) {
    print("Invalid point.");
    return {};
  }
  while (!point_modifiers.empty()) {
    PointModifier& m = point_modifiers.back();
    if (auto* from = std::get_if<modifier::From>(&m)) {
      if (!from->base) {
        from->base = p;
        last_point = p;
        return {};
      }
      point_modifiers.pop_back();
    } else if (auto* mid = std::get_if<modifier::MidBetween>(&m)) {
      if (!mid->first) {
        mid->first = p;
        last_point = p;
        return {};
      }
      p = (*mid->first + p) * 0.5;
      point_modifiers.pop_back();
    } else if (auto* f = std::get_if<modifier::Filter>(&m)) {
      if (!f->stored) {
        f->stored = p;
        return {};
      }
      const Ucs frame = ucs_frame();
      auto to_ucs = [&](geom::Vec2 w) {
        const geom::Vec2 d = w - frame.origin.xy();
        return geom::Vec2{d.dot(frame.x_axis.xy()), d.dot(frame.y_axis.xy())};
      };
      const geom::Vec2 a = to_ucs(*f->stored);
      const geom::Vec2 b = to_ucs(p);
      const geom::Vec2 combined = frame.to_world(f->x ? a.x : b.x, f->y ? a.y : b.y);
      p = combined.is_finite() ? combined : geom::Vec2{f->x ? f->stored->x : p.x, f->y ? f->stored->y : p.y};
      point_modifiers.pop_back();
    } else if (auto* ao = std::get_if<modifier::AngleOverride>(&m)) {
      p = ao->base + ao->direction * (p - ao->base).dot(ao->direction);
      point_modifiers.pop_back();
    } else if (std::holds_alternative<modifier::TempTrackPoint>(m)) {
      point_modifiers.pop_back();
      temporary_track_points.push_back(p);
      last_point = p;
      return {};
    } else if (auto* t = std::get_if<modifier::Tracking>(&m)) {
      if (t->point) {
        double twist = 0.0;
        if (const OpenDocument* d = current()) twist = d->current_view().twist;
        if (!std::isfinite(twist)) twist = 0.0;
        const geom::Vec2 ax{std::cos(twist), std::sin(twist)};
        const geom::Vec2 ay{-ax.y, ax.x};
        const geom::Vec2 delta = p - *t->point;
        const double cx = delta.dot(ax);
        const double cy = delta.dot(ay);
        const geom::Vec2 r = std::abs(cx) >= std::abs(cy) ? *t->point + ax * cx : *t->point + ay * cy;
        t->point = r.is_finite() ? r : p;
      } else {
        t->point = p;
      }
      last_point = *t->point;
      return {};
    } else if (auto* so = std::get_if<modifier::SnapOverride>(&m)) {
      const std::uint32_t modes = so->modes;
      point_modifiers.pop_back();
      if (modes == 0) continue;  // "none": the point as picked, without running snaps
      const SnapHit hit = override_snap(p, modes);
      if (!hit.found()) {
        print(fmt::format("No {} found for specified point.", snap_mode_name(modes)));
        return {};
      }
      p = hit.point;
      if (!point_modifiers.empty()) continue;
      const SnapRecord record{hit.point, hit.kind, std::nullopt};
      if (hit.deferred) return input_line(input::DeferredPick{record, *hit.deferred});
      return input_line(input::SnappedPoint{record});
    }
  }
  return step_command(PromptInput{input::Point{p}});
}

void Session::restore_command_start(const ActiveCommand& ended) {
  OpenDocument* d = current();
  if (!d || !ended.snapshot) return;
  if (d->drawing != ended.snapshot) ++d->revision;
  d->drawing = ended.snapshot;
  d->selection = ended.selection;
}

void Session::resume_suspended() {
  if (!suspended_command) return;
  print(fmt::format("Resuming {} command.", upper_ascii(suspended_command->name)));
  active_command = std::move(suspended_command);
  suspended_command.reset();
}

void Session::finish_command(ActiveCommand&& ended) {
  OpenDocument* d = current();
  if (!d || !ended.snapshot || d->drawing == ended.snapshot) return;
  if (auto guard = guard_finite_result(d->id, ended.snapshot, ended.selection, ended.name); !guard)
    print(guard.error().fmt());
  if (d->drawing == ended.snapshot) return;
  const CatalogEntry* row = catalog::find(ended.name);
  // A row that records no undo step (undo and redo manage the history themselves) records none here.
  if (row && !row->mutates) return;
  UndoStep step{row ? row->title : upper_ascii(ended.name), ended.selection, ended.snapshot};
  if (lisp_running)
    record_lisp_step(std::move(step));
  else
    d->push_undo(std::move(step));
}

void Session::cancel_command() {
  point_modifiers.clear();
  if (lisp_eval && lisp_eval->request.state != InputRequest::State::None) {
    if (active_command) (void)step_command(PromptInput{input::Cancel{}});
    print("*Cancel*");
    if (lisp_eval && lisp_eval->request.state == InputRequest::State::Pending)
      lisp::lisp_report_error(*this, "Function cancelled");
    return;
  }
  if (!active_command) {
    window_corner.reset();
    set_selection({});
    return;
  }
  if (suspended_command) {
    ActiveCommand transparent = std::move(*active_command);
    active_command = std::move(suspended_command);
    suspended_command.reset();
    transparent.command->cancel(*this);
    if (transparent.command->take_cancel_fault())
      restore_command_start(transparent);
    else
      finish_command(std::move(transparent));
  }
  (void)step_command(PromptInput{input::Cancel{}});
}

}  // namespace engine
