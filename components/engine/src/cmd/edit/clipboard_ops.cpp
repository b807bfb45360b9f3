// The cut, copy and paste operations and the COPYBASE, CUTBASE and paste commands.
#include <fmt/format.h>

#include "doc/transform.hpp"
#include "engine/clipboard.hpp"
#include "engine/cmd/edit/edit_ops.hpp"
#include "engine/cmd/machines.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "engine/typed_input.hpp"

namespace engine::edit {

namespace {

constexpr std::size_t kPreviewLimit = 500;

Json hex_list(const std::vector<doc::Handle>& hs) {
  Json out = Json::array();
  for (auto h : hs) out.push_back(h.to_hex());
  return out;
}

CmdResult<geom::Vec2> required_base(std::string_view op, const Json& args) {
  if (auto p = ops::arg_point(args, "base")) return *p;
  return std::unexpected(CommandError::invalid_params(op, "`base` ([x, y]) is required"));
}

Json cut_result(const clipboard::CutOutcome& out) {
  Json r{{"cut", out.cut}};
  if (out.message) r["message"] = *out.message;
  return r;
}

struct Targets {
  std::vector<doc::Handle> handles;
  std::optional<geom::Vec2> base;
};

CmdResult<Targets> read_targets(Session& s, const Json& args, std::string_view op, bool with_base) {
  Targets t;
  if (with_base) {
    auto b = required_base(op, args);
    if (!b) return std::unexpected(b.error());
    t.base = *b;
  }
  auto handles = ops::target_handles(s, op, args);
  if (!handles) return std::unexpected(handles.error());
  t.handles = std::move(*handles);
  return t;
}

CmdResult<Json> copy(Session& s, const Json& args, std::string_view op, bool with_base) {
  auto t = read_targets(s, args, op, with_base);
  if (!t) return std::unexpected(t.error());
  auto n = clipboard::copy_handles(s, t->handles, t->base);
  if (!n) return std::unexpected(n.error());
  return Json{{"copied", *n}};
}

CmdResult<Json> cut(Session& s, const Json& args, std::string_view op, bool with_base) {
  auto t = read_targets(s, args, op, with_base);
  if (!t) return std::unexpected(t.error());
  auto out = clipboard::cut_handles(s, t->handles, t->base);
  if (!out) return std::unexpected(out.error());
  return cut_result(*out);
}

CmdResult<Json> pasted(CmdResult<std::vector<doc::Handle>> r) {
  if (!r) return std::unexpected(r.error());
  return Json{{"handles", hex_list(*r)}};
}

}  // namespace

CmdResult<Json> copyclip_op(Session& s, const Json& args) { return copy(s, args, "copyclip", false); }
CmdResult<Json> copybase_op(Session& s, const Json& args) { return copy(s, args, "copybase", true); }
CmdResult<Json> cutclip_op(Session& s, const Json& args) { return cut(s, args, "cutclip", false); }
CmdResult<Json> cutbase_op(Session& s, const Json& args) { return cut(s, args, "cutbase", true); }

CmdResult<Json> pasteclip_op(Session& s, const Json& args) {
  if (s.clipboard.empty()) return std::unexpected(CommandError::invalid_params("pasteclip", "the clipboard is empty"));
  geom::Vec2 shift{0, 0};
  if (auto at = ops::arg_point(args, "at")) shift = *at - s.clipboard.base;
  return pasted(clipboard::paste_into(s, shift.x, shift.y));
}

CmdResult<Json> pasteorig_op(Session& s, const Json&) { return pasted(clipboard::paste_into(s, 0, 0)); }

CmdResult<Json> pasteblock_op(Session& s, const Json& args) {
  const geom::Vec2 at = ops::arg_point(args, "at").value_or(s.clipboard.base);
  auto r = clipboard::paste_as_block(s, at.x, at.y);
  if (!r) return std::unexpected(r.error());
  return Json{{"handle", r->handle.to_hex()}, {"block", r->block}};
}

namespace {

class CopyBaseCommand : public Command {
 public:
  explicit CopyBaseCommand(bool cut) : cut_(cut) {}
  std::string_view name() const override { return cut_ ? "CUTBASE" : "COPYBASE"; }
  StepResult start(Session& s) override {
    selection_.emplace(s);
    implied_ = selection_->done();
    return Step::Continue;
  }
  Prompt prompt(const Session&) const override {
    if (!base_) return Prompt::make("Specify base point", {}, true, false, false);
    if (selection_->remove_mode()) return Prompt::make("Remove objects", {}, true, false, false, true);
    return Prompt::make(selection_->single ? "Select object" : "Select objects", {}, true, false, false, true);
  }
  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    if (!base_) {
      const auto p = typed_input::point_of(in);
      if (!p) return Step::Continue;
      base_ = *p;
      if (!implied_) return Step::Continue;
      return take(s, selection_->selected(), false);
    }
    const auto out = selection_->feed(s, in);
    if (out == cmd::SelectionMachine::Outcome::KeepGoing) return Step::Continue;
    if (out == cmd::SelectionMachine::Outcome::FinishedEmpty || selection_->selected().empty()) return Step::Done;
    return take(s, selection_->selected(), true);
  }

