#pragma once
// Reading the answers to a LISP input request (GETPOINT, GETDIST, GETINT, GETKWORD, ENTSEL ...)
// under the request's kind and INITGET bits.
#include <cstdint>
#include <string>
#include <variant>

#include "engine/lisp/value.hpp"
#include "engine/prompt.hpp"
#include "geom/types.hpp"

namespace engine {

class Session;

struct RequestValue {
  lisp::LispValue value;
};
struct RequestMessage {
  std::string text;  // shown while the request stays pending
};
struct RequestFirstPoint {
  geom::Vec3 point;  // current UCS
};
using RequestAnswer = std::variant<RequestValue, RequestMessage, RequestFirstPoint>;

RequestAnswer parse_prompt_distance_angle(const Session& session, const InputRequest& request, const PromptInput& in);
// A point answer (in the current UCS) read for the request's kind.
RequestAnswer parse_prompt_value(const Session& session, const InputRequest& request, geom::Vec3 point);
// INITGET bits 2 (no zero) and 4 (no negative), then an integer (saturating to 32 bits) or a real.
RequestAnswer request_number(std::uint32_t bits, double number, bool as_integer);

}  // namespace engine
