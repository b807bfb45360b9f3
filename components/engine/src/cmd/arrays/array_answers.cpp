// What the interactive array commands share: the selection phase, how counts, distances and angles
// are read, and the preview drawn at the cursor.
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <numbers>

#include "doc/array_items.hpp"
#include "doc/text_util.hpp"
#include "doc/transform.hpp"
#include "engine/cmd/arrays/array.hpp"
#include "engine/cmd/arrays/array_commands.hpp"
#include "engine/cmd/arrays/classic_array.hpp"
#include "engine/session.hpp"
#include "engine/typed_input.hpp"
#include "engine/units.hpp"

namespace engine::array {

namespace {

// The preview stays cheap enough to rebuild at every cursor move.
constexpr std::size_t kPreviewLimit = 2000;

std::optional<std::string> typed(const PromptInput& in) {
  if (const auto* t = std::get_if<input::Text>(&in)) return t->text;
  return std::nullopt;
}

}  // namespace

CommandError invalid_keyword() { return CommandError::message("Invalid option keyword."); }
CommandError requires_distance() { return CommandError::message("Requires a distance."); }
CommandError requires_angle() { return CommandError::message("Requires an angle."); }
CommandError requires_positive_height() { return CommandError::message("Requires a positive height."); }

bool SelectPhase::start(Session& s) {
  machine_.emplace(s);
  if (machine_->done() && !machine_->selected().empty()) {
    take(machine_->selected());
    return true;
  }
  return false;
}

Prompt SelectPhase::prompt() const {
  const bool removing = machine_ && machine_->remove_mode();
  std::string message = removing ? "Remove objects" : machine_ && machine_->single ? "Select object" : "Select objects";
  return Prompt::make(std::move(message), {}, true, false, false, true);
}

cmd::SelectionMachine::Outcome SelectPhase::feed(Session& s, const PromptInput& in) {
  if (!machine_) machine_.emplace(s);
  const auto out = machine_->feed(s, in);
  if (out != cmd::SelectionMachine::Outcome::KeepGoing) take(machine_->selected());
  return out;
}

void SelectPhase::take(std::vector<doc::Handle> handles) {
  handles_ = std::move(handles);
  done_ = true;
}

StepResult SteppedCommand::spacing_step(const PromptInput& in, geom::Vec2 base, double& spacing, int total_step,
                                        int next) {
  if (is_option(in, "Total")) return go(total_step);
  return advance(read_distance(in, base, spacing), next);
}

StepResult SteppedCommand::level_spacing_step(Session& s, const PromptInput& in, geom::Vec2 base, double& spacing,
                                              std::uint64_t levels, bool associative, int total_step, int next) {
  const int before = step_;
  auto r = spacing_step(in, base, spacing, total_step, next);
  if (r && step_ == next && before != next && !associative && levels >= 2) s.print(kLevelsNeedAssociative);
  return r;
}

std::uint64_t count_bound(const Session& s, std::uint64_t others, std::size_t objects) {
  const std::uint64_t f = saturating_product(std::max<std::uint64_t>(others, 1), std::max<std::uint64_t>(objects, 1));
  if (f == std::numeric_limits<std::uint64_t>::max()) return 1;
  return std::max<std::uint64_t>(s.settings.maxarray / f, 1);
}

CmdResult<std::optional<double>> distance_answer(const PromptInput& in, geom::Vec2 base, double current) {
  if (std::holds_alternative<input::Enter>(in)) return std::optional<double>(current);
  std::optional<double> v;
  if (const auto p = typed_input::point_of(in)) {
    v = (*p - base).length();
  } else if (const auto t = typed(in)) {
    v = units::parse_distance(doc::trim(*t));
    if (!v) return std::unexpected(CommandError::message("Requires a nonzero distance."));
  } else {
    return std::optional<double>{};
  }
  if (!std::isfinite(*v) || std::abs(*v) <= 1e-12)
    return std::unexpected(CommandError::message("Requires a nonzero distance."));
  return v;
}

CmdResult<std::optional<double>> angle_answer(const Session& s, const PromptInput& in, double current) {
  if (std::holds_alternative<input::Enter>(in)) return std::optional<double>(current);
  const auto t = typed(in);
  if (!t) return std::optional<double>{};
  const auto a = units::parse_angle(doc::trim(*t), s.angle_settings().aunits);
  if (!a || !std::isfinite(a->radians)) return std::unexpected(CommandError::message("Requires a valid angle in degrees."));
  return std::optional<double>(a->radians * 180.0 / std::numbers::pi);
}

CmdResult<std::optional<double>> number_answer(const PromptInput& in) {
  const auto t = typed(in);
  if (!t) return std::optional<double>{};
  const auto v = units::parse_distance(doc::trim(*t));
  if (!v || !std::isfinite(*v)) return std::unexpected(CommandError::message("Requires a number."));
  return v;
}

CmdResult<bool> read_count(const PromptInput& in, std::uint64_t& value, std::uint64_t bound) {
  auto n = count_answer(in, value, bound);
  if (!n) return std::unexpected(n.error());
  if (!*n) return false;
  value = **n;
  return true;
}

CmdResult<bool> read_distance(const PromptInput& in, geom::Vec2 base, double& value) {
  auto d = distance_answer(in, base, value);
  if (!d) return std::unexpected(d.error());
  if (!*d) return false;
  value = **d;
  return true;
}

CmdResult<bool> read_total(const PromptInput& in, geom::Vec2 base, double& spacing, std::uint64_t count) {
  // Enter takes the shown total, which is the spacing as it is; with one item that total is 0 and
  // would otherwise wipe the spacing out.
  if (std::holds_alternative<input::Enter>(in)) return true;
  double t = 0;
  auto r = read_distance(in, base, t);
  if (r && *r) spacing = t / static_cast<double>(std::max<std::uint64_t>(count, 2) - 1);
  return r;
}

CmdResult<bool> read_elevation(Session& s, const PromptInput& in, double& value, bool associative) {
  if (std::holds_alternative<input::Enter>(in)) return true;
  auto v = number_answer(in);
  if (!v) return std::unexpected(v.error());
  if (!*v) return false;
  value = **v;
  if (std::abs(value) > 1e-12 && !associative)
    s.print("Row elevations need an associative array; the copies stay at the same elevation.");
  return true;
}

CmdResult<geom::Vec2> key_point_near(const Session& s, const std::vector<doc::Handle>& handles, geom::Vec2 p) {
  const OpenDocument* d = s.current();
  if (!d) return std::unexpected(CommandError::no_document());
  return key_point(*d->drawing, handles, p);
}

bool is_option(const PromptInput& in, std::string_view option) {
  const auto* k = std::get_if<input::Keyword>(&in);
  return k && k->text == option;
}

std::string yes_no(bool v) { return v ? "Yes" : "No"; }

CommandError grips_not_available() {
  return CommandError::message("Editing the array with grips is not available yet; choose an option.");
}

std::string fixed4(double v) { return fmt::format("{:.4f}", v); }

Prompt number_prompt(std::string message, std::optional<std::string> def) {
  Prompt p = Prompt::make(std::move(message), {}, false, true, false);
  p.default_value = std::move(def);
  return p;
}

Prompt distance_prompt(std::string message, std::vector<std::string> options, std::optional<std::string> def,
                       geom::Vec2 base) {
  Prompt p = Prompt::make(std::move(message), std::move(options), true, true, false);
  p.default_value = std::move(def);
  p.base_point = base;
  return p;
}

StepResult make_array(Session& s, const std::vector<doc::Handle>& handles, std::uint64_t across, std::uint64_t rows,
                      std::uint64_t levels, bool associative, geom::Vec2 base, doc::ArrayParams params) {
  const std::uint64_t items = saturating_product(saturating_product(across, rows), associative ? levels : 1);
  if (auto limit = check_limit(s, items, handles.size()); !limit) return std::unexpected(limit.error());
  if (!associative && levels >= 2) s.print(kLevelsNeedAssociative);
  auto made = create(s, handles, base, std::move(params), associative);
  if (!made) return std::unexpected(made.error());
  s.set_selection({});
  return Step::Done;
}

Prompt spacing_prompt(std::string_view what, bool total, std::uint64_t count, double spacing, geom::Vec2 base) {
  if (!total) return distance_prompt(fmt::format("Specify the distance between {}s", what), {"Total"}, fixed4(spacing), base);
  const double span = count > 1 ? static_cast<double>(count - 1) * spacing : 0.0;
  return distance_prompt(fmt::format("Specify the distance between the first and last {}", what), {}, fixed4(span), base);
}

std::vector<geom::Affine2> preview_transforms(doc::ArrayParams params, geom::Vec2 base) {
  // Only the first items can be shown; the counts are cut so that those items come out unchanged.
  constexpr std::uint32_t need = kPreviewLimit + 1;
  params.levels = 1;
  auto cut_rows = [](std::uint32_t& rows, std::uint32_t across) { rows = std::min(rows, need / across + 1); };
  if (auto* r = std::get_if<doc::RectArray>(&params.kind)) {
    r->cols = std::min(r->cols, need);
    cut_rows(r->rows, std::max<std::uint32_t>(r->cols, 1));
  } else if (auto* q = std::get_if<doc::PolarArray>(&params.kind)) {
    if (q->items > need) {
      const bool full = std::abs(std::abs(q->fill) - 360.0) <= 1e-9;
      const double step = q->fill / static_cast<double>(full ? q->items : q->items - 1);
      q->items = need;
      q->fill = step * static_cast<double>(need - 1);
    }
    cut_rows(q->rows, std::max<std::uint32_t>(q->items, 1));
  }
  const auto items = doc::item_transforms(params);
  if (!items) return {};
  return item_matrices(*items, base);
}

std::vector<doc::EntityKind> preview_shapes(const Session& s, const std::vector<doc::Handle>& handles,
                                            const std::vector<geom::Affine2>& transforms) {
  const OpenDocument* d = s.current();
  if (!d) return {};
  std::vector<doc::EntityPtr> sources;
  for (std::size_t k = 0; k < handles.size() && k < kPreviewLimit; ++k)
    if (doc::EntityPtr e = d->drawing->entity(handles[k])) sources.push_back(std::move(e));
  std::vector<doc::EntityKind> out;
  if (sources.empty()) return out;
  for (const auto& m : transforms)
    for (const auto& e : sources) {
      if (out.size() >= kPreviewLimit) return out;
      doc::EntityKind kind = e->kind;
      doc::transform(kind, m);
      out.push_back(std::move(kind));
    }
  return out;
}

}  // namespace engine::array