 private:
  StepResult take(Session& s, std::vector<doc::Handle> handles, bool clear_selection) {
    if (cut_) {
      auto out = clipboard::cut_handles(s, handles, base_);
      if (!out) return std::unexpected(out.error());
      if (out->message) s.print(*out->message);
    } else {
      auto n = clipboard::copy_handles(s, handles, base_);
      if (!n) return std::unexpected(n.error());
    }
    if (clear_selection) s.set_selection({});
    return Step::Done;
  }

  bool cut_;
  std::optional<geom::Vec2> base_;
  std::optional<cmd::SelectionMachine> selection_;
  bool implied_ = false;
};

class PasteCommand : public Command {
 public:
  explicit PasteCommand(PasteMode mode) : mode_(mode) {}
  std::string_view name() const override {
    return mode_ == PasteMode::Plain ? "PASTECLIP" : mode_ == PasteMode::Block ? "PASTEBLOCK" : "PASTEORIG";
  }
  StepResult start(Session& s) override {
    if (s.clipboard.empty()) {
      s.print("Clipboard is empty.");
      return Step::Done;
    }
    if (mode_ != PasteMode::Original) return Step::Continue;
    auto r = clipboard::paste_into(s, 0, 0);
    if (!r) return std::unexpected(r.error());
    return Step::Done;
  }
  Prompt prompt(const Session&) const override { return Prompt::make("Specify insertion point", {}, true, false, false); }
  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    if (std::holds_alternative<input::Enter>(in)) return Step::Done;
    const auto p = typed_input::point_of(in);
    if (!p) return Step::Continue;
    if (mode_ == PasteMode::Block) {
      auto r = clipboard::paste_as_block(s, p->x, p->y);
      if (!r) return std::unexpected(r.error());
    } else {
      const geom::Vec2 shift = *p - s.clipboard.base;
      auto r = clipboard::paste_into(s, shift.x, shift.y);
      if (!r) return std::unexpected(r.error());
    }
    return Step::Done;
  }
  std::vector<doc::EntityKind> preview(const Session& s, double x, double y) const override {
    std::vector<doc::EntityKind> out;
    geom::Affine2 m;
    m.e = x - s.clipboard.base.x;
    m.f = y - s.clipboard.base.y;
    const auto& ents = s.clipboard.entities;
    for (std::size_t i = 0; i < ents.size() && i < kPreviewLimit; ++i) {
      doc::EntityKind k = ents[i].kind;
      doc::transform(k, m);
      out.push_back(std::move(k));
    }
    return out;
  }

 private:
  PasteMode mode_;
};

}  // namespace

std::unique_ptr<Command> make_copybase_command(bool cut) { return std::make_unique<CopyBaseCommand>(cut); }
std::unique_ptr<Command> make_paste_command(PasteMode mode) { return std::make_unique<PasteCommand>(mode); }

}  // namespace engine::edit
