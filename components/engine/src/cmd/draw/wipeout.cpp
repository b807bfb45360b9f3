// Wipeouts from points or closed straight polylines, and the drawing's wipeout frame mode.
#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_commands.hpp"
#include "engine/cmd/draw_ops.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;
constexpr std::size_t kMaxPoints = 20000;

CommandError msg(std::string_view text) { return CommandError::message(std::string(text)); }

double polygon_signed_area(const std::vector<geom::Vec2>& p) {
  double sum = 0.0;
  for (std::size_t i = 1; i + 1 < p.size(); ++i) sum += (p[i] - p[0]).cross(p[i + 1] - p[0]);
  return sum / 2.0;
}

bool encloses_area(const std::vector<geom::Vec2>& p) {
  return p.size() >= 3 && p.size() <= kMaxPoints && std::fabs(polygon_signed_area(p)) >= 1e-12;
}

CmdResult<std::int64_t> set_wipeout_frames(Session& s, std::string_view text) {
  const std::string t = doc::ascii_lower(doc::trim(text));
  std::int64_t mode = -1;
  if (t == "0" || t == "off") mode = 0;
  if (t == "1" || t == "on") mode = 1;
  if (t == "2" || t == "d" || t == "display" || t == "display but not plot") mode = 2;
  if (mode < 0) return std::unexpected(msg("Frames mode must be ON, OFF or Display."));
  auto d = s.active_document_mut();
  if (!d) return std::unexpected(d.error());
  (*d)->header.set("WIPEOUTFRAME", mode);
  return mode;
}

CmdResult<doc::Handle> wipeout_from_polyline(Session& s, doc::Handle h, bool erase) {
  auto e = s.entity_snapshot(h);
  if (!e) return std::unexpected(e.error());
  const auto* pl = std::get_if<doc::LwPolyline>(&e->kind);
  if (!pl) return std::unexpected(msg("Select a closed polyline."));
  if (!pl->closed || pl->vertices.size() < 3)
    return std::unexpected(msg("The polyline must be closed with at least three vertices."));
  doc::Wipeout w;
  for (const auto& v : pl->vertices) {
    if (std::fabs(v.bulge) > 1e-12) return std::unexpected(msg("Polylines with arc segments cannot be used for wipeouts."));
    w.boundary.push_back(v.p);
  }
  auto added = add_with_current_props(s, std::move(w));
  if (!added) return std::unexpected(added.error());
  if (erase) {
    auto d = s.active_document_mut();
    if (!d) return std::unexpected(d.error());
    (*d)->remove_entity(h);
  }
  return *added;
}

}  // namespace

CmdResult<Json> wipeout_op(Session& session, const Json& args) {
  if (args.is_object()) {
    if (auto it = args.find("frames"); it != args.end() && it->is_string()) {
      auto mode = set_wipeout_frames(session, it->get<std::string>());
      if (!mode) return std::unexpected(mode.error());
      return Json{{"WIPEOUTFRAME", *mode}};
    }
    if (auto it = args.find("handle"); it != args.end()) {
      if (auto h = ops::handle_value(*it)) {
        auto w = wipeout_from_polyline(session, *h, ops::arg_bool(args, "erase", false) && args["erase"].is_boolean());
        if (!w) return std::unexpected(w.error());
        return ops::handle_result(*w);
      }
    }
  }
  auto pts = ops::arg_points(args, "points");
  if (!pts) return std::unexpected(CommandError::invalid_params("wipeout", "`points` (3 or more) or `handle` is required"));
  if (!encloses_area(*pts))
    return std::unexpected(CommandError::invalid_params("wipeout", "need 3+ points enclosing an area"));
  auto h = add_with_current_props(session, doc::Wipeout{*pts});
  if (!h) return std::unexpected(h.error());
  return ops::handle_result(*h);
}

namespace {

enum class WipeoutStep : std::uint8_t { Points, PolylinePick, EraseQuestion, FramesQuestion };

class WipeoutCommand : public Command {
 public:
  std::string_view name() const override { return "WIPEOUT"; }

