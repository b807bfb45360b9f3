#include "doc/mline_style.hpp"

namespace doc {

MLineStyle MLineStyle::standard() {
  MLineStyle s;
  s.name = "STANDARD";
  s.elements = {{0.5, Color::by_layer(), "ByLayer"}, {-0.5, Color::by_layer(), "ByLayer"}};
  return s;
}

}  // namespace doc
