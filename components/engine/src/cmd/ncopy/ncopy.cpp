// The nested objects of a block reference, the ncopy operation and the NCOPY command.
#include <cmath>
#include <limits>

#include "doc/transform.hpp"
#include "engine/cmd/edit/edit_ops.hpp"
#include "engine/cmd/ncopy/ncopy.hpp"
#include "engine/entity_segments.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "engine/typed_input.hpp"

namespace engine::ncopy {

namespace {

using Json = nlohmann::ordered_json;

// a after b: p ↦ a(b(p)).
geom::Affine2 compose(const geom::Affine2& a, const geom::Affine2& b) {
  return {a.a * b.a + a.c * b.b, a.b * b.a + a.d * b.b, a.a * b.c + a.c * b.d,
          a.b * b.c + a.d * b.d, a.a * b.e + a.c * b.f + a.e, a.b * b.e + a.d * b.f + a.f};
}

std::optional<std::size_t> nearest(const std::vector<Record>& records, geom::Vec2 p) {
  std::optional<std::size_t> best;
  double best_d = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const double d = distance_to_entity(records[i].kind, p);
    if (!best || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

}  // namespace

double distance_to_entity(const doc::EntityKind& kind, geom::Vec2 p) {
  double best = std::numeric_limits<double>::infinity();
  if (const auto path = entity_segments(kind))
    for (const auto& piece : path->segments) best = std::min(best, (geom::PathSegment::closest_point(piece, p) - p).length());
  return best;
}

const char* kind_title(const doc::EntityKind& kind) {
  static constexpr const char* kTitles[] = {
      "Line",   "Point",      "Circle",    "Arc",     "Ellipse",  "Polyline", "3D Polyline", "Spline",
      "Helix",  "Ray",        "Xline",     "Text",    "MText",    "Attribute Definition",     "Block Reference",
      "Dimension", "MLine",   "Leader",    "Multileader", "Hatch", "2D Solid", "Trace",     "3D Face",
      "Polyface Mesh", "Region", "Viewport", "Raster Image", "Wipeout", "Table", "Tolerance", "Proxy"};
  static_assert(std::size(kTitles) == doc::kEntityKindCount);
  return kTitles[kind.index()];
}

void walk_block(const doc::Drawing& drawing, const doc::Insert& reference, const geom::Affine2& outer,
                std::uint32_t depth, std::vector<Record>& records) {
  if (depth > kMaxDepth || records.size() > kMaxRecords - 1) return;
  const auto it = drawing.blocks.find(reference.block);
  if (it == drawing.blocks.end()) return;
  const doc::Block& block = *it->second;
  const geom::Affine2 m = compose(outer, doc::Insert::matrix(reference, {block.base.x, block.base.y}));
  for (const auto& e : block.entities) {
    if (std::holds_alternative<doc::Attrib>(e->kind)) continue;
    if (const auto* inner = std::get_if<doc::Insert>(&e->kind)) {
      walk_block(drawing, *inner, m, depth + 1, records);
      continue;
    }
    Record r{e->common, e->kind};
    doc::transform(r.kind, m);
    records.push_back(std::move(r));
  }
}

CmdResult<std::vector<Record>> nested_objects(const Session& s, doc::Handle h) {
  auto e = s.entity_snapshot(h);
  if (!e) return std::unexpected(e.error());
  const auto* ins = std::get_if<doc::Insert>(&e->kind);
  if (!ins) return std::unexpected(CommandError::message("Select a block reference."));
  const OpenDocument* d = s.current();
  if (!d) return std::unexpected(CommandError::no_document());
  std::vector<Record> out;
  walk_block(*d->drawing, *ins, geom::Affine2::identity(), 0, out);
  return out;
}

CmdResult<std::vector<doc::Handle>> add_copies(Session& s, const std::vector<Record>& records, geom::Vec2 shift) {
  const OpenDocument* d = s.current();
  if (!d) return std::unexpected(CommandError::no_document());
  const std::optional<std::string> space = edit::current_space(*d);
  const geom::Affine2 move{1, 0, 0, 1, shift.x, shift.y};
  std::vector<doc::Handle> out;
  for (const auto& r : records) {
    doc::EntityKind k = r.kind;
    doc::transform(k, move);
    auto h = s.add_entity_in_space(space, r.common, std::move(k));
    if (!h) return std::unexpected(h.error());
    out.push_back(*h);
  }
  return out;
}

CmdResult<Json> ncopy_op(Session& s, const Json& args) {
  auto handles = ops::target_handles(s, "ncopy", args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(CommandError::invalid_params("ncopy", "`handle` (block reference) is required"));
  auto records = nested_objects(s, handles->front());
  if (!records) return std::unexpected(records.error());
  if (auto pick = ops::arg_point(args, "pick"); pick && !records->empty()) {
    Record only = std::move((*records)[*nearest(*records, *pick)]);
    records->assign(1, std::move(only));
  }
  if (records->empty()) return std::unexpected(CommandError::message("The block reference has no nested objects."));
  geom::Vec2 shift{0, 0};
  if (auto delta = ops::arg_point(args, "delta")) {
    shift = *delta;
  } else {
    const auto from = ops::arg_point(args, "from");
    const auto to = ops::arg_point(args, "to");
    if (from && to) shift = *to - *from;
  }
  auto made = add_copies(s, *records, shift);
  if (!made) return std::unexpected(made.error());
  Json hs = Json::array();
  for (auto h : *made) hs.push_back(h.to_hex());
  return Json{{"handles", std::move(hs)}};
}

namespace {

class NcopyCommand : public Command {
 public:
  std::string_view name() const override { return "NCOPY"; }
  StepResult start(Session& s) override {
    s.set_selection({});
    return Step::Continue;
  }
  Prompt prompt(const Session&) const override {
    if (!selecting_done_) return Prompt::make("Select nested objects to copy", {"Settings"}, true, false, false);
    if (!base_) {
      Prompt p = Prompt::make("Specify base point", {"Displacement", "Multiple"}, true, false, false);
      p.default_value = "Displacement";
      return p;
    }
    Prompt p = Prompt::make("Specify second point or <use first point as displacement>", {}, true, false, false);
    p.base_point = base_;
    return p;
  }
  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    const bool enter = std::holds_alternative<input::Enter>(in);
    const bool keyword = std::holds_alternative<input::Keyword>(in);
    const auto point = typed_input::point_of(in);
    if (!selecting_done_) {
      if (point) return pick(s, *point);
      if (keyword) {
        s.print("Insert mode: Copy (nested objects are copied as independent objects).");
        return Step::Continue;
      }
      if (enter) {
        if (picked_.empty()) return Step::Cancelled;
        selecting_done_ = true;
      }
      return Step::Continue;
    }
    if (!base_) {
      if (point) {
        base_ = *point;
        return Step::Continue;
      }
      if (keyword || enter) return finish(s, {0, 0});
      return Step::Continue;
    }
    if (point) return finish(s, *point - *base_);
    if (enter) return finish(s, *base_);
    return Step::Continue;
  }
  std::vector<doc::EntityKind> preview(const Session&, double x, double y) const override {
    std::vector<doc::EntityKind> out;
    if (!base_) return out;
    const geom::Affine2 move{1, 0, 0, 1, x - base_->x, y - base_->y};
    for (std::size_t i = 0; i < picked_.size() && i < 500; ++i) {
      doc::EntityKind k = picked_[i].kind;
      doc::transform(k, move);
      out.push_back(std::move(k));
    }
    return out;
  }

 private:
  StepResult pick(Session& s, geom::Vec2 p) {
    const auto h = s.pick_under_cursor(p);
    if (!h) return std::unexpected(CommandError::message("*Invalid selection*"));
    auto records = nested_objects(s, *h);
    if (!records) return std::unexpected(records.error());
    if (records->empty()) return std::unexpected(CommandError::message("Nothing nested there."));
    Record chosen = std::move((*records)[*nearest(*records, p)]);
    s.print(std::string("Nested object: ") + kind_title(chosen.kind));
    if (picked_.size() < kMaxRecords) picked_.push_back(std::move(chosen));
    return Step::Continue;
  }
  StepResult finish(Session& s, geom::Vec2 shift) {
    auto made = add_copies(s, picked_, shift);
    if (!made) return std::unexpected(made.error());
    return Step::Done;
  }

  std::optional<geom::Vec2> base_;
  std::vector<Record> picked_;
  bool selecting_done_ = false;
};

}  // namespace

std::unique_ptr<Command> make_command() { return std::make_unique<NcopyCommand>(); }

}  // namespace engine::ncopy
