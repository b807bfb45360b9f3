#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/text_util.hpp"
#include "engine/cmd/bindings.hpp"
#include "engine/cmd/blocks/blocks.hpp"
#include "engine/cmd/machines.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;

std::string typed(const PromptInput& in) {
  if (auto* t = std::get_if<input::Text>(&in)) return std::string(doc::trim(t->text));
  if (auto* k = std::get_if<input::Keyword>(&in)) return k->text;
  return {};
}

// INSERT and MINSERT: block name, insertion point, scale, rotation, the grid, then attribute values.
class InsertCommand : public Command {
 public:
  explicit InsertCommand(bool multiple) : multiple_(multiple) {}
  std::string_view name() const override { return multiple_ ? "MINSERT" : "INSERT"; }

  Prompt prompt(const Session& s) const override {
    Prompt p;
    switch (step_) {
      case Step_::Name:
        p = Prompt::make("Enter block name", {}, false, false, true);
        if (s.current()) {
          const std::string last = s.current()->drawing->header.text_or("INSNAME", "");
          if (!last.empty()) p.default_value = last;
        }
        return p;
      case Step_::Point:
        return Prompt::make("Specify insertion point", {}, true, false, false);
      case Step_::Scale:
        p = Prompt::make(explode_ ? "Specify scale factor for XYZ axes" : "Specify X scale factor", {}, false, true, true);
        p.default_value = "1";
        return p;
      case Step_::Rotation:
        p = Prompt::make("Specify rotation angle", {}, false, true, true);
        p.default_value = "0";
        p.base_point = at_;
        return p;
      case Step_::Rows:
        p = Prompt::make("Enter number of rows (---)", {}, false, true, true);
        p.default_value = "1";
        return p;
      case Step_::Columns:
        p = Prompt::make("Enter number of columns (|||)", {}, false, true, true);
        p.default_value = "1";
        return p;
      case Step_::RowSpacing:
        return Prompt::make("Enter distance between rows or specify unit cell (---)", {}, false, true, true);
      case Step_::ColSpacing:
        return Prompt::make("Specify distance between columns (|||)", {}, false, true, true);
      case Step_::Attribute: {
        const auto& d = defs_[values_.size()];
        p = Prompt::make(d.prompt.empty() ? d.tag : d.prompt, {}, false, false, true);
        p.whole_line = 1;
        p.default_value = d.value;
        return p;
      }
    }
    return p;
  }

  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    const bool enter = std::holds_alternative<input::Enter>(in);
    const std::string text = typed(in);
    switch (step_) {
      case Step_::Name: {
        std::string n = enter ? (s.current() ? s.current()->drawing->header.text_or("INSNAME", "") : "") : text;
        if (!multiple_ && n.starts_with('*')) {
          explode_ = true;
          n = std::string(doc::trim(std::string_view(n).substr(1)));
        }
        if (n.empty()) return Step::Continue;
        const OpenDocument* d = s.current();
        auto b = d ? d->drawing->block(n) : nullptr;
        if (!b) return std::unexpected(CommandError::message("Block \"" + n + "\" not found."));
        block_ = b->name;
        if (!explode_ && d->drawing->header.int_or("ATTREQ", 1) != 0)
          for (const doc::Attrib* a : blocks::attribute_definitions(*b))
            if (!a->constant && !a->modes.preset) defs_.push_back({a->tag, a->prompt, a->text.value});
        step_ = Step_::Point;
        return Step::Continue;
      }
      case Step_::Point:
        if (auto* p = std::get_if<input::Point>(&in)) at_ = p->p;
        else if (auto* sp = std::get_if<input::SnappedPoint>(&in)) at_ = sp->snap.point;
        else return std::unexpected(CommandError::message("Requires a point."));
        step_ = Step_::Scale;
        return Step::Continue;
      case Step_::Scale: {
        auto v = enter ? std::optional<double>(1.0) : units::parse_distance(text);
        if (!v || *v == 0.0 || !std::isfinite(*v)) return std::unexpected(CommandError::message("Requires a non-zero number."));
        scale_ = *v;
        step_ = Step_::Rotation;
        return Step::Continue;
      }
      case Step_::Rotation: {
        auto v = enter ? std::optional<double>(0.0) : units::parse_distance(text);
        if (!v || !std::isfinite(*v)) return std::unexpected(CommandError::message("Requires an angle."));
        rotation_ = *v * std::numbers::pi / 180.0;
        step_ = multiple_ ? Step_::Rows : Step_::Attribute;
        return advance(s);
      }
      case Step_::Rows:
      case Step_::Columns: {
        auto v = enter ? std::optional<double>(1.0) : units::parse_distance(text);
        if (!v || *v < 1.0 || *v > 32767.0 || std::floor(*v) != *v)
          return std::unexpected(CommandError::message("Requires an integer between 1 and 32767."));
        (step_ == Step_::Rows ? grid_.rows : grid_.cols) = static_cast<std::uint32_t>(*v);
        step_ = step_ == Step_::Rows ? Step_::Columns : grid_.rows >= 2 ? Step_::RowSpacing
                                                       : grid_.cols >= 2 ? Step_::ColSpacing : Step_::Attribute;
        return advance(s);
      }
      case Step_::RowSpacing:
      case Step_::ColSpacing: {
        auto v = units::parse_distance(text);
        if (!v || !std::isfinite(*v)) return std::unexpected(CommandError::message("Requires a distance."));
        (step_ == Step_::RowSpacing ? grid_.row_spacing : grid_.col_spacing) = *v;
        step_ = step_ == Step_::RowSpacing && grid_.cols >= 2 ? Step_::ColSpacing : Step_::Attribute;
        return advance(s);
      }
      case Step_::Attribute: {
        const auto* t = std::get_if<input::Text>(&in);
        values_[defs_[values_.size()].tag] = enter || !t ? defs_[values_.size()].value : t->text;
        return advance(s);
      }
    }
    return Step::Continue;
  }

 private:
  enum class Step_ : std::uint8_t { Name, Point, Scale, Rotation, Rows, Columns, RowSpacing, ColSpacing, Attribute };
  struct Def {
    std::string tag, prompt, value;
  };

  StepResult advance(Session& s) {
    if (step_ != Step_::Attribute) return Step::Continue;
    if (values_.empty() && !defs_.empty() && !announced_) {
      announced_ = true;
      s.print("Enter attribute values");
    }
    if (values_.size() < defs_.size()) return Step::Continue;
    auto h = blocks::insert_block_reference(s, block_, at_, {scale_, scale_, std::abs(scale_)}, rotation_,
                                            std::nullopt, values_, grid_);
    if (!h) return std::unexpected(h.error());
    if (explode_) {
      const CatalogEntry* row = catalog::find("explode");
      auto r = row ? row->run(s, Json{{"handles", Json::array({h->to_hex()})}})
                   : CmdResult<Json>(std::unexpected(CommandError::unknown_command("explode")));
      if (!r) return std::unexpected(r.error());
    }
    auto dr = s.active_document_mut();
    if (!dr) return std::unexpected(dr.error());
    (*dr)->header.set("INSNAME", doc::HeaderValue(block_));
    return Step::Done;
  }

  bool multiple_ = false;
  bool explode_ = false;
  bool announced_ = false;
  Step_ step_ = Step_::Name;
  std::string block_;
  geom::Vec2 at_;
  double scale_ = 1.0;
  double rotation_ = 0.0;
  blocks::InsertGrid grid_;
  std::vector<Def> defs_;
  Json values_ = Json::object();
};

