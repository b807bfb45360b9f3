// ARRAYEDIT at the command line: pick an array, then change its counts, spacings, elevation, angles,
// rotation and base point through a menu; every change rebuilds the array at once.
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/extents.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/machines.hpp"
#include "engine/cmd/modify2/array_edit.hpp"
#include "engine/entity_guards.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace engine::cmd {

namespace {

using array_edit::load_array;

enum class Stage : std::uint8_t {
  SelectArray, Menu, BasePoint, Columns, ColumnSpacing, ColumnTotal, Rows, RowSpacing, RowTotal, RowElevation,
  Levels, LevelSpacing, LevelTotal, Items, AngleBetween, FillAngle, Rotate, SourceKeyPoint, ReplaceSelect,
  ReplaceBase, ReplaceKeyPoint, ReplaceItem, SourceItem
};

CommandError msg(std::string text) { return CommandError::message(std::move(text)); }

std::string four(double v) { return fmt::format("{:.4f}", v); }

class ArrayEditCommand : public Command {
 public:
  std::string_view name() const override { return "ARRAYEDIT"; }

  StepResult start(Session& s) override {
    // A refused start ends the command before any prompt.
    if (auto r = array_edit::ensure_no_edit_session(s); !r) {
      s.print_owned(r.error().fmt());
      return Step::Done;
    }
    const auto& sel = s.current()->selection;
    if (sel.size() == 1 && load_array(*s.current()->drawing, sel.front())) {
      array_ = sel.front();
      stage_ = Stage::Menu;
    }
    return Step::Continue;
  }

  Prompt prompt(const Session& s) const override {
    const doc::ArrayParams p = params(s);
    const auto* rect = std::get_if<doc::RectArray>(&p.kind);
    const auto* polar = std::get_if<doc::PolarArray>(&p.kind);
    const std::uint32_t rows = rect ? rect->rows : polar->rows;
    const double row_spacing = rect ? rect->row_spacing : polar->row_spacing;
    auto number = [](const char* m, std::string def, bool point) {
      Prompt pr = Prompt::make(m, {}, point, true, false);
      pr.default_value = std::move(def);
      return pr;
    };
    auto total = [](double s, std::uint32_t n) { return four(n == 0 ? 0.0 : s * (n - 1.0)); };
    switch (stage_) {
      case Stage::SelectArray: return Prompt::make("Select array", {}, true, false, false, true);
      case Stage::Menu: {
        std::vector<std::string> kws =
            rect ? std::vector<std::string>{"Source", "REPlace", "Base point", "Rows", "Columns", "Levels", "RESet", "eXit"}
                 : std::vector<std::string>{"Source", "REPlace", "Base point", "Items", "Angle between", "Fill angle",
                                            "Rows", "Levels", "ROTate items", "RESet", "eXit"};
        Prompt pr = Prompt::make("Enter an option", std::move(kws), false, false, false);
        pr.default_value = std::string("eXit");
        return pr;
      }
      case Stage::BasePoint: {
        Prompt pr = Prompt::make("Specify base point", {"Key point"}, true, false, false);
        pr.default_value = std::string("centroid");
        return pr;
      }
      case Stage::SourceKeyPoint:
        return Prompt::make("Specify key point on source objects to use as base point", {}, true, false, false);
      case Stage::ReplaceSelect: return Prompt::make("Select replacement objects", {}, true, false, false, true);
      case Stage::ReplaceBase: {
        Prompt pr = Prompt::make("Select base point of replacement objects", {"Key point"}, true, false, false);
        pr.default_value = std::string("centroid");
        return pr;
      }
      case Stage::ReplaceKeyPoint:
        return Prompt::make("Specify key point on replacement objects to use as base point", {}, true, false, false);
      case Stage::ReplaceItem:
        return Prompt::make("Select an item in array to replace", {"Source objects"}, true, false, false);
      case Stage::SourceItem: return Prompt::make("Select item in array", {}, true, false, false);
      case Stage::Columns: return number("Enter the number of columns", std::to_string(rect ? rect->cols : 1), false);
      case Stage::ColumnSpacing: {
        Prompt pr = number("Specify the distance between columns", four(rect ? rect->col_spacing : 0), true);
        pr.keywords = {"Total"};
        return pr;
      }
      case Stage::ColumnTotal:
        return number("Specify the distance between the first and last column",
                      rect ? total(rect->col_spacing, rect->cols) : four(0), true);
      case Stage::Rows: return number("Enter the number of rows", std::to_string(rows), false);
      case Stage::RowSpacing: {
        Prompt pr = number("Specify the distance between rows", four(row_spacing), true);
        pr.keywords = {"Total"};
        return pr;
      }
      case Stage::RowTotal:
        return number("Specify the distance between the first and last row", total(row_spacing, rows), true);
      case Stage::RowElevation:
        return number("Specify the incrementing elevation between rows",
                      four(rect ? rect->row_elevation : polar->row_elevation), false);
      case Stage::Levels: return number("Enter the number of levels", std::to_string(p.levels), false);
      case Stage::LevelSpacing: {
        Prompt pr = number("Specify the distance between levels", four(p.level_spacing), true);
        pr.keywords = {"Total"};
        return pr;
      }
      case Stage::LevelTotal:
        return number("Specify the distance between the first and last level", total(p.level_spacing, p.levels), true);
      case Stage::Items: return number("Enter number of items in array", std::to_string(polar ? polar->items : 1), false);
      case Stage::AngleBetween: {
        double between = 0;
        if (polar) {
          const double n = std::fabs(std::fabs(polar->fill) - 360.0) <= 1e-9 ? polar->items : polar->items - 1.0;
          between = polar->items <= 1 ? polar->fill : polar->fill / n;
        }
        return number("Specify the angle between items", four(between), false);
      }
      case Stage::FillAngle: return number("Specify the angle to fill (+=ccw, -=cw)", four(polar ? polar->fill : 360), false);
      case Stage::Rotate: {
        Prompt pr = Prompt::make("Rotate arrayed items?", {"Yes", "No"}, false, false, false);
        pr.default_value = std::string(!polar || polar->rotate ? "Yes" : "No");
        return pr;
      }
    }
    return {};
  }

