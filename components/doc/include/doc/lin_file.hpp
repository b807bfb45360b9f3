#pragma once
// Reading linetype definition files (.lin text): "*NAME,description" headers, each followed by an
// "A," line of dash, gap and dot lengths, with text and shape elements in brackets.
#include <string>
#include <string_view>
#include <vector>

#include "doc/layer.hpp"

namespace doc {

struct LinFile {
  std::vector<Linetype> linetypes;  // in file order; a name defined twice keeps its first definition
  std::vector<std::string> warnings;
};

// Never fails: lines it cannot read become warnings and the remaining definitions are kept.
LinFile parse_lin_file(std::string_view text);

}  // namespace doc
