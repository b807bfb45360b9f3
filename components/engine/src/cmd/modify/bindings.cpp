// The catalogue rows of the modify commands.
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/cmd/bindings.hpp"
#include "engine/cmd/machines.hpp"
#include "engine/cmd/modify/align.hpp"
#include "engine/cmd/modify2/array_edit.hpp"
#include "engine/cmd/modify2/overkill.hpp"
#include "engine/cmd/modify/break_point.hpp"
#include "engine/cmd/modify/change.hpp"
#include "engine/cmd/modify/explode.hpp"
#include "engine/cmd/modify/fillet.hpp"
#include "engine/cmd/modify/join.hpp"
#include "engine/cmd/modify/lengthen.hpp"
#include "engine/cmd/modify/offset.hpp"
#include "engine/cmd/modify/select_then.hpp"
#include "engine/cmd/modify/trim_extend.hpp"

namespace engine::cmd {

namespace {

template <class C, class... Args>
CommandMaker maker(Args... args) {
  return [=](const Session&) -> CmdResult<std::unique_ptr<Command>> { return std::make_unique<C>(args...); };
}

RowBinding row(const char* id, const char* doc, JsonOp run, CommandMaker make) {
  RowBinding b;
  b.id = id;
  b.params_doc = doc;
  b.run = std::move(run);
  b.make_command = std::move(make);
  return b;
}

}  // namespace

std::vector<RowBinding> modify_bindings() {
  std::vector<RowBinding> rows;
  rows.push_back(row("explode", "{handles?}", explode::explode_op,
                     maker<SelectThenOp>(std::string("explode"), std::string("EXPLODE"),
                                         std::optional<std::string>{}, false)));
  for (const bool extend : {false, true})
    rows.push_back(row(extend ? "extend" : "trim", extend ? trimextend::kExtendSchema : trimextend::kTrimSchema,
                       [extend](Session& s, const nlohmann::ordered_json& args) {
                         return trimextend::trim_extend_json(s, args, extend);
                       },
                       maker<TrimExtendCommand>(extend)));
  rows.push_back(row("join", join::kSchema, join::join_op,
                     maker<SelectThenOp>(std::string("join"), std::string("JOIN"), std::optional<std::string>{}, false)));
  rows.push_back(row("fillet", fillet::kFilletSchema, fillet::fillet_op, maker<FilletCommand>(false)));
  rows.push_back(row("chamfer", fillet::kChamferSchema, fillet::chamfer_op, maker<FilletCommand>(true)));
  rows.push_back(row("offset", offset::kSchema, offset::offset_op, maker<OffsetCommand>()));
  rows.push_back(row("breakatpoint", breaking::kSchema, breaking::break_at_point_op, maker<BreakAtPointCommand>()));
  rows.push_back(row("lengthen", lengthen::kSchema, lengthen::lengthen_op, maker<LengthenCommand>()));
  rows.push_back(row("change", change::kSchema, change::change_op, nullptr));
  rows.push_back(row("align", align::kSchema, align::align_op, maker<AlignCommand>()));
  rows.push_back(row("arrayedit",
                     "{handle, cols?, rows?, colSpacing?, rowSpacing?, axisAngle? (degrees), rowElevation?, levels?, "
                     "levelSpacing?, items?, angle? (fill, degrees), angleBetween?, rotate?: bool, center? ([x, y]), "
                     "base? ([x, y], the new base point), reset?: bool, replace?: {handles, base? ([x, y], default the "
                     "objects' centre), items: [[i, j, level]...] | \"source\"}}",
                     arrayedit_op, nullptr));
  rows.back().make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> {
    return make_arrayedit_command();
  };
  {
    RowBinding b = row("arrayclose", "{save?: bool (default true)}", arrayclose_op, nullptr);
    b.make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return make_arrayclose_command(); };
    rows.push_back(std::move(b));
  }
  {
    RowBinding b = row("overkill",
                       "{handles? (default: the whole current space), tolerance? (0..1e6, default 1e-6), ignore?: "
                       "[color|layer|linetype|ltscale|lineweight|thickness|transparency|plotStyle], plines?: bool "
                       "(default true), partialOverlap?: bool (default true), endToEnd?: bool (default false), "
                       "associativity?: bool (keep associated objects, default true)} -> {deleted, duplicates, "
                       "overlapping, segments}",
                       overkill_op, nullptr);
    b.make_command = [](const Session&) -> CmdResult<std::unique_ptr<Command>> { return make_overkill_command(); };
    rows.push_back(std::move(b));
  }
  // Their JSON operations belong to another family; typed, they select and then ask.
  using K = SelectThen::Kind;
  for (const auto& [id, kind] : {std::pair{"erase", K::Erase}, std::pair{"move", K::Move}, std::pair{"copy", K::Copy},
                                 std::pair{"rotate", K::Rotate}, std::pair{"scale", K::Scale},
                                 std::pair{"mirror", K::Mirror}}) {
    RowBinding b;
    b.id = id;
    b.make_command = maker<SelectThen>(kind);
    rows.push_back(std::move(b));
  }
  return rows;
}

}  // namespace engine::cmd
