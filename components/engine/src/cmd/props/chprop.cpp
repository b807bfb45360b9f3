#include "engine/cmd/props/chprop.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/layer_edit.hpp"
#include "engine/cmd/modify/change.hpp"
#include "engine/cmd/props/set.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace engine::chprop {

namespace {

using Json = nlohmann::ordered_json;
using P = ChpropCommand::Phase;

struct Property {
  std::string_view keyword;
  P phase;
};

constexpr std::array<Property, 8> kProperties = {{
    {"Color", P::AskColor},
    {"Elev", P::AskElevation},
    {"LAyer", P::AskLayer},
    {"LType", P::AskLinetype},
    {"ltScale", P::AskLinetypeScale},
    {"LWeight", P::AskLineweight},
    {"Thickness", P::AskThickness},
    {"TRansparency", P::AskTransparency},
}};

constexpr std::array<int, 24> kLineweights = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,
                                              53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

std::string four(double v) { return units::format_fixed(v, 4); }

}  // namespace

StepResult apply_elevation(Session& s, const std::vector<doc::Handle>& handles, double z) {
  auto r = change::set_entities_elevation(s, handles, z);
  if (!r) return std::unexpected(r.error());
  if (r->differing > 0) s.print("Cannot change elevation of objects with differing Z coordinates.");
  if (r->detached > 0) s.print("Hatch boundary associativity removed.");
  return Step::Continue;
}

ChpropCommand::ChpropCommand(bool with_elevation, std::vector<doc::Handle> selection)
    : selection_(std::move(selection)), with_elevation_(with_elevation) {
  if (!selection_.empty()) phase_ = P::AskProperty;
}

void ChpropCommand::keep_unlocked(Session& s) {
  const auto before = selection_.size();
  std::erase_if(selection_, [&](doc::Handle h) { return s.entity_locked(h); });
  const auto dropped = before - selection_.size();
  if (dropped == 1) s.print("1 was on a locked layer.");
  if (dropped > 1) s.print_owned(fmt::format("{} were on a locked layer.", dropped));
}

StepResult ChpropCommand::start(Session& s) {
  if (phase_ != P::Selecting) return Step::Continue;
  selector_.emplace(s);
  if (selector_->done()) {
    selection_ = selector_->selected();
    keep_unlocked(s);
    s.set_selection(selection_);
    if (!selection_.empty()) phase_ = P::AskProperty;
  }
  return Step::Continue;
}

std::string ChpropCommand::common(const Session& s) const {
  const OpenDocument* d = s.current();
  if (d == nullptr) return phase_ == P::AskElevation ? four(0) : std::string();
  const doc::Drawing& dr = *d->drawing;
  if (phase_ == P::AskElevation) {
    std::optional<double> value;
    bool any = false;
    for (const doc::Handle h : selection_) {
      const doc::EntityPtr e = dr.entity(h);
      if (!e) continue;
      const auto k = change::elevation_kind(e->kind);
      if (k == change::ElevationKind::NotApplicable) continue;
      if (k == change::ElevationKind::Differing) return "varies";
      // The first z of the object stands for all of them.
      double z = 0;
      std::visit(doc::overloaded{[&](const doc::Line& l) { z = l.a.z; }, [&](const doc::Point& p) { z = p.p.z; },
                                 [&](const doc::Circle& c) { z = c.center.z; }, [&](const doc::Arc& a) { z = a.center.z; },
                                 [&](const doc::Ellipse& x) { z = x.center.z; },
                                 [&](const doc::LwPolyline& p) { z = p.elevation; },
                                 [&](const doc::Polyline3d& p) { z = p.points.empty() ? 0 : p.points.front().z; },
                                 [&](const doc::Text& t) { z = t.insert.z; }, [&](const doc::MText& t) { z = t.insert.z; },
                                 [&](const doc::Attrib& a) { z = a.text.insert.z; },
                                 [&](const doc::Insert& i) { z = i.insert.z; }, [&](const doc::Hatch& x) { z = x.elevation; },
                                 [&](const doc::Solid& x) { z = x.corners[0].z; }, [&](const doc::Trace& x) { z = x.corners[0].z; },
                                 [](const auto&) {}},
                 e->kind);
      if (any && !(value && *value == z)) return "varies";
      value = z;
      any = true;
    }
    return four(value.value_or(0.0));
  }
  std::optional<std::string> shared;
  for (const doc::Handle h : selection_) {
    const doc::EntityPtr e = dr.entity(h);
    if (!e) continue;
    const doc::Common& c = e->common;
    std::string text;
    switch (phase_) {
      case P::AskColor: text = doc::ascii_upper(doc::color_display_name(c.color)); break;
      case P::AskLayer: text = c.layer; break;
      case P::AskLinetype: text = c.linetype; break;
      case P::AskLinetypeScale: text = four(c.ltscale); break;
      case P::AskThickness: text = four(c.thickness); break;
      case P::AskLineweight: text = c.lineweight.label(); break;
      case P::AskTransparency: text = c.transparency.label(); break;
      default: return {};
    }
    if (shared && *shared != text) return "varies";
    shared = std::move(text);
  }
  return shared.value_or(std::string());
}