  Prompt prompt(const Session&) const override {
    Prompt p;
    switch (step_) {
      case WipeoutStep::Points:
        if (points_.empty()) {
          p = Prompt::make("Specify first point", {"Frames", "Polyline"}, true, false, false);
          p.default_value = std::string("Polyline");
          return p;
        }
        p = Prompt::make("Specify next point", points_.size() >= 2 ? std::vector<std::string>{"Undo"}
                                                                   : std::vector<std::string>{},
                         true, false, false);
        p.base_point = points_.back();
        return p;
      case WipeoutStep::PolylinePick:
        return Prompt::make("Select a closed polyline", {}, true, false, false);
      case WipeoutStep::EraseQuestion:
        p = Prompt::make("Erase polyline?", {"Yes", "No"}, false, false, true);
        p.default_value = std::string("No");
        return p;
      case WipeoutStep::FramesQuestion:
        p = Prompt::make("Enter mode", {"ON", "OFF", "Display but not plot"}, false, false, true);
        p.default_value = std::string("ON");
        return p;
    }
    return p;
  }

  StepResult input(Session& s, const PromptInput& in) override {
    const bool enter = std::holds_alternative<input::Enter>(in);
    std::optional<std::string> word;
    if (auto* k = std::get_if<input::Keyword>(&in)) word = k->text;
    if (auto* t = std::get_if<input::Text>(&in)) word = t->text;
    const auto* pt = std::get_if<input::Point>(&in);
    switch (step_) {
      case WipeoutStep::Points:
        if (pt) {
          if (points_.size() < kMaxPoints) points_.push_back(pt->p);
        } else if (std::holds_alternative<input::Keyword>(in)) {
          if (*word == "Undo" && !points_.empty()) points_.pop_back();
          if (*word == "Frames") step_ = WipeoutStep::FramesQuestion;
          if (*word == "Polyline") step_ = WipeoutStep::PolylinePick;
        } else if (enter) {
          if (points_.empty()) {
            step_ = WipeoutStep::PolylinePick;
            return Step::Continue;
          }
          if (!encloses_area(points_))
            return std::unexpected(msg("A wipeout needs three or more points enclosing an area."));
          auto h = add_with_current_props(s, doc::Wipeout{points_});
          if (!h) return std::unexpected(h.error());
          return Step::Done;
        }
        return Step::Continue;
      case WipeoutStep::PolylinePick: {
        if (enter) return Step::Cancelled;
        if (!pt) return Step::Continue;
        auto h = s.pick_under_cursor(pt->p);
        if (!h) return std::unexpected(msg("*Invalid selection*"));
        auto e = s.entity_snapshot(*h);
        if (!e) return std::unexpected(e.error());
        const auto* pl = std::get_if<doc::LwPolyline>(&e->kind);
        if (!pl || !pl->closed) return std::unexpected(msg("Select a closed polyline."));
        polyline_ = *h;
        step_ = WipeoutStep::EraseQuestion;
        return Step::Continue;
      }
      case WipeoutStep::EraseQuestion: {
        if (!word && !enter) return Step::Continue;
        if (!polyline_) return std::unexpected(msg("No polyline."));
        const bool erase = word && !word->empty() && (word->front() == 'y' || word->front() == 'Y');
        auto w = wipeout_from_polyline(s, *polyline_, erase);
        if (!w) return std::unexpected(w.error());
        return Step::Done;
      }
      case WipeoutStep::FramesQuestion: {
        if (!word && !enter) return Step::Continue;
        std::string text = enter ? "on" : *word;
        if (!text.empty() && (text.front() == 'd' || text.front() == 'D')) text = "display";
        auto mode = set_wipeout_frames(s, text);
        if (!mode) return std::unexpected(mode.error());
        return Step::Done;
      }
    }
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(const Session&, double x, double y) const override {
    if (step_ != WipeoutStep::Points || points_.empty()) return {};
    std::vector<geom::Vec2> pts = points_;
    pts.push_back({x, y});
    return {closed_polyline(pts)};
  }

 private:
  WipeoutStep step_ = WipeoutStep::Points;
  std::vector<geom::Vec2> points_;
  std::optional<doc::Handle> polyline_;
};

}  // namespace

std::unique_ptr<Command> make_wipeout_command() { return std::make_unique<WipeoutCommand>(); }

}  // namespace engine::cmd
