// ARRAYRECT: columns, rows and levels of the selected objects, changed from a menu with a preview,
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


class ArrayRectCommand : public SteppedCommand {
 public:
  std::string_view name() const override { return "ARRAYRECT"; }

  StepResult start(Session& s) override {
    if (select_.start(s)) return setup(s);
    return Step::Continue;
  }

  // The defaults from the objects' extents; fails without an open drawing.
  StepResult setup(Session& s) {
    const OpenDocument* d = s.current();
    if (!d) return std::unexpected(CommandError::no_document());
    const geom::Extents box = extents_of(*d->drawing, select_.handles());
    const double w = box.is_empty() ? 0 : box.max.x - box.min.x;
    const double h = box.is_empty() ? 0 : box.max.y - box.min.y;
    columns_ = 4;
    rows_ = 3;
    levels_ = 1;
    column_spacing_ = w > 1e-9 ? 1.5 * w : h > 1e-9 ? 1.5 * h : 1;
    row_spacing_ = h > 1e-9 ? 1.5 * h : w > 1e-9 ? 1.5 * w : 1;
    level_spacing_ = row_spacing_;
    row_elevation_ = 0;
    associative_ = associativity_default(s);
    default_base_ = center_of(box);
    if (!default_base_.is_finite()) default_base_ = {0, 0};
    base_ = default_base_;
    step_ = 0;
    s.print("Type = Rectangular  Associative = " + yes_no(associative_));
    return Step::Continue;
  }

  void take(std::vector<doc::Handle> handles) { select_.take(std::move(handles)); }

  Prompt prompt(const Session&) const override {
    if (select_.selecting()) return select_.prompt();
    switch (step_) {
      case 0: {
        Prompt p = Prompt::make("Select grip to edit array",
                                {"ASsociative", "Base point", "COUnt", "Spacing", "COLumns", "Rows", "Levels", "eXit"},
                                true, false, false);
        p.default_value = "eXit";
        return p;
      }
      case 1: {
        Prompt p = Prompt::make("Create associative array", {"Yes", "No"}, false, false, false);
        p.default_value = yes_no(associative_);
        return p;
      }
      case 2: {
        Prompt p = Prompt::make("Specify base point", {"Key point"}, true, false, false);
        p.default_value = "centroid";
        return p;
      }
      case 3: return Prompt::make("Specify key point on source objects to use as base point", {}, true, false, false);
      case 4: case 9: return number_prompt("Enter the number of columns", std::to_string(columns_));
      case 5: case 12: return number_prompt("Enter the number of rows", std::to_string(rows_));
      case 6:
        return distance_prompt("Specify the distance between columns", {"Unit cell"}, fixed4(column_spacing_), base_);
      case 7: return distance_prompt("Specify the distance between rows", {}, fixed4(row_spacing_), base_);
      case 8: {
        Prompt p = Prompt::make(corner_ ? "Specify other corner" : "Specify first corner of the unit cell", {}, true,
                                false, false);
        p.base_point = corner_ ? *corner_ : base_;
        if (corner_) p.corner_band = 1;
        return p;
      }
      case 10: return spacing_prompt("column", false, columns_, column_spacing_, base_);
      case 11:
        return spacing_prompt("column", true, columns_, column_spacing_, base_);
      case 13: return spacing_prompt("row", false, rows_, row_spacing_, base_);
      case 14:
        return spacing_prompt("row", true, rows_, row_spacing_, base_);
      case 15: return number_prompt("Specify the incrementing elevation between rows", fixed4(row_elevation_));
      case 16: return number_prompt("Enter the number of levels", std::to_string(levels_));
      case 17: return spacing_prompt("level", false, levels_, level_spacing_, base_);
      default:
        return spacing_prompt("level", true, levels_, level_spacing_, base_);
    }
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    if (select_.selecting()) {
      const auto out = select_.feed(s, in);
      if (out == cmd::SelectionMachine::Outcome::KeepGoing) return Step::Continue;
      if (select_.handles().empty()) return Step::Done;
      return setup(s);
    }
    const auto point = typed_input::point_of(in);
    const bool enter = std::holds_alternative<input::Enter>(in);
    const std::size_t n = select_.handles().size();
    switch (step_) {
      case 0: return menu(s, in, point.has_value(), enter);
      case 1: {
        const auto yes = yes_no_answer(in, associative_);
        if (!yes) return std::unexpected(CommandError::message("Requires Yes or No."));
        associative_ = *yes;
        return go(0);
      }
      case 2:
        if (point) {
          base_ = *point;
          return go(0);
        }
        if (is_option(in, "Key point")) return go(3);
        if (enter) {
          base_ = default_base_;
          return go(0);
        }
        return Step::Continue;
      case 3: {
        if (enter) return go(2);
        if (!point) return Step::Continue;
        auto key = key_point_near(s, select_.handles(), *point);
        if (!key) return std::unexpected(key.error());
        base_ = *key;
        return go(0);
      }
      case 4: case 9: return advance(read_count(in, columns_, count_bound(s, saturating_product(rows_, levels_), n)), step_ == 4 ? 5 : 10);
      case 5: case 12:
        return advance(read_count(in, rows_, count_bound(s, saturating_product(columns_, levels_), n)), step_ == 5 ? 0 : 13);
      case 16: return advance(read_count(in, levels_, count_bound(s, saturating_product(columns_, rows_), n)), 17);
      case 6:
        if (is_option(in, "Unit cell")) {
          corner_.reset();
          return go(8);
        }
        return advance(read_distance(in, base_, column_spacing_), 7);
      case 7: return advance(read_distance(in, base_, row_spacing_), 0);
      case 8: return unit_cell(point, enter);
      case 10: return spacing_step(in, base_, column_spacing_, 11, 0);
      case 11: return advance(read_total(in, base_, column_spacing_, columns_), 0);
      case 13: return spacing_step(in, base_, row_spacing_, 14, 15);
      case 14: return advance(read_total(in, base_, row_spacing_, rows_), 15);
      case 15: return advance(read_elevation(s, in, row_elevation_, associative_), 0);
      case 17: return level_spacing_step(s, in, base_, level_spacing_, levels_, associative_, 18, 0);
      default: return advance(read_total(in, base_, level_spacing_, levels_), 0);
    }
  }

