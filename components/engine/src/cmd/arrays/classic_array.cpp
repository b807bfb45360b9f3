// -ARRAY: the command-line array of plain copies, asked in a fixed order, and its operation.
#include <cmath>
#include <fmt/format.h>
#include <numbers>

#include "doc/grips.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/arrays/array.hpp"
#include "engine/cmd/arrays/array_commands.hpp"
#include "engine/cmd/arrays/classic_array.hpp"
#include "engine/cmd/machines.hpp"
#include "engine/cmd/modify2/array_transforms.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "engine/typed_input.hpp"
#include "engine/units.hpp"

namespace engine::array {

namespace {

using geom::Vec2;

std::optional<std::string> typed(const PromptInput& in) {
  if (const auto* t = std::get_if<input::Text>(&in)) return t->text;
  if (const auto* k = std::get_if<input::Keyword>(&in)) return k->text;
  return std::nullopt;
}

// Translations (c × column distance, r × row distance), rows outer, all but (0, 0).
std::vector<geom::Affine2> rect_transforms(std::uint64_t rows, std::uint64_t cols, double col_d, double row_d) {
  return rect_array_offsets(rows, cols, row_d, col_d);
}

std::vector<geom::Affine2> polar_transforms(std::uint64_t items, double fill_degrees, bool rotate, Vec2 center, Vec2 base) {
  return polar_array_transforms({center, polar_step(fill_degrees, items), items, rotate, base});
}

}  // namespace

std::optional<Vec2> entity_reference_point(const doc::Drawing&, const doc::Entity& entity) {
  const auto grips = doc::grip_points(entity.kind);
  if (grips.empty()) return std::nullopt;
  return grips.front();
}

CmdResult<std::optional<std::uint64_t>> count_answer(const PromptInput& in, std::uint64_t def, std::uint64_t largest) {
  if (std::holds_alternative<input::Enter>(in)) return std::optional<std::uint64_t>(def);
  const auto text = typed(in);
  if (!text) return std::optional<std::uint64_t>{};
  const std::string t(doc::trim(*text));
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (t.empty() || end != t.c_str() + t.size() || !(v >= 1) || v > static_cast<double>(largest) || std::floor(v) != v)
    return std::unexpected(CommandError::message(fmt::format(
        "Requires an integer between 1 and {} (MAXARRAY limits the size of the array).", largest)));
  return std::optional<std::uint64_t>(static_cast<std::uint64_t>(v));
}

std::optional<bool> yes_no_answer(const PromptInput& in, bool def) {
  if (std::holds_alternative<input::Enter>(in)) return def;
  const auto text = typed(in);
  if (!text) return std::nullopt;
  const std::string t = doc::ascii_lower(doc::trim(*text));
  if (t.starts_with('y')) return true;
  if (t.starts_with('n')) return false;
  return std::nullopt;
}

CmdResult<Step> copy_limited(Session& s, const std::vector<doc::Handle>& handles,
                             const std::vector<geom::Affine2>& transforms) {
  const std::uint64_t n = saturating_product(transforms.size() + 1, std::max<std::size_t>(handles.size(), 1));
  if (s.settings.maxarray < n)
    return std::unexpected(CommandError::message(fmt::format(
        "The array would create {} objects; the limit is {} (MAXARRAY). Use fewer items or select fewer objects.", n,
        s.settings.maxarray)));
  auto made = copy_per_transform(s, handles, transforms);
  if (!made) return std::unexpected(made.error());
  s.set_selection({});
  return Step::Done;
}

namespace {

class ClassicArrayCommand : public Command {
 public:
  std::string_view name() const override { return "-ARRAY"; }
  StepResult start(Session& s) override {
    selection_.emplace(s);
    if (selection_->done() && !selection_->selected().empty()) {
      handles_ = selection_->selected();
      step_ = 1;
    }
    return Step::Continue;
  }
  Prompt prompt(const Session& s) const override {
    auto number = [](std::string m, std::optional<std::string> def) {
      Prompt p = Prompt::make(std::move(m), {}, false, true, false);
      p.default_value = std::move(def);
      return p;
    };
    switch (step_) {
      case 0:
        if (selection_->remove_mode()) return Prompt::make("Remove objects", {}, true, false, false, true);
        return Prompt::make(selection_->single ? "Select object" : "Select objects", {}, true, false, false, true);
      case 1: {
        Prompt p = Prompt::make("Enter the type of array", {"Rectangular", "Polar"}, false, false, false);
        p.default_value = s.classic_array_polar ? "P" : "R";
        return p;
      }
      case 2: return number("Enter the number of rows (---)", "1");
      case 3: return number("Enter the number of columns (|||)", "1");
      case 4: return Prompt::make("Enter the distance between rows or specify unit cell (---)", {}, true, true, false);
      case 5: {
        Prompt p = Prompt::make("Specify opposite corner", {}, true, false, false);
        p.base_point = corner_;
        p.corner_band = 1;
        return p;
      }
      case 6: return number("Specify the distance between columns (|||)", std::nullopt);
      case 7: return Prompt::make("Specify center point of array", {"Base"}, true, false, false);
      case 8: return Prompt::make("Specify base point of objects", {}, true, false, false);
      case 9: return number("Enter the number of items in the array", std::nullopt);
      case 10: return number("Specify the angle to fill (+=ccw, -=cw)", "360");
      default: {
        Prompt p = Prompt::make("Rotate arrayed objects?", {"Yes", "No"}, false, false, false);
        p.default_value = "Y";
        return p;
      }
    }
  }
  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    const auto point = typed_input::point_of(in);
    const auto text = typed(in);
    const bool enter = std::holds_alternative<input::Enter>(in);
    const std::uint64_t per_object = s.settings.maxarray / std::max<std::size_t>(handles_.size(), 1);
    switch (step_) {
      case 0: {
        const auto out = selection_->feed(s, in);
        if (out == cmd::SelectionMachine::Outcome::KeepGoing) return Step::Continue;
        handles_ = selection_->selected();
        if (handles_.empty()) return Step::Done;
        return go(1);
      }
      case 1: {
        if (enter) return go(s.classic_array_polar ? 7 : 2);
        if (!text) return Step::Continue;
        std::string_view t = doc::trim(*text);
        while (t.starts_with('_')) t.remove_prefix(1);
        const std::string w = doc::ascii_lower(t);
        if (w.starts_with('r') || w.starts_with('p')) {
          s.classic_array_polar = w.starts_with('p');
          return go(s.classic_array_polar ? 7 : 2);
        }
        return std::unexpected(invalid_keyword());
      }
      case 2: case 3: case 9: {
        const std::uint64_t f = step_ == 3 ? std::max<std::uint64_t>(rows_, 1) : 1;
        if (step_ == 9 && enter) return Step::Continue;
        auto n = count_answer(in, 1, std::max<std::uint64_t>(per_object / f, 1));
        if (!n) return std::unexpected(n.error());
        if (!*n) return Step::Continue;
        if (step_ == 2) {
          rows_ = **n;
          return go(3);
        }
        if (step_ == 9) {
          items_ = **n;
          return go(10);
        }
        columns_ = **n;
        if (rows_ <= 1 && columns_ <= 1) return copy_limited(s, handles_, {});
        return go(rows_ <= 1 ? 6 : 4);
      }
      case 4: {
        if (point) {
          corner_ = *point;
          return go(5);
        }
        if (!text) return Step::Continue;
        const auto d = units::parse_distance(doc::trim(*text));
        if (!d || !std::isfinite(*d)) return std::unexpected(requires_distance());
        row_distance_ = *d;
        if (columns_ <= 1) return copy_limited(s, handles_, rect_transforms(rows_, columns_, 0, row_distance_));
        return go(6);
      }
      case 5:
        if (!point) return Step::Continue;
        return copy_limited(s, handles_, rect_transforms(rows_, columns_, point->x - corner_.x, point->y - corner_.y));
      case 6: {
        if (!text) return Step::Continue;
        const auto d = units::parse_distance(doc::trim(*text));
        if (!d || !std::isfinite(*d)) return std::unexpected(requires_distance());
        return copy_limited(s, handles_, rect_transforms(rows_, columns_, *d, row_distance_));
      }
      case 7:
        if (point) {
          center_ = *point;
          return go(9);
        }
        if (text && doc::iequals(doc::trim(*text), "Base")) return go(8);
        return Step::Continue;
      case 8:
        if (!point) return Step::Continue;
        base_ = *point;
        return go(7);
      case 10: {
        if (enter) {
          fill_ = 360;
          return go(11);
        }
        if (!text) return Step::Continue;
        const auto a = units::parse_angle(doc::trim(*text), s.angle_settings().aunits);
        if (!a) return std::unexpected(CommandError::message("Requires a valid angle in degrees."));
        fill_ = a->radians * 180.0 / std::numbers::pi;
        return go(11);
      }
      default: {
        const auto yes = yes_no_answer(in, true);
        if (!yes) return std::unexpected(invalid_keyword());
        return copy_limited(s, handles_, polar_transforms(items_, fill_, *yes, center_, polar_base(s)));
      }
    }
  }

