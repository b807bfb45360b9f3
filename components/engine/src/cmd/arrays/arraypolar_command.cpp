// ARRAYPOLAR: copies of the selected objects around a centre, changed from a menu with a preview,
// made on eXit.
#include <cmath>
#include <fmt/format.h>

#include "engine/cmd/arrays/array.hpp"
#include "engine/cmd/arrays/array_commands.hpp"
#include "engine/cmd/arrays/classic_array.hpp"
#include "engine/session.hpp"
#include "engine/typed_input.hpp"

namespace engine::array {

namespace {

using geom::Vec2;


bool full_circle(double fill) { return std::abs(std::abs(fill) - 360.0) < 1e-9; }

class ArrayPolarCommand : public SteppedCommand {
 public:
  std::string_view name() const override { return "ARRAYPOLAR"; }

  StepResult start(Session& s) override {
    if (select_.start(s)) setup(s);
    return Step::Continue;
  }

  void setup(Session& s) {
    step_ = 0;
    associative_ = associativity_default(s);
    if (const OpenDocument* d = s.current()) {
      const geom::Extents box = extents_of(*d->drawing, select_.handles());
      if (!box.is_empty()) {
        const double size = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
        if (size > 1e-9 && std::isfinite(size)) row_spacing_ = level_spacing_ = 1.5 * size;
      }
    }
    s.print("Type = Polar  Associative = " + yes_no(associative_));
  }

  void take(std::vector<doc::Handle> handles) { select_.take(std::move(handles)); }

  Prompt prompt(const Session&) const override {
    if (select_.selecting()) return select_.prompt();
    auto options = [](std::string message, std::vector<std::string> keys, bool current) {
      Prompt p = Prompt::make(std::move(message), std::move(keys), false, false, false);
      p.default_value = yes_no(current);
      return p;
    };
    switch (step_) {
      case 0:
        return Prompt::make("Specify center point of array", {"Base point", "Axis of rotation"}, true, false, false);
      case 1: case 4: {
        Prompt p = Prompt::make("Specify base point", {"Key point"}, true, false, false);
        p.default_value = "centroid";
        return p;
      }
      case 2: {
        Prompt p = Prompt::make("Select grip to edit array",
                                {"ASsociative", "Base point", "Items", "Angle between", "Fill angle", "ROWs", "Levels",
                                 "ROTate items", "eXit"},
                                true, false, false);
        p.default_value = "eXit";
        return p;
      }
      case 3: return options("Create associative array", {"Yes", "No"}, associative_);
      case 5: case 6:
        return Prompt::make("Specify key point on source objects to use as base point", {}, true, false, false);
      case 7: return number_prompt("Enter number of items in array", std::to_string(items_));
      case 8: return number_prompt("Specify the angle between items", fixed4(angle_between()));
      case 9: return number_prompt("Specify the angle to fill (+=ccw, -=cw)", fixed4(fill_));
      case 10: return options("Rotate arrayed items?", {"Yes", "No"}, rotate_);
      case 11: return number_prompt("Enter the number of rows", std::to_string(rows_));
      case 12: return spacing_prompt("row", false, rows_, row_spacing_, center_);
      case 13:
        return spacing_prompt("row", true, rows_, row_spacing_, center_);
      case 14: return number_prompt("Specify the incrementing elevation between rows", fixed4(row_elevation_));
      case 15: return number_prompt("Enter the number of levels", std::to_string(levels_));
      case 16:
        return spacing_prompt("level", false, levels_, level_spacing_, center_);
      default:
        return spacing_prompt("level", true, levels_, level_spacing_, center_);
    }
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    if (select_.selecting()) {
      const auto out = select_.feed(s, in);
      if (out == cmd::SelectionMachine::Outcome::KeepGoing) return Step::Continue;
      if (select_.handles().empty()) return Step::Done;
      setup(s);
      return Step::Continue;
    }
    const auto point = typed_input::point_of(in);
    const bool enter = std::holds_alternative<input::Enter>(in);
    const std::size_t n = select_.handles().size();
    switch (step_) {
      case 0:
        if (point) {
          center_ = *point;
          return go(2);
        }
        if (is_option(in, "Base point")) return go(1);
        if (is_option(in, "Axis of rotation")) {
          s.print("A rotation axis (3D) is not available yet; specify the center point.");
          return Step::Continue;
        }
        return std::unexpected(CommandError::message("Requires a point or an option keyword."));
      case 1: case 4: {
        const int back = step_ == 1 ? 0 : 2;
        if (point) {
          base_ = *point;
          return go(back);
        }
        if (is_option(in, "Key point")) return go(step_ == 1 ? 5 : 6);
        if (enter) {
          base_.reset();
          return go(back);
        }
        return Step::Continue;
      }
      case 2: return menu(s, in, point.has_value(), enter);
      case 3: case 10: {
        bool& flag = step_ == 3 ? associative_ : rotate_;
        const auto yes = yes_no_answer(in, flag);
        if (!yes) return std::unexpected(CommandError::message("Requires Yes or No."));
        flag = *yes;
        return go(2);
      }
      case 5: case 6: {
        if (enter) return go(step_ == 5 ? 1 : 4);
        if (!point) return Step::Continue;
        auto key = key_point_near(s, select_.handles(), *point);
        if (!key) return std::unexpected(key.error());
        base_ = *key;
        return go(step_ == 5 ? 0 : 2);
      }
      case 7: return advance(read_count(in, items_, count_bound(s, saturating_product(rows_, levels_), n)), 2);
      case 11: return advance(read_count(in, rows_, count_bound(s, saturating_product(items_, levels_), n)), 12);
      case 15: return advance(read_count(in, levels_, count_bound(s, saturating_product(items_, rows_), n)), 16);
      case 8: return angle_between_step(s, in);
      case 9: {
        auto a = angle_answer(s, in, fill_);
        if (!a) return std::unexpected(a.error());
        if (!*a) return Step::Continue;
        if (std::abs(**a) < 1e-9 || std::abs(**a) > 360.000000001)
          return std::unexpected(CommandError::message("Requires a fill angle between -360 and 360 degrees (not 0)."));
        fill_ = std::clamp(**a, -360.0, 360.0);
        return go(2);
      }
      case 12: return spacing_step(in, center_, row_spacing_, 13, 14);
      case 13: return advance(read_total(in, center_, row_spacing_, rows_), 14);
      case 14: return advance(read_elevation(s, in, row_elevation_, associative_), 2);
      case 16: return level_spacing_step(s, in, center_, level_spacing_, levels_, associative_, 17, 2);
      default: return advance(read_total(in, center_, level_spacing_, levels_), 2);
    }
  }

