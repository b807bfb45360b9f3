// TRIM and EXTEND at the command line.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/modify/trim_extend.hpp"
#include "engine/entity_guards.hpp"
#include "engine/typed_input.hpp"

namespace engine {

using geom::Vec2;

namespace {

std::int64_t header_int(const Session& s, std::string_view name, std::int64_t def) {
  const OpenDocument* d = s.current();
  return d ? d->drawing->header.int_or(name, def) : def;
}

bool quick_mode(const Session& s) { return header_int(s, "TRIMEXTENDMODE", 1) != 0; }

const std::string* answer_text(const PromptInput& in) {
  if (const auto* k = std::get_if<input::Keyword>(&in)) return &k->text;
  if (const auto* t = std::get_if<input::Text>(&in)) return &t->text;
  return nullptr;
}

}  // namespace

trimextend::EdgeOptions TrimExtendCommand::options(const Session& s) const {
  return {edges_, header_int(s, "EDGEMODE", 0) != 0 && !quick_mode(s)};
}

StepResult TrimExtendCommand::start(Session& s) {
  s.set_selection({});
  const std::int64_t proj = header_int(s, "PROJMODE", 1);
  s.print_owned(fmt::format("Current settings: Projection={}, Edge={}, Mode={}",
                            proj == 0 ? "None" : proj == 2 ? "View" : "UCS",
                            header_int(s, "EDGEMODE", 0) != 0 ? "Extend" : "None",
                            quick_mode(s) ? "Quick" : "Standard"));
  if (!quick_mode(s)) select_edges_again(s);
  return engine::Step::Continue;
}

void TrimExtendCommand::select_edges_again(Session& s) {
  s.print(extend_ ? "Select boundary edges ..." : "Select cutting edges ...");
  s.set_selection({});
  listed_.clear();
  step_ = Step::SelectEdges;
}

Prompt TrimExtendCommand::prompt(const Session& s) const {
  switch (step_) {
    case Step::PickObject: {
      std::vector<std::string> kws{extend_ ? "Boundary edges" : "cuTting edges", "Fence", "Crossing", "mOde",
                                   "Project"};
      if (!quick_mode(s)) kws.emplace_back("Edge");
      if (!extend_) kws.emplace_back("eRase");
      kws.emplace_back("Undo");
      return Prompt::make(extend_ ? "Select object to extend or shift-select to trim"
                                  : "Select object to trim or shift-select to extend",
                          std::move(kws), true, false, false);
    }
    case Step::SelectEdges: {
      Prompt p = Prompt::make("Select objects or", {}, true, false, false, true);
      p.default_value = "select all";
      return p;
    }
    case Step::FencePoints:
      return Prompt::make(points_.empty() ? "Specify first fence point" : "Specify next fence point",
                          points_.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Undo"}, true,
                          false, false);
    case Step::QuickFence:
      return Prompt::make("Specify next fence point", {}, true, false, false);
    case Step::CrossingCorners:
      return Prompt::make(points_.empty() ? "Specify first corner" : "Specify opposite corner", {}, true, false,
                          false);
    case Step::ModeOption: {
      Prompt p = Prompt::make(extend_ ? "Enter an extend mode option" : "Enter a trim mode option",
                              {"Quick", "Standard"}, false, false, true);
      p.default_value = quick_mode(s) ? "Quick" : "Standard";
      return p;
    }
    case Step::ProjectOption: {
      const auto proj = header_int(s, "PROJMODE", 1);
      Prompt p = Prompt::make("Enter a projection option", {"None", "Ucs", "View"}, false, false, true);
      p.default_value = proj == 0 ? "None" : proj == 2 ? "View" : "Ucs";
      return p;
    }
    case Step::EdgeOption: {
      Prompt p = Prompt::make("Enter an implied edge extension mode", {"Extend", "No extend"}, false, false, true);
      p.default_value = header_int(s, "EDGEMODE", 0) != 0 ? "Extend" : "No extend";
      return p;
    }
    case Step::EraseObjects: {
      Prompt p = Prompt::make("Select objects to erase or", {}, true, false, false, true);
      p.default_value = "exit";
      return p;
    }
  }
  return Prompt::make("", {}, false, false, false);
}

template <class F>
void TrimExtendCommand::attempt(Session& s, F&& change) {
  if (!s.current()) {
    s.print_owned(CommandError::no_document().fmt());
    return;
  }
  const DrawingPtr before = s.current()->drawing;
  auto r = change();
  if (s.current() && s.current()->drawing != before) undo_.push_back(before);
  if (!r) s.print_owned(r.error().fmt());
}

StepResult TrimExtendCommand::undo_one(Session& s) {
  if (undo_.empty()) {
    s.print("Nothing to undo.");
    return engine::Step::Continue;
  }
  OpenDocument* d = s.current();
  if (d == nullptr) return std::unexpected(CommandError::no_document());
  const doc::HeaderVars header = d->drawing->header;
  d->drawing = undo_.back();
  undo_.pop_back();
  if (!(d->drawing->header == header))
    if (auto m = s.active_document_mut()) (*m)->header = header;
  return engine::Step::Continue;
}

StepResult TrimExtendCommand::pick_object(Session& s, const PromptInput& in) {
  if (std::holds_alternative<input::Enter>(in)) return engine::Step::Done;
  if (const auto p = typed_input::point_of(in)) {
    const PickResult hit = s.pick_under_cursor(p->x, p->y);
    if (hit.found) {
      attempt(s, [&] { return trimextend::pick_trim_extend(s, hit.handle, *p, extend_, options(s), quick_mode(s)); });
      return engine::Step::Continue;
    }
    points_ = {*p};
    step_ = quick_mode(s) ? Step::QuickFence : Step::CrossingCorners;
    return engine::Step::Continue;
  }
  const std::string* text = answer_text(in);
  if (text == nullptr) return engine::Step::Continue;
  const std::string k = doc::ascii_lower(*text);
  if (k == "cutting edges" || k == "boundary edges" || k == "t" || k == "b") select_edges_again(s);
  else if (k == "fence" || k == "f") points_.clear(), step_ = Step::FencePoints;
  else if (k == "crossing" || k == "c") points_.clear(), step_ = Step::CrossingCorners;
  else if (k == "mode" || k == "o") step_ = Step::ModeOption;
  else if (k == "project" || k == "p") step_ = Step::ProjectOption;
  else if (k == "edge" || k == "e") step_ = Step::EdgeOption;
  else if (!extend_ && (k == "erase" || k == "r")) s.set_selection({}), listed_.clear(), step_ = Step::EraseObjects;
  else if (k == "undo" || k == "u") return undo_one(s);
  else return std::unexpected(CommandError::message("Invalid option keyword."));
  return engine::Step::Continue;
}

StepResult TrimExtendCommand::option(Session& s, const PromptInput& in) {
  const std::string* text = answer_text(in);
  if (text == nullptr && !std::holds_alternative<input::Enter>(in)) return engine::Step::Continue;
  const char first = text && !text->empty() ? doc::ascii_lower(*text)[0] : '\0';
  std::string_view var;
  std::int64_t value = 0;
  switch (step_) {
    case Step::ModeOption:
      var = "TRIMEXTENDMODE";
      value = first == 'q' ? 1 : first == 's' ? 0 : first == '\0' ? (quick_mode(s) ? 1 : 0) : -1;
      break;
    case Step::ProjectOption:
      var = "PROJMODE";
      value = first == 'n' ? 0 : first == 'u' ? 1 : first == 'v' ? 2 : first == '\0' ? header_int(s, "PROJMODE", 1) : -1;
      break;
    default:
      var = "EDGEMODE";
      value = first == 'e' ? 1 : first == 'n' ? 0 : first == '\0' ? (header_int(s, "EDGEMODE", 0) != 0 ? 1 : 0) : -1;
  }
  if (value < 0) return std::unexpected(CommandError::message("Invalid option keyword."));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  (*dr)->header.set(var, doc::HeaderValue(static_cast<int>(value)));
  if (step_ == Step::ModeOption && value == 0) {
    select_edges_again(s);
    return engine::Step::Continue;
  }
  if (step_ == Step::ModeOption) edges_.reset();
  step_ = Step::PickObject;
  return engine::Step::Continue;
}

StepResult TrimExtendCommand::erase_listed(Session& s) {
  s.set_selection({});
  step_ = Step::PickObject;
  if (!s.current()) return std::unexpected(CommandError::no_document());
  attempt(s, [&]() -> CmdResult<void> {
    for (const doc::Handle h : listed_) {
      const doc::EntityPtr e = find_entity(*s.current()->drawing, h);
      if (!e) continue;
      const doc::Layer* l = s.current()->drawing->layer(e->common.layer);
      if (l != nullptr && l->locked) continue;
      auto dr = s.active_document_mut();
      if (!dr) return std::unexpected(dr.error());
      (*dr)->remove_entity(h);
    }
    return {};
  });
  return engine::Step::Continue;
}

StepResult TrimExtendCommand::input(Session& s, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return engine::Step::Cancelled;
  const bool enter = std::holds_alternative<input::Enter>(in);
  const auto point = typed_input::point_of(in);
  switch (step_) {
    case Step::PickObject:
      return pick_object(s, in);
    case Step::SelectEdges:
    case Step::EraseObjects:
      if (const auto* picked = std::get_if<input::Handles>(&in)) {
        for (const doc::Handle h : picked->handles)
          if (std::find(listed_.begin(), listed_.end(), h) == listed_.end()) listed_.push_back(h);
        s.set_selection(listed_);
        return engine::Step::Continue;
      }
      if (!enter) return engine::Step::Continue;
      if (step_ == Step::EraseObjects) return erase_listed(s);
      s.set_selection({});
      if (listed_.empty()) edges_.reset();
      else edges_ = listed_;
      step_ = Step::PickObject;
      return engine::Step::Continue;
    case Step::FencePoints:
      if (point) points_.push_back(*point);
      else if (const std::string* t = answer_text(in); t && doc::ascii_lower(*t).starts_with("u")) {
        if (!points_.empty()) points_.pop_back();
      } else if (enter) {
        step_ = Step::PickObject;
        if (points_.size() >= 2)
          attempt(s, [&] { return trimextend::fence_trim_extend(s, points_, extend_, options(s), quick_mode(s)); });
      }
      return engine::Step::Continue;
    case Step::QuickFence:
      step_ = Step::PickObject;
      if (point) {
        const std::vector<Vec2> fence{points_.front(), *point};
        attempt(s, [&] { return trimextend::fence_trim_extend(s, fence, extend_, options(s), quick_mode(s)); });
      }
      return engine::Step::Continue;
    case Step::CrossingCorners:
      if (point && points_.empty()) {
        points_.push_back(*point);
      } else if (point) {
        step_ = Step::PickObject;
        attempt(s, [&] {
          return trimextend::crossing_trim_extend(s, points_.front(), *point, extend_, options(s), quick_mode(s));
        });
      } else if (enter) {
        step_ = Step::PickObject;
      }
      return engine::Step::Continue;
    case Step::ModeOption:
    case Step::ProjectOption:
    case Step::EdgeOption:
      return option(s, in);
  }
  return engine::Step::Continue;
}

std::vector<doc::EntityKind> TrimExtendCommand::preview(const Session&, double x, double y) const {
  const Vec2 c{x, y};
  std::vector<doc::EntityKind> out;
  if ((step_ == Step::FencePoints || step_ == Step::QuickFence) && !points_.empty()) {
    std::vector<Vec2> pts = step_ == Step::QuickFence ? std::vector<Vec2>{points_.front()} : points_;
    pts.push_back(c);
    for (std::size_t i = 1; i < pts.size(); ++i)
      out.push_back(doc::Line{{pts[i - 1].x, pts[i - 1].y, 0}, {pts[i].x, pts[i].y, 0}});
  } else if (step_ == Step::CrossingCorners && !points_.empty()) {
    const Vec2 f = points_.front();
    doc::LwPolyline pl;
    pl.vertices = {{f}, {{c.x, f.y}}, {c}, {{f.x, c.y}}};
    pl.closed = true;
    out.push_back(std::move(pl));
  }
  return out;
}

}  // namespace engine
