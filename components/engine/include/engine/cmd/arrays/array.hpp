#pragma once
// The array engine: associative arrays (a source block, an array block of item references and one
// reference to it) or plain copies, one set per item, and the services the array commands share.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/array_items.hpp"
#include "doc/array_params.hpp"
#include "doc/drawing.hpp"
#include "engine/command_error.hpp"
#include "geom/types.hpp"

namespace engine {
class Session;
}

namespace engine::array {

using Json = nlohmann::ordered_json;

inline constexpr std::uint32_t kMaxDepth = 17;
inline constexpr std::size_t kKeyPointLimit = 10'000;
inline constexpr std::size_t kExplodeLimit = 1'000'000;

// a × b, the largest 64-bit value when it overflows.
std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b);

CmdResult<Json> create(Session& session, const std::vector<doc::Handle>& handles, geom::Vec2 base,
                       doc::ArrayParams params, bool associative);
// Copies the objects once per transform; the number of new objects.
CmdResult<std::uint64_t> copy_per_transform(Session& session, const std::vector<doc::Handle>& handles,
                                            const std::vector<geom::Affine2>& transforms);
std::vector<doc::Handle> editable_handles(const Session& session, const std::vector<doc::Handle>& handles);
std::vector<doc::Entity> entities_of(const doc::Drawing& drawing, const std::vector<doc::Handle>& handles);
// Block-reference nesting depth of the entities, 0 to 17 (a block containing itself counts 17).
std::uint32_t nesting_depth(const doc::Drawing& drawing, const std::vector<doc::Entity>& entities,
                            std::map<std::string, std::uint32_t>& memo, std::uint32_t depth);
// The objects' grip point nearest p.
CmdResult<geom::Vec2> key_point(const doc::Drawing& drawing, const std::vector<doc::Handle>& handles, geom::Vec2 p);
geom::Extents extents_of(const doc::Drawing& drawing, const std::vector<doc::Handle>& handles);
// The centre of a box without overflow; (0, 0) for an empty box.
geom::Vec2 center_of(const geom::Extents& box);
std::optional<geom::Vec2> first_object_center(std::optional<geom::Vec2> given, const Session& session,
                                              const std::vector<doc::Handle>& handles);
bool associativity_default(const Session& session);
CmdResult<void> check_limit(const Session& session, std::uint64_t items, std::uint64_t objects);
doc::ArrayParams params_from_kind(doc::ArrayKind kind, std::uint64_t levels, double level_spacing);
CommandError invalid_params_error();
CommandError ole_error();
// The plain objects an array reference shows; none for other references or above the limit.
std::optional<std::vector<doc::Entity>> explode_reference(const doc::Drawing& drawing, const doc::Entity& reference);
// An entity of a block as the reference shows it: transformed, with ByBlock properties resolved.
doc::Entity instance_entity(const doc::Entity& reference, const doc::Entity& entity, const geom::Affine2& m);
// p → R(rotation)(p − base) + base + offset for each item of level 0 but the first.
std::vector<geom::Affine2> item_matrices(const std::vector<doc::ArrayItem>& items, geom::Vec2 base);

// The JSON operations.
CmdResult<Json> array_op(Session& session, const Json& args);
CmdResult<Json> arrayrect_op(Session& session, const Json& args);
CmdResult<Json> arraypolar_op(Session& session, const Json& args);
CmdResult<Json> arraypath_op(Session& session, const Json& args);
CmdResult<std::optional<geom::Vec2>> key_point_arg(std::string_view op, const Json& args);
CmdResult<std::uint64_t> count_arg(std::string_view op, const Json& args, std::string_view key, std::uint64_t def);

}  // namespace engine::array

namespace engine::patharray {

// Copies of the objects spaced along the path; item 0 is the objects themselves.
CmdResult<std::vector<doc::Handle>> create(Session& session, const std::vector<doc::Handle>& handles, doc::Handle path,
                                           std::optional<std::uint64_t> count, std::optional<double> spacing, bool align);

}  // namespace engine::patharray