// -BLOCK: name, base point, then the objects, which are erased.
class BlockCommand : public Command {
 public:
  std::string_view name() const override { return "-BLOCK"; }
  Prompt prompt(const Session& s) const override {
    if (!name_) return Prompt::make("Enter block name", {"?"}, false, false, true);
    if (!base_) return Prompt::make("Specify insertion base point", {}, true, false, false);
    if (machine_) return Prompt::make("Select objects", {}, false, false, false, true);
    (void)s;
    return Prompt::make("Select objects", {}, false, false, false, true);
  }
  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    if (!name_) {
      if (std::holds_alternative<input::Enter>(in)) return Step::Done;
      if (auto* k = std::get_if<input::Keyword>(&in); k && k->text == "?") {
        if (const OpenDocument* d = s.current())
          for (const auto& [n, b] : d->drawing->blocks)
            if (!b->anonymous && !n.starts_with('*')) s.print(n);
        return Step::Continue;
      }
      const std::string n = typed(in);
      if (!blocks::valid_symbol_name(n)) return std::unexpected(CommandError::message("Invalid block name."));
      name_ = n;
      return Step::Continue;
    }
    if (!base_) {
      if (auto* p = std::get_if<input::Point>(&in)) base_ = p->p;
      else if (auto* sp = std::get_if<input::SnappedPoint>(&in)) base_ = sp->snap.point;
      else return std::unexpected(CommandError::message("Requires a point."));
      machine_.emplace(s);
      return Step::Continue;
    }
    auto out = machine_->feed(s, in);
    if (out == SelectionMachine::Outcome::KeepGoing) return Step::Continue;
    if (out == SelectionMachine::Outcome::FinishedEmpty) return Step::Done;
    Json handles = Json::array();
    for (auto h : machine_->selected()) handles.push_back(h.to_hex());
    auto r = blocks::block_op(s, Json{{"name", *name_}, {"base", Json::array({base_->x, base_->y})},
                                      {"handles", handles}, {"keep", "delete"}});
    if (!r) return std::unexpected(r.error());
    return Step::Done;
  }

 private:
  std::optional<std::string> name_;
  std::optional<geom::Vec2> base_;
  std::optional<SelectionMachine> machine_;
};