  std::vector<doc::EntityKind> preview(const Session& s, double x, double y) const override {
    if (select_.selecting()) return {};
    const Vec2 center = step_ == 0 || step_ == 1 ? Vec2{x, y} : center_;
    const Vec2 base = base_point(s, center);
    return preview_shapes(s, select_.handles(), preview_transforms(params(center, base), base));
  }

 private:
  double angle_between() const {
    if (items_ <= 1) return fill_;
    return fill_ / static_cast<double>(full_circle(fill_) ? items_ : items_ - 1);
  }

  StepResult angle_between_step(const Session& s, const PromptInput& in) {
    if (std::holds_alternative<input::Enter>(in)) return go(2);
    auto a = angle_answer(s, in, 0);
    if (!a) return std::unexpected(a.error());
    if (!*a) return Step::Continue;
    const double e = **a;
    if (std::abs(e) < 1e-9) return std::unexpected(CommandError::message("Requires a nonzero angle."));
    const double items = static_cast<double>(items_);
    const double fill = std::abs(std::abs(e) * items - 360.0) < 1e-9 ? std::copysign(360.0, e)
                                                                     : e * std::max(items - 1, 1.0);
    if (!(std::abs(fill) <= 360.000000001))
      return std::unexpected(CommandError::message(
          "The items would span more than 360 degrees; enter a smaller angle or fewer items."));
    fill_ = std::clamp(fill, -360.0, 360.0);
    return go(2);
  }

  StepResult menu(Session& s, const PromptInput& in, bool point, bool enter) {
    if (point)
      return std::unexpected(grips_not_available());
    if (enter || is_option(in, "eXit")) return finish(s);
    static constexpr std::pair<std::string_view, int> kMenu[] = {
        {"ASsociative", 3}, {"Base point", 4}, {"Items", 7}, {"Angle between", 8},
        {"Fill angle", 9},  {"ROWs", 11},      {"Levels", 15}, {"ROTate items", 10}};
    for (const auto& [option, step] : kMenu)
      if (is_option(in, option)) return go(step);
    return std::unexpected(invalid_keyword());
  }

  Vec2 base_point(const Session& s, Vec2 center) const {
    return first_object_center(base_, s, select_.handles()).value_or(center);
  }

  doc::ArrayParams params(Vec2 center, Vec2 base) const {
    doc::PolarArray polar;
    polar.center = center - base;
    polar.items = static_cast<std::uint32_t>(std::min<std::uint64_t>(items_, 0xFFFFFFFFu));
    polar.fill = fill_;
    polar.rotate = rotate_;
    polar.rows = static_cast<std::uint32_t>(std::min<std::uint64_t>(rows_, 0xFFFFFFFFu));
    polar.row_spacing = row_spacing_;
    polar.row_elevation = row_elevation_;
    return params_from_kind(polar, associative_ ? levels_ : 1, level_spacing_);
  }

  StepResult finish(Session& s) {
    const Vec2 base = base_point(s, center_);
    return make_array(s, select_.handles(), items_, rows_, levels_, associative_, base, params(center_, base));
  }

  SelectPhase select_;
  std::optional<Vec2> base_;
  Vec2 center_;
  std::uint64_t items_ = 6, rows_ = 1, levels_ = 1;
  double fill_ = 360, row_spacing_ = 1, row_elevation_ = 0, level_spacing_ = 1;
  bool associative_ = true, rotate_ = true;
};

}  // namespace

std::unique_ptr<Command> make_polar_command() { return std::make_unique<ArrayPolarCommand>(); }

std::unique_ptr<Command> polar_command_for(Session& s, std::vector<doc::Handle> handles) {
  auto cmd = std::make_unique<ArrayPolarCommand>();
  cmd->take(std::move(handles));
  cmd->setup(s);
  return cmd;
}

}  // namespace engine::array
