#pragma once
// Nested copy: the objects inside a block reference copied out as ordinary objects where the
// reference shows them.
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing.hpp"
#include "engine/command.hpp"

namespace engine::ncopy {

inline constexpr std::uint32_t kMaxDepth = 15;
inline constexpr std::size_t kMaxRecords = 20'000;

// An object taken out of a reference, placed in drawing coordinates, without a handle.
struct Record {
  doc::Common common;
  doc::EntityKind kind;
};

CmdResult<std::vector<Record>> nested_objects(const Session& session, doc::Handle reference);
void walk_block(const doc::Drawing& drawing, const doc::Insert& reference, const geom::Affine2& outer,
                std::uint32_t depth, std::vector<Record>& records);
CmdResult<std::vector<doc::Handle>> add_copies(Session& session, const std::vector<Record>& records, geom::Vec2 shift);
// The smallest distance from the point to the geometry's curves; infinite without curves.
double distance_to_entity(const doc::EntityKind& kind, geom::Vec2 p);
// The kind's name in "Nested object: {}".
const char* kind_title(const doc::EntityKind& kind);

CmdResult<nlohmann::ordered_json> ncopy_op(Session& session, const nlohmann::ordered_json& args);
std::unique_ptr<Command> make_command();

}  // namespace engine::ncopy
