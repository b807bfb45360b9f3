#include "io/xdata.hpp"

#include "doc/text_util.hpp"

namespace io::dxf_read {

namespace {

// The first code 330 outside the 102 groups, before the first subclass marker.
std::optional<std::string> object_owner_walk(Tags tags) {
  bool in_group = false;
  for (const auto& t : tags) {
    if (t.code == 102) {
      std::string s = t.value.to_text();
      in_group = !s.empty() && s.front() == '{';
    } else if (t.code == 330) {
      if (!in_group) return t.value.to_text();
    } else if (t.code == 100) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> entity_owner(Tags tags) { return owner_text(tags); }

std::optional<std::string> object_owner(Tags tags) {
  auto h = object_owner_walk(tags);
  if (h) *h = doc::ascii_upper(*h);
  return h;
}

}  // namespace io::dxf_read
