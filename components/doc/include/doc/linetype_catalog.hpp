#pragma once
// The built-in linetypes every drawing can draw with, in inches.
#include <vector>

#include "doc/layer.hpp"

namespace doc {

class HeaderVars;

namespace linetypes {

// A new list of the 33 built-in linetypes.
std::vector<Linetype> catalog();
// Lengths, offsets and the scale of text or shape elements times 25.4, in place.
std::vector<Linetype> to_metric(std::vector<Linetype> list);
// True when MEASUREMENT reads as the integer 1.
bool is_metric(const HeaderVars& header);

}  // namespace linetypes

}  // namespace doc
