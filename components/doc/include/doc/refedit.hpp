#pragma once
// The state of an open in-place reference edit. The drawing carries it through clones and
// snapshots; the reference-editing commands own its meaning.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "doc/entity.hpp"

namespace doc {

// One object of the working set: the block object it was copied from (absent for an object
// added from the drawing itself) and the editable object in the drawing.
struct RefEditWorkingEntry {
  std::optional<Handle> source;
  Handle object;
  friend bool operator==(const RefEditWorkingEntry&, const RefEditWorkingEntry&) = default;
};

// A faded copy placed in the drawing and the block object it shows.
struct RefEditFadedEntry {
  Handle copy;
  Handle block_object;
  friend bool operator==(const RefEditFadedEntry&, const RefEditFadedEntry&) = default;
};

struct RefEditState {
  std::string block;
  std::vector<RefEditWorkingEntry> working;
  std::vector<RefEditFadedEntry> faded;
  std::vector<Entity> saved_entities;
  std::optional<std::string> layout;  // absent: model space
  Handle reference;
  std::array<double, 6> reals{};
  bool reference_visible = true;  // the edited reference's own flag, given back on roll-back
  friend bool operator==(const RefEditState&, const RefEditState&) = default;
};

}  // namespace doc