// ATTSYNC by name.
class AttsyncCommand : public Command {
 public:
  std::string_view name() const override { return "ATTSYNC"; }
  Prompt prompt(const Session&) const override {
    if (!by_name_) {
      Prompt p = Prompt::make("Enter an option", {"?", "Name", "Select"}, false, false, false);
      p.default_value = "Select";
      return p;
    }
    return Prompt::make("Enter name of block to sync", {"?"}, false, false, true);
  }
  StepResult input(Session& s, const PromptInput& in) override {
    if (std::holds_alternative<input::Cancel>(in)) return Step::Cancelled;
    if (!by_name_) {
      auto* k = std::get_if<input::Keyword>(&in);
      if (k && k->text == "Name") {
        by_name_ = true;
        return Step::Continue;
      }
      if (k && k->text == "?") {
        list(s);
        return Step::Continue;
      }
      if (k || std::holds_alternative<input::Enter>(in))
        return std::unexpected(CommandError::message("selecting a block reference for ATTSYNC is not available yet"));
      return std::unexpected(CommandError::message("Invalid option keyword."));
    }
    if (std::holds_alternative<input::Enter>(in)) return Step::Done;
    if (auto* k = std::get_if<input::Keyword>(&in); k && k->text == "?") {
      list(s);
      return Step::Continue;
    }
    const std::string n = typed(in);
    if (n.empty()) return Step::Continue;
    const OpenDocument* d = s.current();
    if (!d) return std::unexpected(CommandError::no_document());
    auto b = d->drawing->block(n);
    if (!b) return std::unexpected(CommandError::message("Block \"" + n + "\" not found."));
    const auto defs = blocks::attribute_definitions(*b);
    if (std::none_of(defs.begin(), defs.end(), [](const doc::Attrib* a) { return !a->constant; }))
      return std::unexpected(CommandError::message("Block \"" + n + "\" has no attribute definitions."));
    auto r = blocks::sync_block_references(s, n);
    if (!r) return std::unexpected(r.error());
    s.print("ATTSYNC block " + r->first + ": " + std::to_string(r->second) + " reference" +
            (r->second == 1 ? "" : "s") + " synchronized.");
    return Step::Done;
  }

 private:
  static void list(Session& s) {
    std::string names;
    if (const OpenDocument* d = s.current())
      for (const auto& [n, b] : d->drawing->blocks) {
        const auto defs = blocks::attribute_definitions(*b);
        if (b->anonymous || std::none_of(defs.begin(), defs.end(), [](const doc::Attrib* a) { return !a->constant; }))
          continue;
        names += (names.empty() ? "" : ", ") + n;
      }
    s.print(names.empty() ? "No blocks with attributes match." : "Blocks with attributes: " + names);
  }
  bool by_name_ = false;
};

template <class C, class... A>
CommandMaker maker(A... a) {
  return [=](const Session&) -> CmdResult<std::unique_ptr<Command>> { return std::make_unique<C>(a...); };
}

}  // namespace

std::vector<RowBinding> block_bindings() {
  std::vector<RowBinding> rows;
  rows.push_back(op_row("block", blocks::block_op,
                        "{name, base?: [x,y], handles?, keep?: convert|retain|delete, description?, annotative?}",
                        maker<BlockCommand>()));
  rows.push_back(op_row(
      "-block",
      [](Session& s, const Json& args) {
        Json a = args;
        if (a.is_object() && !a.contains("keep")) a["keep"] = "delete";
        return blocks::block_op(s, a);
      },
      "{name, base?: [x,y], handles?, keep?: convert|retain|delete (default delete)}", maker<BlockCommand>()));
  rows.push_back(op_row(
      "insert", [](Session& s, const Json& args) { return blocks::insert_op(s, args, "insert", blocks::InsertGrid{}); },
      "{name, at: [x,y], scale?, rotation?, basePoint?, attribs?: {TAG: value}, explode?}", maker<InsertCommand>(false)));
  rows.push_back(op_row("minsert", blocks::minsert_op,
                        "{name, at: [x,y], scale?, rotation?, attribs?, rows?, columns?, rowSpacing?, columnSpacing?}",
                        maker<InsertCommand>(true)));
  rows.push_back(op_row("blocks.list", blocks::blocks_list_op, "{}"));
  rows.push_back(op_row("blockspalette", blocks::blockspalette_op, "{references?: bool} (the GUI program opens its Blocks palette instead)"));
  rows.push_back(op_row("base", blocks::base_op, "{at: [x,y]}"));
  rows.push_back(op_row("attedit", blocks::attedit_op, "{handle, values: {TAG: value}}"));
  rows.push_back(op_row("-attedit", blocks::global_attedit_op, "{find, replace?, block?, tag?, value?, handles?}"));
  rows.push_back(op_row("attdef", blocks::attdef_op,
                        "{tag, at: [x,y], prompt?, default?, height?, invisible?, justify?, style?}"));
  rows.push_back(op_row("attsync", blocks::attsync_op, "{name} or {handle}", maker<AttsyncCommand>()));
  return rows;
}

}  // namespace engine::cmd