  std::vector<doc::EntityKind> preview(const Session& s, double x, double y) const override {
    if (select_.selecting()) return {};
    auto shapes = preview_shapes(s, select_.handles(), preview_transforms(params(), base_));
    const Vec2 cursor{x, y};
    auto line = [&](Vec2 from) { shapes.push_back(doc::Line{{from.x, from.y, 0}, {cursor.x, cursor.y, 0}}); };
    switch (step_) {
      case 6: case 7: case 10: case 11: case 13: case 14: case 17: case 18: line(base_); break;
      case 8:
        if (corner_) line(*corner_);
        break;
      default: break;
    }
    return shapes;
  }

 private:
  StepResult menu(Session& s, const PromptInput& in, bool point, bool enter) {
    if (point) return std::unexpected(grips_not_available());
    if (enter || is_option(in, "eXit")) return finish(s);
    static constexpr std::pair<std::string_view, int> kMenu[] = {
        {"ASsociative", 1}, {"Base point", 2}, {"COUnt", 4}, {"Spacing", 6},
        {"COLumns", 9},     {"Rows", 12},      {"Levels", 16}};
    for (const auto& [option, step] : kMenu)
      if (is_option(in, option)) return go(step);
    return std::unexpected(invalid_keyword());
  }

  StepResult unit_cell(std::optional<Vec2> point, bool enter) {
    if (enter) {
      corner_.reset();
      return go(0);
    }
    if (!point) return Step::Continue;
    if (!corner_) {
      corner_ = *point;
      return Step::Continue;
    }
    const Vec2 d = *point - *corner_;
    if (std::abs(d.x) <= 1e-12 || std::abs(d.y) <= 1e-12)
      return std::unexpected(CommandError::message("The unit cell must have a width and a height."));
    column_spacing_ = d.x;
    row_spacing_ = d.y;
    corner_.reset();
    return go(0);
  }

  doc::ArrayParams params() const {
    doc::RectArray rect;
    rect.cols = static_cast<std::uint32_t>(std::min<std::uint64_t>(columns_, 0xFFFFFFFFu));
    rect.rows = static_cast<std::uint32_t>(std::min<std::uint64_t>(rows_, 0xFFFFFFFFu));
    rect.col_spacing = column_spacing_;
    rect.row_spacing = row_spacing_;
    rect.row_elevation = row_elevation_;
    return params_from_kind(rect, associative_ ? levels_ : 1, level_spacing_);
  }

  StepResult finish(Session& s) {
    return make_array(s, select_.handles(), columns_, rows_, levels_, associative_, base_, params());
  }

  SelectPhase select_;
  std::optional<Vec2> corner_;
  std::uint64_t columns_ = 4, rows_ = 3, levels_ = 1;
  double column_spacing_ = 1, row_spacing_ = 1, level_spacing_ = 1, row_elevation_ = 0;
  Vec2 base_, default_base_;
  bool associative_ = true;
};

}  // namespace

std::unique_ptr<Command> make_rect_command() { return std::make_unique<ArrayRectCommand>(); }

CmdResult<std::unique_ptr<Command>> rect_command_for(Session& s, std::vector<doc::Handle> handles) {
  auto cmd = std::make_unique<ArrayRectCommand>();
  cmd->take(std::move(handles));
  if (auto r = cmd->setup(s); !r) return std::unexpected(r.error());
  return std::unique_ptr<Command>(std::move(cmd));
}

}  // namespace engine::array