  StepResult input(Session& s, const PromptInput& in) override {
    const bool enter = std::holds_alternative<input::Enter>(in);
    const auto* kw = std::get_if<input::Keyword>(&in);
    const auto* text = std::get_if<input::Text>(&in);
    const auto* point = std::get_if<input::Point>(&in);
    if (stage_ == Stage::SelectArray) return select_input(s, in);
    if (stage_ == Stage::ReplaceSelect) return replace_select_input(s, in);
    if (!array_) return std::unexpected(msg("No array selected."));
    switch (stage_) {
      case Stage::Menu: {
        if (enter || (kw && kw->text == "eXit")) return Step::Done;
        if (!kw) return std::unexpected(msg("Invalid option keyword."));
        static const std::pair<const char*, Stage> kNext[] = {
            {"Columns", Stage::Columns},           {"Rows", Stage::Rows},         {"Levels", Stage::Levels},
            {"Items", Stage::Items},               {"Angle between", Stage::AngleBetween},
            {"Fill angle", Stage::FillAngle},      {"ROTate items", Stage::Rotate}, {"Base point", Stage::BasePoint}};
        for (const auto& [w, next] : kNext)
          if (kw->text == w) {
            stage_ = next;
            return Step::Continue;
          }
        if (kw->text == "RESet") {
          if (auto r = change(s, [](doc::ArrayParams& p) -> CmdResult<void> {
                p.replaced.clear();
                return {};
              });
              !r)
            return std::unexpected(r.error());
          s.print("Replaced items were restored.");
          return Step::Continue;
        }
        if (kw->text == "Source") {
          stage_ = Stage::SourceItem;
          return Step::Continue;
        }
        if (kw->text == "REPlace") {
          machine_.emplace(s);
          stage_ = Stage::ReplaceSelect;
          return Step::Continue;
        }
        return std::unexpected(msg("Invalid option keyword."));
      }
      case Stage::BasePoint: {
        if (kw && kw->text == "Key point") {
          stage_ = Stage::SourceKeyPoint;
          return Step::Continue;
        }
        std::optional<geom::Vec2> to;
        if (point) {
          to = point->p;
        } else if (enter) {
          auto c = source_centroid(s);
          if (!c) return std::unexpected(c.error());
          to = *c;
        } else {
          return Step::Continue;
        }
        if (to->is_finite())
          if (auto r = array_edit::move_array_base(s, *array_, *to); !r) return std::unexpected(r.error());
        stage_ = Stage::Menu;
        return Step::Continue;
      }
      case Stage::SourceKeyPoint: {
        if (enter) {
          stage_ = Stage::BasePoint;
          return Step::Continue;
        }
        if (!point) return Step::Continue;
        auto k = array_edit::key_point_base(*s.current()->drawing, *array_, point->p, pick_tolerance(s));
        if (!k) return std::unexpected(k.error());
        if (auto r = array_edit::move_array_base(s, *array_, *k); !r) return std::unexpected(r.error());
        stage_ = Stage::Menu;
        return Step::Continue;
      }
      case Stage::ReplaceBase:
      case Stage::ReplaceKeyPoint: return replace_base_input(s, in);
      case Stage::ReplaceItem: {
        if (enter) {
          stage_ = Stage::Menu;
          return Step::Continue;
        }
        if (kw && kw->text == "Source objects") {
          if (!block_) return std::unexpected(msg("No replacement objects."));
          auto r = change(s, [&](doc::ArrayParams& q) -> CmdResult<void> {
            q.source = *block_;
            return {};
          });
          if (!r) return std::unexpected(r.error());
          stage_ = Stage::Menu;
          return Step::Continue;
        }
        if (!point) return Step::Continue;
        auto item = array_edit::item_at_point(*s.current()->drawing, *array_, point->p, pick_tolerance(s));
        if (!item) return std::unexpected(msg("No array item there; select an item of the array."));
        if (!block_) return std::unexpected(msg("No replacement objects."));
        item->block = *block_;
        auto r = change(s, [&](doc::ArrayParams& q) -> CmdResult<void> {
          q.replaced.push_back(*item);
          return {};
        });
        if (!r) return std::unexpected(r.error());
        return Step::Continue;
      }
      case Stage::SourceItem: {
        if (enter) {
          stage_ = Stage::Menu;
          return Step::Continue;
        }
        if (!point) return Step::Continue;
        auto item = array_edit::item_at_point(*s.current()->drawing, *array_, point->p, pick_tolerance(s));
        if (!item) return std::unexpected(msg("No array item there; select an item of the array."));
        auto placed = array_edit::open_source_edit(s, *array_, item->i, item->j, item->level);
        if (!placed) return std::unexpected(placed.error());
        return Step::Done;
      }
      case Stage::Columns:
      case Stage::Rows:
      case Stage::Levels:
      case Stage::Items: return count_input(s, in);
      case Stage::ColumnSpacing:
      case Stage::RowSpacing:
      case Stage::LevelSpacing:
        if (kw && kw->text == "Total") {
          stage_ = stage_ == Stage::ColumnSpacing ? Stage::ColumnTotal
                   : stage_ == Stage::RowSpacing  ? Stage::RowTotal
                                                  : Stage::LevelTotal;
          return Step::Continue;
        }
        [[fallthrough]];
      case Stage::ColumnTotal:
      case Stage::RowTotal:
      case Stage::LevelTotal: return spacing_input(s, in);
      case Stage::RowElevation: {
        if (enter) {
          stage_ = Stage::Menu;
          return Step::Continue;
        }
        if (!text) return Step::Continue;
        auto v = units::parse_distance(text->text);
        if (!v || !std::isfinite(*v)) return std::unexpected(msg("Requires a number."));
        auto r = change(s, [&](doc::ArrayParams& p) -> CmdResult<void> {
          if (auto* rect = std::get_if<doc::RectArray>(&p.kind)) rect->row_elevation = *v;
          else std::get<doc::PolarArray>(p.kind).row_elevation = *v;
          return {};
        });
        if (!r) return std::unexpected(r.error());
        stage_ = Stage::Menu;
        return Step::Continue;
      }
      case Stage::AngleBetween:
      case Stage::FillAngle: {
        if (enter) {
          stage_ = Stage::Menu;
          return Step::Continue;
        }
        if (!text) return Step::Continue;
        auto a = units::parse_angle(text->text, s.angle_settings().aunits);
        if (!a || !std::isfinite(a->radians)) return std::unexpected(msg("Requires a valid angle in degrees."));
        const double degrees = a->radians * 180.0 / 3.141592653589793;
        const bool between = stage_ == Stage::AngleBetween;
        auto r = change(s, [&](doc::ArrayParams& p) -> CmdResult<void> {
          auto* polar = std::get_if<doc::PolarArray>(&p.kind);
          if (!polar) return {};
          auto f = between ? array_edit::fill_from_angle_between(degrees, polar->items)
                           : array_edit::check_fill_angle(degrees);
          if (!f) return std::unexpected(f.error());
          polar->fill = *f;
          return {};
        });
        if (!r) return std::unexpected(r.error());
        stage_ = Stage::Menu;
        return Step::Continue;
      }
      case Stage::Rotate: {
        std::optional<bool> yes;
        if (enter) {
          const doc::ArrayParams now = params(s);
          const auto* polar = std::get_if<doc::PolarArray>(&now.kind);
          yes = !polar || polar->rotate;
        }
        std::string w;
        if (kw) w = kw->text;
        if (text) w = text->text;
        w = doc::ascii_lower(doc::trim(w));
        if (!w.empty() && w[0] == 'y') yes = true;
        if (!w.empty() && w[0] == 'n') yes = false;
        if (!yes) return std::unexpected(msg("Requires Yes or No."));
        auto r = change(s, [&](doc::ArrayParams& p) -> CmdResult<void> {
          if (auto* polar = std::get_if<doc::PolarArray>(&p.kind)) polar->rotate = *yes;
          return {};
        });
        if (!r) return std::unexpected(r.error());
        stage_ = Stage::Menu;
        return Step::Continue;
      }
      default: return Step::Continue;
    }
  }

