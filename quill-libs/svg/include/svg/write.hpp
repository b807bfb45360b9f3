#pragma once
// The two pieces of SVG output: numbers with a fixed count of decimals, and escaped attributes.
#include <cstdint>
#include <string>
#include <string_view>

namespace svg {

struct SvgNumber {
  double value = 0;
  std::uint16_t decimals = 0;
};

// Plain decimal notation with exactly `decimals` digits after the point; non-finite values print as 0.
std::string to_string(SvgNumber n);
void append(std::string& out, SvgNumber n);

namespace write {
// Appends ` name="value"` to the open start tag in `tag`, the value escaped for an attribute.
void attribute(std::string& tag, std::string_view name, std::string_view value);
// The XML writer's attribute-value escaping: TAB, LF, CR as character references, the five markup characters
// as entities, characters XML does not allow dropped.
void escape_attribute_value(std::string& out, std::string_view value);
}  // namespace write

}  // namespace svg
