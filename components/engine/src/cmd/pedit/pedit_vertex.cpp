// PEDIT's Edit vertex mode: the vertex walk, the single-vertex edits and the marker at the cursor.
#include "engine/cmd/pedit/pedit_vertex.hpp"

#include <cmath>
#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "engine/cmd/pedit/pedit.hpp"
#include "engine/session.hpp"
#include "engine/typed_input.hpp"
#include "engine/units.hpp"

namespace engine::pedit {

namespace {

using Json = nlohmann::ordered_json;

Json number(double v) { return std::isfinite(v) ? Json(v) : Json(); }

std::optional<std::string> typed(const PromptInput& in) {
  if (const auto* t = std::get_if<input::Text>(&in)) return t->text;
  if (const auto* k = std::get_if<input::Keyword>(&in)) return k->text;
  return std::nullopt;
}

// The width typed at a width step; none for input that is no typed text.
CmdResult<std::optional<double>> width_answer(const PromptInput& in) {
  const auto* t = std::get_if<input::Text>(&in);
  if (!t) return std::optional<double>{};
  const auto w = units::parse_distance(doc::trim(t->text));
  if (!w || !(*w >= 0)) return std::unexpected(CommandError::message("Requires a non-negative width."));
  return w;
}

// The answer's option among (letter, word) pairs; none when it names none.
std::optional<std::string_view> pick(std::string_view answer,
                                     std::initializer_list<std::pair<std::string_view, std::string_view>> forms) {
  const std::string a = doc::ascii_lower(doc::trim(answer));
  for (const auto& [letter, word] : forms)
    if (a == letter || a == word) return word;
  return std::nullopt;
}

void cross(std::vector<doc::EntityKind>& out, geom::Vec2 v, double s) {
  out.push_back(doc::Line{{v.x - s, v.y - s, 0}, {v.x + s, v.y + s, 0}});
  out.push_back(doc::Line{{v.x - s, v.y + s, 0}, {v.x + s, v.y - s, 0}});
}

}  // namespace

std::size_t VertexEditor::count(const Session& s, const VertexHost& host) const {
  const auto pl = host.polyline(s);
  return pl && !pl->vertices.empty() ? pl->vertices.size() : 1;
}

Prompt VertexEditor::prompt(const Session& s, const VertexHost& host) const {
  switch (step_) {
    case Step::Options: {
      Prompt p = Prompt::make("Enter a vertex editing option",
                              {"Next", "Previous", "Break", "Insert", "Move", "Regen", "Straighten", "Tangent", "Width",
                               "eXit"},
                              false, false, false);
      p.default_value = "N";
      return p;
    }
    case Step::Move: return Prompt::make("Specify new location for marked vertex", {}, true, false, false);
    case Step::Insert: return Prompt::make("Specify location for new vertex", {}, true, false, false);
    case Step::StartWidth: return Prompt::make("Specify starting width for next segment", {}, false, true, false);
    case Step::EndWidth: {
      Prompt p = Prompt::make("Specify ending width for next segment", {}, false, true, false);
      p.default_value = fmt::format("{:.4f}", start_width_);
      return p;
    }
    case Step::BreakStraighten: {
      Prompt p = Prompt::make("Enter an option", {"Next", "Previous", "Go", "eXit"}, false, false, false);
      p.default_value = "N";
      return p;
    }
    case Step::Tangent: {
      Prompt p = Prompt::make("Specify direction of vertex tangent", {}, true, true, false);
      if (const auto pl = host.polyline(s); pl && current_ < pl->vertices.size()) p.base_point = pl->vertices[current_].p;
      return p;
    }
  }
  return Prompt{};
}

StepResult VertexEditor::input(Session& s, VertexHost& host, const PromptInput& in) {
  const bool enter = std::holds_alternative<input::Enter>(in);
  const auto point = typed_input::point_of(in);
  switch (step_) {
    case Step::Options:
    case Step::BreakStraighten: {
      const auto t = enter ? std::optional<std::string>("n") : typed(in);
      if (!t || doc::trim(*t).empty()) return engine::Step::Continue;
      return step_ == Step::Options ? options(s, host, *t) : walk_pair(s, host, *t);
    }
    case Step::Move:
    case Step::Insert: {
      if (!point) return go(Step::Options);
      const bool insert = step_ == Step::Insert;
      const Json args{{"action", insert ? "insert" : "move"},
                      {"index", current_},
                      {"to", Json::array({number(point->x), number(point->y)})}};
      if (auto r = host.apply(s, "vertex", args); !r) return std::unexpected(r.error());
      if (insert) ++current_;
      return go(Step::Options);
    }
    case Step::StartWidth: {
      auto w = width_answer(in);
      if (!w) return std::unexpected(w.error());
      if (!*w) return go(Step::Options);
      start_width_ = **w;
      return go(Step::EndWidth);
    }
    case Step::EndWidth: {
      auto w = width_answer(in);
      if (!w) return std::unexpected(w.error());
      const double end = w->value_or(start_width_);
      const Json args{{"action", "width"},
                      {"index", current_},
                      {"startWidth", number(start_width_)},
                      {"endWidth", number(end)}};
      if (auto r = host.apply(s, "vertex", args); !r) return std::unexpected(r.error());
      return go(Step::Options);
    }
    case Step::Tangent: return tangent(s, host, in);
  }
  return engine::Step::Continue;
}

StepResult VertexEditor::options(Session& s, VertexHost& host, const std::string& answer) {
  const auto option = pick(answer, {{"n", "next"}, {"p", "previous"}, {"b", "break"}, {"s", "straighten"},
                                    {"i", "insert"}, {"m", "move"}, {"r", "regen"}, {"t", "tangent"},
                                    {"w", "width"}, {"x", "exit"}});
  if (!option) return std::unexpected(CommandError::message("Invalid option keyword."));
  const std::size_t c = count(s, host);
  if (*option == "next") current_ = (current_ + 1) % c;
  else if (*option == "previous") current_ = (c + current_ - 1) % c;
  else if (*option == "break" || *option == "straighten") {
    break_ = *option == "break";
    second_ = current_;
    return go(Step::BreakStraighten);
  }
  else if (*option == "insert") return go(Step::Insert);
  else if (*option == "move") return go(Step::Move);
  else if (*option == "tangent") return go(Step::Tangent);
  else if (*option == "width") return go(Step::StartWidth);
  else if (*option == "exit") return engine::Step::Done;
  return engine::Step::Continue;
}

StepResult VertexEditor::walk_pair(Session& s, VertexHost& host, const std::string& answer) {
  const auto option = pick(answer, {{"n", "next"}, {"p", "previous"}, {"g", "go"}, {"x", "exit"}});
  if (!option) return std::unexpected(CommandError::message("Invalid option keyword."));
  const std::size_t c = count(s, host);
  if (*option == "next") second_ = (second_ + 1) % c;
  else if (*option == "previous") second_ = (c + second_ - 1) % c;
  else if (*option == "exit") return go(Step::Options);
  if (*option != "go") return engine::Step::Continue;
  if (break_) {
    if (!host.polyline(s)) return std::unexpected(CommandError::message("No polyline."));
    auto r = host.apply(s, "vertex", Json{{"action", "break"}, {"index", current_}, {"index2", second_}});
    if (!r) return std::unexpected(r.error());
    std::vector<doc::Handle> created;
    if (r->contains("handles") && (*r)["handles"].size() > 1)
      created = json_handles(Json((*r)["handles"].begin() + 1, (*r)["handles"].end()));
    host.record_break_pieces(std::move(created));
  } else {
    auto r = host.apply(s, "vertex", Json{{"action", "straighten"}, {"index", current_}, {"index2", second_}});
    if (!r) return std::unexpected(r.error());
  }
  settle(s, host);
  return go(Step::Options);
}

void VertexEditor::settle(const Session& s, const VertexHost& host) {
  const auto pl = host.polyline(s);
  const std::size_t last = pl && !pl->vertices.empty() ? pl->vertices.size() - 1 : 0;
  current_ = std::min(last, std::min(current_, second_));
}

StepResult VertexEditor::tangent(Session& s, const VertexHost& host, const PromptInput& in) {
  const auto pl = host.polyline(s);
  if (!pl || current_ >= pl->vertices.size()) return std::unexpected(CommandError::message("No vertex."));
  if (std::holds_alternative<input::Enter>(in)) return go(Step::Options);
  const geom::Vec2 v = pl->vertices[current_].p;
  geom::Vec2 dir;
  if (const auto p = typed_input::point_of(in)) {
    dir = *p - v;
  } else if (const auto* t = std::get_if<input::Text>(&in)) {
    const auto a = units::parse_angle_input(s.angle_settings(), doc::trim(t->text));
    if (!a) return std::unexpected(CommandError::message("Requires a point or an angle."));
    dir = {std::cos(*a), std::sin(*a)};
  } else {
    return engine::Step::Continue;
  }
  const double len = dir.length();
  if (!(len > 1e-12)) return std::unexpected(CommandError::message("Specify a point away from the vertex."));
  std::erase_if(marks_, [&](const Mark& m) { return (m.point - v).length() <= 1e-9; });
  marks_.push_back({v, len > 1e-9 ? geom::Vec2{dir.x / len, dir.y / len} : geom::Vec2{0, 0}});
  return go(Step::Options);
}

Json VertexEditor::fit_tangents(const doc::LwPolyline& pl) const {
  Json out = Json::array();
  for (std::size_t i = 0; i < pl.vertices.size(); ++i)
    for (const auto& m : marks_)
      if ((m.point - pl.vertices[i].p).length() <= 1e-9) {
        out.push_back(Json{{"index", i}, {"direction", Json::array({m.direction.x, m.direction.y})}});
        break;
      }
  return out;
}

std::vector<doc::EntityKind> VertexEditor::preview(const Session& s, const VertexHost& host, double x, double y) const {
  std::vector<doc::EntityKind> out;
  const auto pl = host.polyline(s);
  if (!pl || current_ >= pl->vertices.size()) return out;
  const OpenDocument* d = s.current();
  const double h = d ? d->current_view().height : 10.0;
  const double half = 8.0 * h / std::max(s.viewport_height_px, 1.0);
  const geom::Vec2 v = pl->vertices[current_].p;
  cross(out, v, half);
  if (step_ == Step::Move || step_ == Step::Insert || step_ == Step::Tangent)
    out.push_back(doc::Line{{v.x, v.y, 0}, {x, y, 0}});
  if (step_ == Step::BreakStraighten && second_ < pl->vertices.size()) cross(out, pl->vertices[second_].p, half);
  return out;
}

}  // namespace engine::pedit