 private:
  StepResult go(int step) {
    step_ = step;
    return Step::Continue;
  }
  Vec2 polar_base(const Session& s) const {
    if (base_) return *base_;
    const OpenDocument* d = s.current();
    if (d && !handles_.empty())
      if (const doc::EntityPtr e = d->drawing->entity(handles_.back()))
        if (auto p = entity_reference_point(*d->drawing, *e)) return *p;
    return center_;
  }

  int step_ = 0;
  std::optional<cmd::SelectionMachine> selection_;
  std::vector<doc::Handle> handles_;
  std::optional<Vec2> base_;
  Vec2 corner_;
  std::uint64_t rows_ = 0, columns_ = 0, items_ = 0;
  double row_distance_ = 0, fill_ = 360;
  Vec2 center_;
};

}  // namespace

std::unique_ptr<Command> make_classic_command() { return std::make_unique<ClassicArrayCommand>(); }

CmdResult<Json> classic_array_op(Session& s, const Json& in) {
  const Json args = in.is_object() ? in : Json::object();
  constexpr std::string_view op = "-array";
  auto handles = ops::target_handles(s, op, args);
  if (!handles) return std::unexpected(handles.error());
  const std::string type = doc::ascii_lower(ops::arg_str(args, "type").value_or("rectangular"));
  std::vector<geom::Affine2> transforms;
  if (type.starts_with('p')) {
    auto center = ops::required_point(op, args, "center");
    if (!center) return std::unexpected(center.error());
    auto count = count_arg(op, args, "count", 1);
    if (!count) return std::unexpected(count.error());
    if (auto limit = check_limit(s, *count, handles->size()); !limit) return std::unexpected(limit.error());
    Vec2 base = *center;
    if (auto b = ops::arg_point(args, "base")) {
      base = *b;
    } else if (const OpenDocument* d = s.current(); d && !handles->empty()) {
      if (const doc::EntityPtr e = d->drawing->entity(handles->back()))
        base = entity_reference_point(*d->drawing, *e).value_or(*center);
    }
    transforms = polar_transforms(*count, ops::arg_number(args, "angle", 360), ops::arg_bool(args, "rotate", true),
                                  *center, base);
  } else {
    auto rows = count_arg(op, args, "rows", 1);
    if (!rows) return std::unexpected(rows.error());
    auto cols = count_arg(op, args, "cols", 1);
    if (!cols) return std::unexpected(cols.error());
    if (auto limit = check_limit(s, saturating_product(*rows, *cols), handles->size()); !limit)
      return std::unexpected(limit.error());
    transforms = rect_transforms(*rows, *cols, ops::arg_number(args, "colSpacing", 0), ops::arg_number(args, "rowSpacing", 0));
  }
  auto made = copy_per_transform(s, *handles, transforms);
  if (!made) return std::unexpected(made.error());
  return Json{{"created", *made}};
}

}  // namespace engine::array
