// OFFSET at the command line.
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "engine/cmd/modify/offset.hpp"
#include "engine/entity_guards.hpp"
#include "engine/pick.hpp"
#include "engine/typed_input.hpp"
#include "engine/units.hpp"

namespace engine {

using geom::Vec2;

namespace {

bool offsettable(const doc::EntityKind& k) {
  return std::holds_alternative<doc::Line>(k) || std::holds_alternative<doc::Circle>(k) ||
         std::holds_alternative<doc::Arc>(k) || std::holds_alternative<doc::Ellipse>(k) ||
         std::holds_alternative<doc::LwPolyline>(k) || std::holds_alternative<doc::Spline>(k) ||
         std::holds_alternative<doc::Ray>(k) || std::holds_alternative<doc::XLine>(k);
}

double offset_dist(const Session& s) {
  const OpenDocument* d = s.current();
  const double v = d ? d->drawing->header.real_or("OFFSETDIST", -1.0) : -1.0;
  return std::isfinite(v) ? v : -1.0;
}

const std::string* answer_text(const PromptInput& in) {
  if (const auto* k = std::get_if<input::Keyword>(&in)) return &k->text;
  if (const auto* t = std::get_if<input::Text>(&in)) return &t->text;
  return nullptr;
}

// The smallest distance from the point to the object's flattened outline.
double distance_to(const doc::Drawing& d, const doc::Entity& e, Vec2 p) {
  double best = std::numeric_limits<double>::infinity();
  for (const auto& pl : entity_polylines(d, e, 1e-4))
    for (std::size_t i = 1; i < pl.size(); ++i)
      best = std::min(best, (geom::PathSegment::closest_point(pl[i - 1], pl[i], p) - p).length());
  return best;
}

}  // namespace

StepResult OffsetCommand::start(Session& s) {
  const OpenDocument* d = s.current();
  bool kept = false;
  if (d && s.settings.pickfirst) {
    const auto picked = d->filter_to_active_viewport();
    if (picked.size() == 1)
      if (const doc::EntityPtr e = find_entity(*d->drawing, picked.front()); e && offsettable(e->kind)) {
        source_ = picked.front();
        s.set_selection({*source_});
        kept = true;
      }
  }
  if (!kept) s.set_selection({});
  const auto [erase, current] = offset::offset_settings(s);
  s.print_owned(fmt::format("Current settings: Erase source={}  Layer={}  OFFSETGAPTYPE=0", erase ? "Yes" : "No",
                            current ? "Current" : "Source"));
  return Step::Continue;
}

Prompt OffsetCommand::prompt(const Session& s) const {
  const auto [erase, current] = offset::offset_settings(s);
  auto with_default = [](Prompt p, std::string def) {
    p.default_value = std::move(def);
    return p;
  };
  if (question_ == Question::Erase)
    return with_default(Prompt::make("Erase source object after offsetting?", {"Yes", "No"}, false, false, true),
                        erase ? "Yes" : "No");
  if (question_ == Question::Layer)
    return with_default(
        Prompt::make("Enter layer option for offset objects", {"Current", "Source"}, false, false, true),
        current ? "Current" : "Source");
  if (!distance_ && !through_) {
    if (first_point_) {
      Prompt p = Prompt::make("Specify second point", {}, true, false, false);
      p.base_point = *first_point_;
      return p;
    }
    const double od = offset_dist(s);
    return with_default(Prompt::make("Specify offset distance", {"Through", "Erase", "Layer"}, true, true, false),
                        od < 0 ? std::string("Through") : fmt::format("{:.4f}", od));
  }
  if (source_) {
    const char* msg = through_ ? "Specify through point" : "Specify point on side to offset";
    if (multiple_) return with_default(Prompt::make(msg, {"Exit", "Undo"}, true, false, false), "next object");
    return with_default(Prompt::make(msg, {"Exit", "Multiple", "Undo"}, true, false, false), "Exit");
  }
  return with_default(Prompt::make("Select object to offset", {"Exit", "Undo"}, true, false, false), "Exit");
}

StepResult OffsetCommand::input(Session& s, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
  if (question_ != Question::Main) return answer_question(s, in);
  if (!distance_ && !through_) return ask_distance(s, in);
  return with_distance(s, in);
}

StepResult OffsetCommand::answer_question(Session& s, const PromptInput& in) {
  const std::string* text = answer_text(in);
  if (std::holds_alternative<input::Enter>(in) || (text && text->empty())) {
    question_ = Question::Main;
    return Step::Continue;
  }
  if (!text) return Step::Continue;
  const char c = doc::ascii_lower(*text)[0];
  const bool erase = question_ == Question::Erase;
  int value = -1;
  if (erase && (c == 'y' || c == 'n')) value = c == 'y' ? 1 : 0;
  if (!erase && (c == 'c' || c == 's')) value = c == 'c' ? 1 : 0;
  if (value < 0) return std::unexpected(CommandError::message("Invalid option keyword."));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  (*dr)->header.set(erase ? "OFFSETERASE" : "OFFSETLAYER", doc::HeaderValue(value));
  question_ = Question::Main;
  return Step::Continue;
}

StepResult OffsetCommand::set_distance(Session& s, double d) {
  if (!(d > 0) || !std::isfinite(d)) return std::unexpected(CommandError::message("Requires a positive distance."));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  (*dr)->header.set("OFFSETDIST", doc::HeaderValue(d));
  distance_ = d;
  first_point_.reset();
  return Step::Continue;
}

StepResult OffsetCommand::ask_distance(Session& s, const PromptInput& in) {
  if (const auto* pt = std::get_if<input::Point>(&in); pt || std::holds_alternative<input::SnappedPoint>(in)) {
    const Vec2 p = *typed_input::point_of(in);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::unexpected(CommandError::message("Invalid point."));
    if (!first_point_) {
      first_point_ = p;
      return Step::Continue;
    }
    return set_distance(s, (p - *first_point_).length());
  }
  if (const auto* k = std::get_if<input::Keyword>(&in)) {
    const std::string w = doc::ascii_lower(k->text);
    if (w == "through" || w == "t") through_ = true, first_point_.reset();
    else if (w == "erase" || w == "e") question_ = Question::Erase;
    else if (w == "layer" || w == "l") question_ = Question::Layer;
    return Step::Continue;
  }
  if (const auto* t = std::get_if<input::Text>(&in)) {
    const auto d = units::parse_distance(t->text);
    return set_distance(s, d ? *d : -1.0);
  }
  if (std::holds_alternative<input::Enter>(in)) {
    first_point_.reset();
    const double od = offset_dist(s);
    if (od > 0) distance_ = od;
    else through_ = true;
  }
  return Step::Continue;
}

StepResult OffsetCommand::undo_one(Session& s) {
  if (undo_.empty()) {
    s.print("Nothing to undo.");
    return Step::Continue;
  }
  OpenDocument* d = s.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  auto [drawing, handle] = undo_.back();
  undo_.pop_back();
  const doc::HeaderVars header = d->drawing->header;
  d->drawing = drawing;
  if (!(drawing->header == header))
    if (auto m = s.active_document_mut()) (*m)->header = header;
  if (multiple_) source_ = handle;
  else source_.reset();
  if (!source_) multiple_ = false;
  s.set_selection(source_ ? std::vector<doc::Handle>{*source_} : std::vector<doc::Handle>{});
  return Step::Continue;
}

StepResult OffsetCommand::with_distance(Session& s, const PromptInput& in) {
  if (const auto p = typed_input::point_of(in)) {
    if (source_) return side_point(s, *p);
    const PickResult hit = s.pick_under_cursor(p->x, p->y);
    if (!hit.found) {
      s.print("*Invalid selection*");
      return Step::Continue;
    }
    source_ = hit.handle;
    s.set_selection({hit.handle});
    return Step::Continue;
  }
  const bool enter = std::holds_alternative<input::Enter>(in);
  const std::string* text = answer_text(in);
  const std::string w = text ? doc::ascii_lower(*text) : std::string();
  if (enter && multiple_ && source_) {
    multiple_ = false;
    source_.reset();
    s.set_selection({});
    return Step::Continue;
  }
  if (enter || w == "exit" || w == "e") {
    s.set_selection({});
    return Step::Done;
  }
  if (w == "undo" || w == "u") return undo_one(s);
  if ((w == "multiple" || w == "m") && source_) multiple_ = true;
  return Step::Continue;
}

StepResult OffsetCommand::side_point(Session& s, Vec2 p) {
  const OpenDocument* d = s.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  const doc::EntityPtr e = find_entity(*d->drawing, *source_);
  std::optional<doc::Handle> next = multiple_ ? source_ : std::nullopt;
  if (e) {
    const double dist = through_ ? distance_to(*d->drawing, *e, p) : *distance_;
    auto kind = offset::offset_entity(e->kind, dist, p);
    if (!kind) {
      s.print("Cannot offset that object.");
    } else {
      const DrawingPtr before = d->drawing;
      const auto [erase, current] = offset::offset_settings(s);
      auto made = offset::add_offset_result(s, *e, std::move(*kind), current, erase);
      if (!made) return std::unexpected(made.error());
      undo_.emplace_back(before, *source_);
      if (multiple_) next = *made;
    }
  }
  source_ = next;
  s.set_selection(source_ ? std::vector<doc::Handle>{*source_} : std::vector<doc::Handle>{});
  return Step::Continue;
}

std::vector<doc::EntityKind> OffsetCommand::preview(const Session& s, double x, double y) const {
  const Vec2 c{x, y};
  if (first_point_ && std::isfinite(x) && std::isfinite(y))
    return {doc::Line{{first_point_->x, first_point_->y, 0}, {x, y, 0}}};
  const OpenDocument* d = s.current();
  if (!source_ || d == nullptr) return {};
  const doc::EntityPtr e = find_entity(*d->drawing, *source_);
  if (!e) return {};
  const double dist = distance_ ? *distance_ : pick::entity_distance(*d->drawing, *e, x, y, 0.001);
  if (auto k = offset::offset_entity(e->kind, dist, c)) return {*k};
  return {};
}

}  // namespace engine