 private:
  // The array's parameters, or those of a one-item rectangular array when it cannot be read.
  doc::ArrayParams params(const Session& s) const {
    if (array_ && s.current())
      if (auto a = load_array(*s.current()->drawing, *array_)) return a->params;
    doc::ArrayParams p;
    p.kind = doc::RectArray{};
    return p;
  }

  template <class Edit>
  CmdResult<void> change(Session& s, Edit edit) {
    if (!array_) return std::unexpected(msg("No array selected."));
    if (!s.current()) return std::unexpected(CommandError::no_document());
    auto a = load_array(*s.current()->drawing, *array_);
    if (!a) return std::unexpected(a.error());
    if (auto r = edit(a->params); !r) return r;
    return array_edit::regenerate_array(s, *array_, a->params, std::nullopt);
  }

  StepResult select_input(Session& s, const PromptInput& in) {
    if (std::holds_alternative<input::Enter>(in)) return Step::Done;
    const auto* hs = std::get_if<input::Handles>(&in);
    if (!hs) return Step::Continue;
    if (!s.current()) return std::unexpected(CommandError::no_document());
    for (const auto h : hs->handles)
      if (load_array(*s.current()->drawing, h)) {
        array_ = h;
        stage_ = Stage::Menu;
        return Step::Continue;
      }
    return std::unexpected(msg("The object is not an associative array."));
  }

