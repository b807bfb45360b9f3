#pragma once
// Draw order: bringing objects to the front, sending them to the back, or placing them just above
// or under reference objects, in the store order of the current space.
#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.hpp"
#include "engine/command_error.hpp"

namespace engine {
class Session;
}

namespace engine::draworder {

enum class Order : std::uint8_t { Front = 0, Back = 1, Above = 2, Under = 3 };
enum class Annotations : std::uint8_t { Text, Dimensions, Leaders, All };

// The number of targets of the current space reordered.
CmdResult<std::uint64_t> apply(Session& session, const std::vector<doc::Handle>& targets, Order order,
                               const std::vector<doc::Handle>& references);
CmdResult<nlohmann::ordered_json> bring_annotations_to_front(Session& session, Annotations which);
CmdResult<nlohmann::ordered_json> hatches_to_back(Session& session);

}  // namespace engine::draworder