Prompt ChpropCommand::prompt(const Session& s) const {
  auto with_default = [&](Prompt p) {
    p.default_value = common(s);
    return p;
  };
  switch (phase_) {
    case P::AskProperty: {
      std::vector<std::string> kws;
      for (const auto& p : kProperties)
        if (with_elevation_ || p.phase != P::AskElevation) kws.emplace_back(p.keyword);
      return Prompt::make("Enter property to change", kws, false, false, true);
    }
    case P::AskColor: return with_default(Prompt::make("New color", {"Truecolor"}, false, false, true));
    case P::AskTrueColor: return Prompt::make("Red,Green,Blue", {}, false, false, true);
    case P::AskLayer: return with_default(Prompt::make("Enter new layer name", {}, false, false, true));
    case P::AskLinetype: return with_default(Prompt::make("Enter new linetype name", {}, false, false, true));
    case P::AskLinetypeScale: return with_default(Prompt::make("Specify new linetype scale", {}, false, true, false));
    case P::AskLineweight: return with_default(Prompt::make("Enter new lineweight", {}, false, false, true));
    case P::AskThickness: return with_default(Prompt::make("Specify new thickness", {}, false, true, false));
    case P::AskTransparency: return with_default(Prompt::make("Enter transparency value", {}, false, false, false));
    case P::AskElevation: return with_default(Prompt::make("Specify new elevation", {}, false, true, false));
    default: break;
  }
  const char* m = selector_ && selector_->remove_mode() ? "Remove objects" : (selector_ && selector_->single ? "Select object" : "Select objects");
  return Prompt::make(m, {}, true, false, false, true);
}

StepResult ChpropCommand::set(Session& s, const char* key, Json value) {
  Json args{{key, std::move(value)}, {"handles", Json::array()}};
  for (const doc::Handle h : selection_) args["handles"].push_back(h.to_hex());
  auto r = props::set::run(s, args);
  if (!r) return std::unexpected(r.error());
  if (r->contains("message")) s.print_owned((*r)["message"].get<std::string>());
  phase_ = P::AskProperty;
  return Step::Continue;
}

