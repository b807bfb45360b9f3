#pragma once
// The built-in demonstration drawing: a dimensioned mounting bracket in two views with notes, a
// title block and a border.
#include "doc/drawing.hpp"

namespace engine {

// The same drawing, handles included, on every call.
doc::Drawing make_sample_drawing();

// A layer as the samples define them: name, index colour, linetype and lineweight (hundredths of
// a millimetre); every other field as a default layer has it.
doc::Layer sample_layer(const char* name, std::uint8_t color, const char* linetype, std::uint16_t lineweight);

}  // namespace engine