  std::uint64_t largest_count(const Session& s, std::uint64_t other) const {
    std::uint64_t objects = 1;
    const doc::ArrayParams p = params(s);
    if (const auto b = s.current() ? s.current()->drawing->block(p.source) : nullptr)
      objects = std::max<std::uint64_t>(b->entities.size(), 1);
    const std::uint64_t o = std::max<std::uint64_t>(other, 1);
    const std::uint64_t divisor =
        objects > std::numeric_limits<std::uint64_t>::max() / o ? std::numeric_limits<std::uint64_t>::max() : o * objects;
    return std::max<std::uint64_t>(s.settings.maxarray / divisor, 1);
  }

  StepResult count_input(Session& s, const PromptInput& in) {
    const doc::ArrayParams p = params(s);
    const auto* rect = std::get_if<doc::RectArray>(&p.kind);
    const auto* polar = std::get_if<doc::PolarArray>(&p.kind);
    const std::uint64_t n1 = rect ? rect->cols : polar->items, rows = rect ? rect->rows : polar->rows;
    std::uint64_t current = 0, other = 0;
    switch (stage_) {
      case Stage::Columns:
      case Stage::Items: current = n1, other = rows * p.levels; break;
      case Stage::Rows: current = rows, other = n1 * p.levels; break;
      default: current = p.levels, other = n1 * rows; break;
    }
    std::uint64_t value = current;
    if (const auto* t = std::get_if<input::Text>(&in)) {
      const std::uint64_t largest = largest_count(s, other);
      const std::string w(doc::trim(t->text));
      char* end = nullptr;
      const long long v = std::strtoll(w.c_str(), &end, 10);
      if (w.empty() || !end || *end != '\0' || v < 1 || static_cast<std::uint64_t>(v) > largest)
        return std::unexpected(msg(fmt::format(
            "Requires an integer between 1 and {} (MAXARRAY limits the size of the array).", largest)));
      value = static_cast<std::uint64_t>(v);
    } else if (!std::holds_alternative<input::Enter>(in)) {
      return Step::Continue;
    }
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 4294967295ULL));
    const Stage stage = stage_;
    auto r = change(s, [&](doc::ArrayParams& q) -> CmdResult<void> {
      auto* r2 = std::get_if<doc::RectArray>(&q.kind);
      auto* p2 = std::get_if<doc::PolarArray>(&q.kind);
      if (stage == Stage::Columns && r2) r2->cols = n;
      if (stage == Stage::Items && p2) p2->items = n;
      if (stage == Stage::Rows) (r2 ? r2->rows : p2->rows) = n;
      if (stage == Stage::Levels) q.levels = n;
      return {};
    });
    if (!r) return std::unexpected(r.error());
    stage_ = stage == Stage::Columns ? Stage::ColumnSpacing
             : stage == Stage::Rows  ? Stage::RowSpacing
             : stage == Stage::Levels ? Stage::LevelSpacing
                                      : Stage::Menu;
    return Step::Continue;
  }

  StepResult spacing_input(Session& s, const PromptInput& in) {
    const doc::ArrayParams p = params(s);
    const auto* rect = std::get_if<doc::RectArray>(&p.kind);
    const auto* polar = std::get_if<doc::PolarArray>(&p.kind);
    const bool columns = stage_ == Stage::ColumnSpacing || stage_ == Stage::ColumnTotal;
    const bool rows = stage_ == Stage::RowSpacing || stage_ == Stage::RowTotal;
    const bool total = stage_ == Stage::ColumnTotal || stage_ == Stage::RowTotal || stage_ == Stage::LevelTotal;
    std::uint32_t n = p.levels;
    double spacing = p.level_spacing;
    if (columns && rect) n = rect->cols, spacing = rect->col_spacing;
    if (rows) n = rect ? rect->rows : polar->rows, spacing = rect ? rect->row_spacing : polar->row_spacing;
    std::optional<double> d;
    if (const auto* pt = std::get_if<input::Point>(&in)) {
      auto a = load_array(*s.current()->drawing, *array_);
      if (a) {
        const geom::Affine2 m = doc::Insert::matrix(a->insert, a->block_base.xy());
        if (auto inv = array_edit::inverse(m)) d = inv->apply_vec(pt->p - geom::Vec2{m.e, m.f}).length();
      }
    } else if (const auto* t = std::get_if<input::Text>(&in)) {
      d = units::parse_distance(t->text);
    } else if (std::holds_alternative<input::Enter>(in)) {
      d = total ? spacing * (n == 0 ? 0.0 : n - 1.0) : spacing;
    } else {
      return Step::Continue;
    }
    if (!d || !std::isfinite(*d) || !(std::fabs(*d) > 1e-12)) return std::unexpected(msg("Requires a nonzero distance."));
    const double value = total ? *d / (n < 2 ? 1.0 : n - 1.0) : *d;
    auto r = change(s, [&](doc::ArrayParams& q) -> CmdResult<void> {
      auto* r2 = std::get_if<doc::RectArray>(&q.kind);
      auto* p2 = std::get_if<doc::PolarArray>(&q.kind);
      if (columns && r2) r2->col_spacing = value;
      else if (rows) (r2 ? r2->row_spacing : p2->row_spacing) = value;
      else q.level_spacing = value;
      return {};
    });
    if (!r) return std::unexpected(r.error());
    stage_ = rows ? Stage::RowElevation : Stage::Menu;
    return Step::Continue;
  }

  double pick_tolerance(const Session& s) const { return s.units_per_pixel() * s.settings.pickbox; }

  // The centre of the source objects where the array reference shows the source block.
  CmdResult<geom::Vec2> source_centroid(const Session& s) const {
    auto a = load_array(*s.current()->drawing, *array_);
    if (!a) return std::unexpected(a.error());
    const auto source = s.current()->drawing->block(a->params.source);
    if (!source) return std::unexpected(msg("The array's source block is missing."));
    geom::Extents box;
    for (const auto& e : source->entities)
      box = geom::Extents::united(box, doc::extents::entity_extents(*s.current()->drawing, *e));
    const geom::Vec2 mid = box.min * 0.5 + box.max * 0.5 - source->base.xy();
    return doc::Insert::matrix(a->insert, a->block_base.xy()).apply(mid);
  }

  StepResult replace_select_input(Session& s, const PromptInput& in) {
    if (!machine_) machine_.emplace(s);
    switch (machine_->feed(s, in)) {
      case SelectionMachine::Outcome::KeepGoing: return Step::Continue;
      case SelectionMachine::Outcome::FinishedEmpty: stage_ = Stage::Menu; return Step::Continue;
      case SelectionMachine::Outcome::Finished:
        replacements_ = machine_->selected();
        s.set_selection({});
        stage_ = Stage::ReplaceBase;
        return Step::Continue;
    }
    return Step::Continue;
  }

  StepResult replace_base_input(Session& s, const PromptInput& in) {
    const auto* kw = std::get_if<input::Keyword>(&in);
    const auto* point = std::get_if<input::Point>(&in);
    const bool enter = std::holds_alternative<input::Enter>(in);
    std::optional<geom::Vec2> base;
    if (stage_ == Stage::ReplaceKeyPoint) {
      if (enter) {
        stage_ = Stage::ReplaceBase;
        return Step::Continue;
      }
      if (!point) return Step::Continue;
      std::vector<doc::EntityPtr> objects;
      for (const auto h : replacements_)
        if (const doc::EntityPtr e = find_entity(*s.current()->drawing, h)) objects.push_back(e);
      auto k = array_edit::nearest_key_point(objects, geom::Affine2{}, point->p);
      if (!k) return std::unexpected(k.error());
      if (!*k) return std::unexpected(msg("The objects have no key point; specify a point."));
      base = **k;
    } else if (kw && kw->text == "Key point") {
      stage_ = Stage::ReplaceKeyPoint;
      return Step::Continue;
    } else if (point) {
      base = point->p;
    } else if (enter) {
      base = array_edit::objects_centre(*s.current()->drawing, replacements_);
    } else {
      return Step::Continue;
    }
    auto block = array_edit::make_replacement_block(s, *array_, replacements_, *base);
    if (!block) return std::unexpected(block.error());
    block_ = *block;
    stage_ = Stage::ReplaceItem;
    return Step::Continue;
  }

  std::optional<doc::Handle> array_;
  std::optional<SelectionMachine> machine_;
  std::vector<doc::Handle> replacements_;
  std::optional<std::string> block_;
  Stage stage_ = Stage::SelectArray;
};

}  // namespace

std::unique_ptr<Command> make_arrayedit_command() { return std::make_unique<ArrayEditCommand>(); }

}  // namespace engine::cmd