StepResult ChpropCommand::answer(Session& s, const std::string& raw) {
  const std::string_view t = doc::trim(raw);
  auto ask_again = [&](const char* message) -> StepResult {
    s.print(message);
    return Step::Continue;
  };
  switch (phase_) {
    case P::AskColor: {
      if (doc::iequals(t, "Truecolor") || doc::iequals(t, "t")) {
        phase_ = P::AskTrueColor;
        return Step::Continue;
      }
      if (!doc::parse_color(t)) return ask_again("Invalid color number.");
      return set(s, "color", std::string(t));
    }
    case P::AskTrueColor: {
      int rgb[3];
      std::size_t at = 0;
      for (int i = 0; i < 3; ++i) {
        const auto comma = t.find(',', at);
        const std::string part(doc::trim(t.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at)));
        std::size_t used = 0;
        int v = -1;
        try {
          v = std::stoi(part, &used);
        } catch (...) {
          used = 0;
        }
        if (part.empty() || used != part.size() || v < 0 || v > 255 || (i < 2 && comma == std::string_view::npos) ||
            (i == 2 && comma != std::string_view::npos))
          return ask_again("Requires three integers from 0 to 255, separated by commas.");
        rgb[i] = v;
        at = comma + 1;
      }
      return set(s, "color", fmt::format("{},{},{}", rgb[0], rgb[1], rgb[2]));
    }
    case P::AskLayer: {
      const doc::Layer* l = s.current() ? s.current()->drawing->layer(t) : nullptr;
      if (l == nullptr) {
        s.print_owned(fmt::format("Cannot find layer \"{}\".", t));
        return Step::Continue;
      }
      return set(s, "layer", l->name);
    }
    case P::AskLinetype: {
      const bool special = doc::iequals(t, "ByLayer") || doc::iequals(t, "ByBlock");
      if (!special && !(s.current() && s.current()->drawing->linetype(t))) {
        s.print_owned(fmt::format("Cannot find linetype \"{}\".", t));
        return Step::Continue;
      }
      return set(s, "linetype", std::string(t));
    }
    case P::AskLinetypeScale: {
      const auto v = units::read_number(t);
      if (!v || !std::isfinite(*v) || *v <= 0) return ask_again("Requires a positive number.");
      return set(s, "ltscale", *v);
    }
    case P::AskThickness: {
      const auto v = units::read_number(t);
      if (!v || !std::isfinite(*v)) return ask_again("Requires a number.");
      return set(s, "thickness", *v);
    }
    case P::AskElevation: {
      const auto v = units::read_number(t);
      if (!v || !std::isfinite(*v)) return ask_again("Requires a number.");
      pending_elevation_ = *v;
      phase_ = P::AskProperty;
      return Step::Continue;
    }
    case P::AskLineweight: {
      for (const char* word : {"ByLayer", "ByBlock", "Default"})
        if (doc::iequals(t, word)) return set(s, "lineweight", word);
      const auto mm = units::read_number(t);
      if (!mm || !std::isfinite(*mm) || *mm < 0 || *mm > 2.11) return ask_again("Invalid lineweight.");
      const double want = *mm * 100;
      int best = kLineweights[0];
      for (const int w : kLineweights)
        if (std::fabs(w - want) < std::fabs(best - want)) best = w;
      if (std::fabs(best - want) > 1e-9)
        s.print_owned(fmt::format("Lineweight rounded to nearest valid value of {:.2f} mm", best / 100.0));
      return set(s, "lineweight", best / 100.0);
    }
    case P::AskTransparency: {
      if (!props::set::parse_transparency(Json(std::string(t)))) return ask_again("Requires ByLayer, ByBlock or an integer from 0 to 90.");
      return set(s, "transparency", std::string(t));
    }
    default:
      break;
  }
  // The property list: a keyword or the start of one.
  std::vector<const Property*> hits;
  for (const auto& p : kProperties) {
    if (!with_elevation_ && p.phase == P::AskElevation) continue;
    if (doc::iequals(t, p.keyword)) {
      hits = {&p};
      break;
    }
    if (t.size() <= p.keyword.size() && doc::iequals(t, p.keyword.substr(0, t.size()))) hits.push_back(&p);
  }
  if (hits.size() > 1) return ask_again("Ambiguous response, please clarify...");
  if (hits.empty()) return ask_again("Invalid option keyword.");
  phase_ = hits.front()->phase;
  return Step::Continue;
}

StepResult ChpropCommand::input(Session& s, const PromptInput& in) {
  if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
  if (phase_ == P::Selecting) {
    if (!selector_) selector_.emplace(s);
    switch (selector_->feed(s, in)) {
      case cmd::SelectionMachine::Outcome::KeepGoing: return Step::Continue;
      case cmd::SelectionMachine::Outcome::FinishedEmpty: return Step::Done;
      case cmd::SelectionMachine::Outcome::Finished:
        selection_ = selector_->selected();
        keep_unlocked(s);
        if (selection_.empty()) return Step::Done;
        phase_ = P::AskProperty;
        return Step::Continue;
    }
  }
  if (std::holds_alternative<input::Enter>(in)) {
    if (phase_ != P::AskProperty) {
      phase_ = P::AskProperty;
      return Step::Continue;
    }
    if (pending_elevation_) {
      auto r = apply_elevation(s, selection_, *pending_elevation_);
      if (!r) return r;
    }
    s.set_selection({});
    return Step::Done;
  }
  std::string text;
  if (const auto* k = std::get_if<input::Keyword>(&in)) text = k->text;
  else if (const auto* t = std::get_if<input::Text>(&in)) text = t->text;
  else return Step::Continue;
  return answer(s, text);
}

}  // namespace engine::chprop
