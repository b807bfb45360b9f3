#pragma once
// What one interactive step asks for, and the answers it can get.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc/handle.hpp"
#include "engine/snap/records.hpp"
#include "geom/types.hpp"

namespace engine {

struct Ucs;

// What a click snapped to: the snapped point and the snap mode bit and object it came from.
struct SnapRecord {
  geom::Vec2 point;
  std::uint32_t mode = 0;
  std::optional<doc::Handle> entity;
  friend bool operator==(const SnapRecord&, const SnapRecord&) = default;
};

// A pending get-input request of the running LISP evaluation.
struct InputRequest {
  enum class State : std::uint8_t { None, Pending, WaitingForCommand };
  static constexpr std::uint32_t kArbitraryInput = 128;

  State state = State::None;
  std::uint8_t kind = 0;  // 0..8: point, point, point or number, number, text, object selection
  std::string message;
  std::vector<std::string> keywords;
  std::optional<geom::Vec3> base_point;  // current UCS
  bool first_point_taken = false;
  geom::Vec3 first_point;  // current UCS
  bool arbitrary_input = false;
  std::uint32_t control_bits = 0;  // INITGET: 1 no Enter, 2 no zero, 4 no negative, 64 2-D distance, 128 any text
  bool kind_flag = false;          // orient for angles, spaces allowed for strings
};

struct Prompt {
  std::optional<geom::Vec2> base_point;
  std::optional<geom::Vec2> second_point;
  std::optional<SnapRecord> snap_context;
  std::string message;
  std::vector<std::string> keywords;
  std::optional<std::string> default_value;
  std::optional<std::string> extra_text;
  std::uint8_t accepts_point = 0;
  std::uint8_t accepts_number = 0;
  std::uint8_t accepts_text = 0;
  std::uint8_t picks_objects = 0;
  std::uint8_t enter_flag = 1;
  std::uint8_t wants_snap_details = 0;
  std::uint8_t corner_band = 0;
  std::uint8_t verbatim = 0;
  std::uint8_t radius_entry = 0;
  std::uint8_t selection_set = 0;
  std::uint8_t whole_line = 0;

  // The ordinary constructor: message, keywords and the answer kinds.
  static Prompt make(std::string message, std::vector<std::string> keywords, bool point, bool number, bool text,
                     bool picks = false);
  // The prompt of a pending LISP request; request points are taken in the given UCS.
  static Prompt from_request(const InputRequest& request, const Ucs& ucs);

  // The one-line text shown on the command line.
  std::string display_text() const;
  bool has_keyword(std::string_view k) const;
};

namespace input {
struct Point {
  geom::Vec2 p;
};
struct SnappedPoint {
  SnapRecord snap;
};
// A deferred perpendicular or tangent snap: its curve, kept until the next point is known, and the
// point of that curve nearest the cursor. Delivered as that point unless the prompt wants snap details.
struct DeferredPick {
  SnapRecord snap;
  DeferredSnap deferred;
};
struct Keyword {
  std::string text;
};
struct Text {
  std::string text;
};
struct Handles {
  std::vector<doc::Handle> handles;
};
struct Enter {};
struct Cancel {};
}  // namespace input

// One answer to the prompt now shown.
using PromptInput = std::variant<input::Point, input::SnappedPoint, input::Keyword, input::Text, input::Handles,
                                 input::Enter, input::Cancel, input::DeferredPick>;

}  // namespace engine
